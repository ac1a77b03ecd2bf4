/*
 * Restores the state of the resource banks from bytes in either of two layouts and writes it back
 * in the current one. LoadState tries ReadCurrentResbank first and turns to ReadLegacyResbank only
 * when the first word does not match. Both readers go through LeCursor, whose sticky failure lets
 * them test Ok once at the end. They fill banks that already exist and create none, so the banks
 * must be added before the state is loaded.
 */
#include "server/area/resbank_file.h"

#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "server/area/resource_bank.h"

namespace {

constexpr u8 kRecordMarker = 0x7F;
constexpr u16 kNoVersionTypes = 0x4000;

// A little-endian cursor that never reads past the bytes; a failed read fails every later one.
class LeCursor {
public:
    explicit LeCursor(const std::vector<u8>& bytes) : bytes_(bytes) {}
    // Take has already moved at_, so the value lies just behind it. The comma expression makes the
    // result true even when the value read is 0.
    bool U8(u8& out) { return Take(1) && (out = bytes_[at_ - 1], true); }
    bool U16(u16& out) { return Take(2) && (out = LoadLe16(&bytes_[at_ - 2]), true); }
    bool U32(u32& out) { return Take(4) && (out = LoadLe32(&bytes_[at_ - 4]), true); }
    bool S32(s32& out) {
        u32 v = 0;
        if (!U32(v)) return false;
        out = static_cast<s32>(v);
        return true;
    }
    bool Bytes(const u8*& out, size_t n) { return Take(n) && (out = &bytes_[at_ - n], true); }
    bool AtEnd() const { return at_ >= bytes_.size(); }
    bool Ok() const { return ok_; }

private:
    bool Take(size_t n) {
        // at_ never passes the size, so the subtraction cannot wrap; comparing at_ + n with the
        // size could overflow for a large n.
        if (!ok_ || bytes_.size() - at_ < n) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    const std::vector<u8>& bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

void LogShort(const char* layout) {
    const std::string text = std::string("resbank.mul (") + layout +
                             " layout) ends inside a record: the banks keep what was read";
    GetLogSink().Log(0, 0, 0, "", "resbank", "error", text.c_str());
}

// Reads `count` {amount, capacity} pairs into the bank (null: read and dropped).
bool ReadPairs(LeCursor& in, CResourceBank* bank, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        s32 amount = 0, capacity = 0;
        if (!in.S32(amount) || !in.S32(capacity)) return false;
        // Surplus pairs are still consumed, so that the next record starts at the right byte.
        if (bank && i < static_cast<u32>(kResourceTypeCount)) {
            bank->SetAmount(static_cast<int>(i), amount);
            bank->SetCapacity(static_cast<int>(i), capacity);
        }
    }
    return true;
}

}  // namespace

ResbankRead ReadCurrentResbank(CResourceBankManager& manager, const std::vector<u8>& bytes) {
    LeCursor in(bytes);
    u32 magic = 0, spawning = 0;
    // Returns before the manager is touched, so LoadState can hand over to the legacy reader.
    // Fewer than four bytes end here too.
    if (!in.U32(magic) || magic != kResbankMagic) return ResbankRead::kNotThisLayout;
    if (!in.U32(spawning)) {
        LogShort("current");
        return ResbankRead::kShort;
    }
    manager.spawningEnabled = 1;
    u8 marker = 0;
    // Another byte than the marker ends the list with the cursor still Ok; running out of bytes
    // instead makes the read fail and the result kShort.
    while (in.U8(marker) && marker == kRecordMarker) {
        s32 r[4] = {}, low = 0, high = 0;
        u8 scaling = 0;
        u32 n = 0;
        if (!in.S32(r[0]) || !in.S32(r[1]) || !in.S32(r[2]) || !in.S32(r[3]) || !in.S32(low) ||
            !in.S32(high) || !in.U8(scaling) || !in.U32(n)) {
            break;
        }
        CResourceBank* bank = nullptr;
        // Banks are matched by rectangle because the strips cut from one bank share its name.
        for (CResourceBank* b : manager.Banks()) {
            if (b->x1 == r[0] && b->y1 == r[1] && b->x2 == r[2] && b->y2 == r[3]) {
                bank = b;
                break;
            }
        }
        if (bank) {
            bank->lowestFrequency = low;
            bank->highestFrequency = high;
            bank->scaling = scaling;
        }
        if (!ReadPairs(in, bank, n)) break;
    }
    if (!in.Ok()) {
        LogShort("current");
        return ResbankRead::kShort;
    }
    return ResbankRead::kWhole;
}

ResbankRead ReadLegacyResbank(CResourceBankManager& manager, const std::vector<u8>& bytes) {
    LeCursor in(bytes);
    u32 spawning = 0;
    u16 v = 0;
    if (!in.U32(spawning) || !in.U16(v)) {
        // An empty file counts as whole and changes nothing; one to five bytes are too few for the
        // two header fields and count as short.
        if (!bytes.empty()) LogShort("legacy");
        return bytes.empty() ? ResbankRead::kWhole : ResbankRead::kShort;
    }
    manager.spawningEnabled = spawning;
    u16 types = kNoVersionTypes, m = v;
    if (v >= 0xF000 && v <= 0xF002) {
        if (v != 0xF000 && !in.U16(types)) types = 0;
        u16 b = 0;
        in.U16(b);
        // A failed read leaves b at 0 and the cursor failed, so neither this loop nor the one over
        // the names runs.
        for (u16 i = 0; i < b && in.Ok(); ++i) {
            s32 low = 0, high = 0;
            u8 scaling = 0;
            if (!in.S32(low) || !in.S32(high) || (v == 0xF002 && !in.U8(scaling))) break;
            // Records beyond the indexed banks are read and dropped.
            if (CResourceBank* bank = manager.IndexAt(i)) {
                bank->lowestFrequency = low;
                bank->highestFrequency = high;
                if (v == 0xF002) bank->scaling = scaling;
            }
        }
        // If this read fails, m still holds the version word; the Ok test in the loop below keeps
        // it from being used as a count.
        in.U16(m);
    }
    for (u16 r = 0; r < m && in.Ok(); ++r) {
        const u8* field = nullptr;
        if (!in.Bytes(field, kLegacyBankNameBytes)) break;
        // The extra zeroed byte ends the name even when all 80 bytes are used.
        char name[kLegacyBankNameBytes + 1] = {};
        std::memcpy(name, field, kLegacyBankNameBytes);
        CResourceBank* bank = manager.Banks().empty() ? nullptr : manager.Banks().front();
        for (CResourceBank* b : manager.Banks()) {
            if (std::strncmp(b->GetName(), name, kLegacyBankNameBytes) == 0) {
                bank = b;
                break;
            }
        }
        if (!ReadPairs(in, bank, types)) break;
    }
    if (!in.Ok()) {
        LogShort("legacy");
        return ResbankRead::kShort;
    }
    return ResbankRead::kWhole;
}

void CResourceBankManager::LoadState(const std::vector<u8>* current,
                                     const std::vector<u8>* legacy) {
    if (banks_.empty()) return;
    // A short current file counts as handled, so the legacy file does not overwrite what was read
    // from it.
    if (current && ReadCurrentResbank(*this, *current) != ResbankRead::kNotThisLayout) return;
    if (legacy) ReadLegacyResbank(*this, *legacy);
}

// Names, counters and consumers are not written, so they do not survive a save and load.
std::vector<u8> CResourceBankManager::SaveState() const {
    std::vector<u8> out;
    AppendLe32(out, kResbankMagic);
    AppendLe32(out, spawningEnabled);
    for (const CResourceBank* b : banks_) {
        out.push_back(kRecordMarker);
        for (s32 v : {b->x1, b->y1, b->x2, b->y2, b->lowestFrequency, b->highestFrequency})
            AppendLe32(out, static_cast<u32>(v));
        out.push_back(b->scaling);
        AppendLe32(out, kResourceTypeCount);
        for (int t = 0; t < kResourceTypeCount; ++t) {
            AppendLe32(out, static_cast<u32>(b->GetAmount(t)));
            AppendLe32(out, static_cast<u32>(b->GetCapacity(t)));
        }
    }
    // Without this end byte ReadCurrentResbank would run off the end and report a short file.
    out.push_back(0);
    return out;
}

