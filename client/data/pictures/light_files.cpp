/*
 * Maps an index file and a data file and hands out pointers to light images inside them without
 * copying. Load or Use sets the ranges that Image checks every entry against. Pixels obtained
 * after Load stay valid only until the next Load or Clear closes the mapping.
 */
#include "client/data/pictures/light_files.h"

#include "client/data/client_file_read.h"

namespace {

s32 Le32(const u8* p) {
    // Each byte is widened to u32 first, since p[3] << 24 as an int could reach the sign bit.
    return static_cast<s32>(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
}
int Le16(const u8* p) {
    return p[0] | p[1] << 8;
}

bool MapOrReport(platform::MappedFile& file, const std::string& path) {
    file.SetPath(path);
    if (file.Open() != nullptr) return true;
    ReportDamagedClientFile(path, file.ErrorText(), "the world view has no light images");
    return false;
}

}  // namespace

bool LightFiles::Load(const std::string& dir) {
    Clear();
    if (!MapOrReport(indexFile_, dir + "lightidx.mul") ||
        !MapOrReport(dataFile_, dir + "light.mul")) {
        // When only the second file fails, the first is already mapped; this releases it, so no
        // half-loaded pair remains.
        Clear();
        return false;
    }
    Use(indexFile_.Base(), indexFile_.Size(), dataFile_.Base(), dataFile_.Size());
    return true;
}

void LightFiles::Use(const u8* index, size_t indexSize, const u8* data, size_t dataSize) {
    index_ = index;
    // A null pointer forces size 0, so the size checks in Image refuse every number.
    indexSize_ = index != nullptr ? indexSize : 0;
    data_ = data;
    dataSize_ = data != nullptr ? dataSize : 0;
}

void LightFiles::Clear() {
    Use(nullptr, 0, nullptr, 0);
    indexFile_.Close();
    dataFile_.Close();
}

bool LightFiles::Image(int number, LightImage& out) const {
    out = LightImage{};
    if (number < 0 || number >= kLightNumbers) return false;
    const size_t at = static_cast<size_t>(number) * kLightIndexEntryBytes;
    if (index_ == nullptr || at + kLightIndexEntryBytes > indexSize_) return false;
    const u8* e = index_ + at;
    const s64 offset = Le32(e), length = Le32(e + 4);
    const s64 w = Le16(e + 8), h = Le16(e + 10);
    // w * h is at least 1 here, so an entry with length 0 or -1 is refused as well. The product
    // needs 64 bits: 65535 x 65535 does not fit an int.
    if (offset < 0 || w == 0 || h == 0 || w * h > length) return false;
    if (static_cast<u64>(offset + w * h) > dataSize_) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels = reinterpret_cast<const s8*>(data_ + offset);
    return true;
}

LightFiles& TheLightFiles() {
    // Never destroyed: objects freed at exit may still ask for their light.
    static LightFiles* files = new LightFiles;
    return *files;
}
