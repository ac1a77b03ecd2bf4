/*
 * Holds frame offsets and timing for each static graphic and steps the objects that show them.
 * Records come from the file image, and patch blocks can replace them; these must be applied after
 * LoadAnimData, which resets every record. AnimateItems counts ticks, and for each object that is
 * due it advances the graphic's record and passes on the new offset. The current frame belongs to
 * the record, so objects with the same graphic move together.
 */
#include "client/data/tables/anim_data.h"

#include <cstring>
#include <string>

#include "client/data/client_file_read.h"

namespace {

// Reads 68 bytes from `p`; both callers check the length first. `lastTick` is not part of the
// stored record and keeps its value.
void DecodeRecord(const u8* p, AnimDataRecord& r) {
    std::memcpy(r.frames, p, 64);
    r.currentFrame = p[64];
    r.frameCount = p[65];
    r.interval = p[66];
    r.startOffset = p[67];
}

// Frames run from 0 to below both the frame count and the 64 stored offsets; a record
// without frames stays on frame 0.
int FrameLimit(const AnimDataRecord& r) {
    // A count of 200 gives 64 and a count of 0 gives 1, so frame 0 is always allowed.
    const int limit = r.frameCount < 64 ? r.frameCount : 64;
    return limit < 1 ? 1 : limit;
}

}  // namespace

AnimDataTable::AnimDataTable() : records_(kAnimDataRecords) {}

void AnimDataTable::LoadAnimData(const std::string& path) {
    records_.assign(kAnimDataRecords, AnimDataRecord{});
    constexpr size_t kFileBytes =
        static_cast<size_t>(kAnimDataRecords / kAnimDataBlockRecords) * kAnimDataBlockBytes;
    std::string bytes;
    if (ReadClientFile(path, kFileBytes, true, bytes, "no static art is animated") !=
        ClientFileRead::kRead) {
        return;
    }
    ReadImage(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    if (bytes.size() < kFileBytes) {
        ReportShortClientFile(path, bytes.size(), kFileBytes,
                              "the art past its end is not animated");
    }
}

void AnimDataTable::ReadImage(const u8* bytes, size_t size) {
    size_t at = 0;
    for (int i = 0; i < kAnimDataRecords; ++i) {
        // Steps over the header in front of each block: record 8 starts at 4 + 8 * 68 + 4 = 552.
        if (i % kAnimDataBlockRecords == 0) at += 4;
        // A record cut off by the end of the image is not decoded in part; it and those after it
        // keep their values.
        if (at + kAnimDataRecordBytes > size) return;
        DecodeRecord(bytes + at, records_[i]);
        at += kAnimDataRecordBytes;
    }
}

void AnimDataTable::ApplyPatchBlock(u32 block, const u8* data, size_t length) {
    if (block >= static_cast<u32>(kAnimDataRecords / kAnimDataBlockRecords)) return;
    // A block is taken whole or not at all, 4 + 8 * 68 = 548 bytes. Block 3 replaces records 24 to
    // 31.
    if (length < static_cast<size_t>(kAnimDataBlockBytes)) return;
    for (int i = 0; i < kAnimDataBlockRecords; ++i)
        DecodeRecord(data + 4 + i * kAnimDataRecordBytes,
                     records_[block * kAnimDataBlockRecords + i]);
}

const AnimDataRecord& AnimDataTable::Entry(int graphic) const {
    // Static because it is returned by reference.
    static const AnimDataRecord none{};
    return graphic >= 0 && graphic < kAnimDataRecords ? records_[graphic] : none;
}

s8 AnimDataTable::CurrentOffset(const AnimDataRecord& r) {
    // The current frame can come straight from the file and lie past the limit; frame 0 is shown
    // then.
    const int frame = r.currentFrame < FrameLimit(r) ? r.currentFrame : 0;
    return r.frames[frame];
}

void AnimDataTable::AnimateItems(
    const std::function<void(const std::function<void(AnimatedObject&)>&)>& forEachAnimated) {
    // Counted up before the walk, so the first step is tick 1 and differs from the `lastTick` of 0
    // in a new record.
    ++tick_;
    forEachAnimated([this](AnimatedObject& object) {
        if (!object.IsShown()) return;
        const int graphic = object.AnimationGraphic();
        if (graphic < 0 || graphic >= kAnimDataRecords) return;
        AnimDataRecord& r = records_[graphic];
        // The test for 0 must come first, as it protects the remainder from dividing by zero. With
        // interval 4 and start offset 1 the record is due at ticks 3, 7, 11 and so on.
        if (r.interval == 0 || (r.startOffset + tick_) % r.interval != 0) return;
        // The object leaves its cell before its offset changes and is put back afterwards, so that
        // it is sorted by the new frame.
        object.RemoveFromCell();
        // One advance per graphic per tick, however many objects show it.
        if (r.lastTick != tick_) {
            // Three frames run 0, 1, 2, 0. A loaded frame past the limit also goes back to 0 here.
            int next = r.currentFrame + 1;
            if (next >= FrameLimit(r)) next = 0;
            r.currentFrame = static_cast<u8>(next);
            r.lastTick = tick_;
        }
        object.SetAnimationOffset(CurrentOffset(r));
        object.PlaceInCell();
    });
}

AnimDataTable& TheAnimData() {
    static AnimDataTable table;
    return table;
}
