#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "script/Scanner.h"

// One script file, read whole into memory, with the scanner that reads it.
class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Reads the file at path whole; false when it cannot be opened or read
    // completely (the empty path never can). The scanner then starts at line 1.
    bool load(const String& path);

    bool hasMoreInput() const { return scanner_.hasMoreInput(); }
    const String& fileName() const { return fileName_; }
    int line() const { return scanner_.line(); }
    Scanner& scanner() { return scanner_; }
    std::uint32_t size() const { return size_; }

private:
    String fileName_;
    std::unique_ptr<char[]> data_;
    std::uint32_t size_ = 0;
    Scanner scanner_;
};
