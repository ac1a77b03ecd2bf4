#pragma once
// An open file over a text held in memory, for the readers that take an open file, as the game
// hands them a member of its data archive; null for an empty text. Closed when it goes.
#include <stdio.h>

#include <string>
#include <string_view>

class TextFile {
public:
    explicit TextFile(std::string_view text) : text_(text) {
        if (!text_.empty()) file_ = fmemopen(text_.data(), text_.size(), "r");
    }
    ~TextFile() {
        if (file_) fclose(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    FILE* get() const { return file_; }

private:
    std::string text_;
    FILE* file_ = nullptr;
};
