#pragma once

#include <cstdint>
#include <cstdio>

#include "core/String.h"
#include "script/Scanner.h"

// One script file and the scanner that reads it. The file stays open while
// it is read and is read in chunks as scanning moves on, so that a script of
// any length costs little memory.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens the file at path for scanning; false when it is no readable
    // regular file (the empty path never is). The scanner then starts at
    // line 1 and traces decimal escapes on the console.
    bool load(const String& path, Console* console);

    // A descriptor of the file at path when it is a regular file that opens
    // for reading, else -1. It never blocks: a FIFO or device named in a
    // script must not hang the run.
    static int openRegular(const String& path);

    bool hasMoreInput() const { return scanner_.hasMoreInput(); }
    const String& fileName() const { return fileName_; }
    int line() const { return scanner_.line(); }
    Scanner& scanner() { return scanner_; }
    std::uint32_t size() const { return size_; }

private:
    String fileName_;
    std::FILE* file_ = nullptr;
    std::uint32_t size_ = 0;
    Scanner scanner_;
};
