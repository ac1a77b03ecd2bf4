/*
 * Builds the bank file's bytes in memory, low byte first: the spawning value, an optional
 * versioned block with the frequencies, then the banks. The version alone decides which optional
 * fields appear.
 */
#include "tools/content_builder/resbank_files.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "server/area/resbank_file.h"

std::vector<u8> WriteLegacyResbank(u32 spawning, int version, u16 typeCount,
                                   const std::vector<LegacyFrequency>& frequencies,
                                   const std::vector<LegacyBankRecord>& banks) {
    std::vector<u8> out;
    AppendLe32(out, spawning);
    // Any other version leaves out this whole block, so `typeCount` and `frequencies` are ignored.
    // A frequency takes 8 bytes, or 9 with the scaling byte of 0xF002.
    if (version >= 0xF000 && version <= 0xF002) {
        AppendLe16(out, static_cast<u16>(version));
        if (version != 0xF000) AppendLe16(out, typeCount);
        AppendLe16(out, static_cast<u16>(frequencies.size()));
        for (const LegacyFrequency& f : frequencies) {
            AppendLe32(out, static_cast<u32>(f.lowest));
            AppendLe32(out, static_cast<u32>(f.highest));
            if (version == 0xF002) out.push_back(f.scaling);
        }
    }
    AppendLe16(out, static_cast<u16>(banks.size()));
    for (const LegacyBankRecord& b : banks) {
        char name[kLegacyBankNameBytes] = {};
        // Short names are padded with zeros; longer ones are cut, and a name that fills the field
        // has no terminator.
        std::memcpy(name, b.name.data(), std::min(b.name.size(), kLegacyBankNameBytes));
        out.insert(out.end(), name, name + kLegacyBankNameBytes);
        // No pair count is written, so the reader must know it by other means.
        for (const auto& [amount, capacity] : b.pairs) {
            AppendLe32(out, static_cast<u32>(amount));
            AppendLe32(out, static_cast<u32>(capacity));
        }
    }
    return out;
}
