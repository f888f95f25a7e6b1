#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include <memory>

#include "compiler/DataList.h"
#include "core/String.h"
#include "script/Scanner.h"

// One script file and the scanner that reads it. The file stays open while
// it is read and is read in chunks as scanning moves on, so that a script of
// any length costs little memory. A file that changes while it is read (its
// size or modification time moves, or it ends before its size said) is
// reported once through the change handler, and its text ends there: a
// script rewritten under a run must never make a document of two versions.
class SourceFile final : private ChunkSource {
public:
    using ChangeHandler = std::function<void(const String& path)>;

    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens the file at path for scanning; false when it is no readable
    // regular file (the empty path never is). The scanner then starts at
    // line 1 and traces decimal escapes on the console.
    // whole: read all of it at once and keep it, so that rewind can scan it
    // again (EACH).
    bool load(const String& path, Console* console, ChangeHandler onChange = {}, bool whole = false);
    // Scans a file read whole again from its start, line 1.
    void rewind() { scanner_.init(text_->data(), static_cast<std::uint32_t>(text_->size()), console_); }

    // The records an EACH runs the file for, and how far it has come.
    struct Repeat {
        String listName;                        // for messages: the list's name, or the count
        std::shared_ptr<const DataList> list;   // null for a count
        std::uint32_t count = 0;
        std::uint32_t started = 0;              // records begun, the current one included
        String prefix;
    };
    std::unique_ptr<Repeat> repeat;
    bool hasRecordsLeft() const { return repeat && repeat->started < repeat->count; }
    // Scans the given bytes (a script read from standard input) under the name.
    void loadBytes(const String& name, const std::string& bytes, Console* console);

    // The line of the file that holds the byte at offset, without its line
    // end, and that byte's column in it (from 1, in bytes); read again from
    // the file, for diagnostics. A long line is shown from at most 2 KiB
    // before the byte: shownColumn is the byte's column in what is shown.
    std::string lineAt(std::uint32_t offset, int& column, int& shownColumn) const;

    // A descriptor of the file at path when it is a regular file that opens
    // for reading, else -1 (errno tells why the open failed; 0 when it was
    // no such file). It never blocks: a FIFO or device named in a script
    // must not hang the run.
    static int openRegular(const String& path);

    bool hasMoreInput() const { return scanner_.hasMoreInput(); }
    const String& fileName() const { return fileName_; }
    int line() const { return scanner_.line(); }
    Scanner& scanner() { return scanner_; }
    std::uint32_t size() const { return size_; }

private:
    std::size_t read(char* into, std::size_t wanted) override;

    String fileName_;
    int fd_ = -1;
    std::string bytes_;  // the text, when it came from standard input
    std::shared_ptr<const std::string> text_;  // the text, when it was read whole
    Console* console_ = nullptr;
    std::uint32_t size_ = 0;
    timespec modified_{};
    bool changed_ = false;
    ChangeHandler onChange_;
    Scanner scanner_;
};
