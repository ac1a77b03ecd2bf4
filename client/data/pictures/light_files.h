#pragma once
// The light images: lightidx.mul holds 12-byte entries {s32 offset, s32 length, u16 width,
// u16 height} indexed by light number; entry n describes a width x height image of signed
// bytes at that offset of light.mul, row by row, each how much the light lowers the darkness
// there. Numbers 0..99 are light images; 100 and above mean no light.
#include <string>

#include "platform/mapped_file.h"
#include "platform/types.h"

constexpr int kLightNumbers = 100;
constexpr int kLightIndexEntryBytes = 12;

struct LightImage {
    int width = 0, height = 0;
    const s8* pixels = nullptr;
};

class LightFiles {
public:
    // Maps both files of a directory ("" or ending in '/'). A missing or unreadable file is
    // reported once on stderr with its path; the view is then drawn without light images.
    bool Load(const std::string& dir);
    // Reads images from bytes the caller keeps alive (tests, fuzzing).
    void Use(const u8* index, size_t indexSize, const u8* data, size_t dataSize);
    void Clear();
    // The image of a light number; false (no light) for a number outside 0..99, a missing
    // entry, an empty image, or one whose width x height runs past its length or the file.
    bool Image(int number, LightImage& out) const;

private:
    platform::MappedFile indexFile_, dataFile_;
    const u8* index_ = nullptr;
    size_t indexSize_ = 0;
    const u8* data_ = nullptr;
    size_t dataSize_ = 0;
};

LightFiles& TheLightFiles();
