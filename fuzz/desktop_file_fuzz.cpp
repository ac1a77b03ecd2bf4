// Fuzz target: the desktop layout file ("desktop.zqN"). Whatever the bytes, the records read
// are of the kinds written, their sizes clamp into the resize limits, and writing them back and
// reading again gives the same records.
#include <cstdint>

#include "client/gumps/framework/desktop/desktop_file.h"

// Parses the input, clamps each record in place, writes the records out and parses that output
// again. The final comparison is therefore against the clamped sizes, not those in the input. A
// broken rule ends in a trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    u32 serial = 0;
    std::vector<DesktopRecord> records;
    if (!ParseDesktopFile(data, size, serial, records)) {
        // Only an input under 4 bytes may be refused; from 4 bytes on the parser must succeed,
        // whatever the bytes are.
        if (size >= 4) __builtin_trap();
        return 0;
    }
    for (DesktopRecord& r : records) {
        // The seed holds one record of each kind from 0 to 8 that passes here: 0, 1, 2, 4, 6, 7
        // and 8.
        if (r.kind == 3 || r.kind == 5 || r.kind > 8) __builtin_trap();
        ClampDesktopSize(r);
        if ((r.kind == DesktopRecord::kJournal || r.kind == DesktopRecord::kSkills) &&
            (r.height < kResizeMinHeight || r.width > 640))
            __builtin_trap();
    }
    const std::vector<u8> bytes = WriteDesktopFile(serial, records);
    u32 again = 0;
    std::vector<DesktopRecord> back;
    // The counts must match before the loop below, which uses positions in back to index records.
    if (!ParseDesktopFile(bytes.data(), bytes.size(), again, back) || again != serial ||
        back.size() != records.size())
        __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i].kind != records[i].kind || back[i].x != records[i].x ||
            back[i].y != records[i].y || back[i].width != records[i].width ||
            back[i].height != records[i].height)
            __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::vector<u8> seed = WriteDesktopFile(0x1234, {{0, 10, 20, 1, 0, 0, 0},
                                                           {1, 30, 40, 0, 0, 0, 0},
                                                           {2, 0, 0, 1, 300, 260, 0},
                                                           {4, 5, 5, 0, 250, 300, 0},
                                                           {6, 1, 1, 0, 0, 0, 0},
                                                           {7, 2, 2, 1, 0, 0, 0},
                                                           {8, 3, 3, 0, 0, 0, 12}});
    emit(seed.data(), seed.size());
}
