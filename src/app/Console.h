#pragma once

#include <cstddef>
#include <cstdio>

#include "core/String.h"

// Everything a run shows on its console, written in one place: the banner,
// the usage text, the page counter, the traces of decimal escapes, the
// error line and the total time. Each end of line flushes, so that the
// console keeps up with a long run; nothing else needs the stream flushed.
class Console {
public:
    // A console that writes to out (standard output for the program; tests
    // and fuzz targets give a stream of their own).
    explicit Console(std::FILE* out) : out_(out) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The console on standard output, for code that is given no other.
    static Console& standard();

    // "Quorlin Compiler [Version ...]" and an empty line.
    void banner();
    // The usage text.
    void usage();
    // The answer to --version.
    void version();
    // The answer to --help: the usage text, the options, and where the
    // language is described.
    void help(const char* options);
    // A malformed command line, on standard error: the problem, the usage
    // line and where the options are listed.
    void usageError(const char* problem);
    // A batch: its progress on a terminal (one line, written over), the
    // summary at its end ("2000 documents, 3 failed, 1.9 s"), and a jobs
    // file that cannot be read further.
    void batchProgress(std::size_t done, std::size_t failed, double seconds);
    void batchSummary(std::size_t done, std::size_t failed, double seconds, bool overProgress);
    void batchProblem(const char* problem);
    // Quiet: no banner, page counter or total time (errors are still shown).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // The page counter after a page was added: thirteen backspaces wipe the
    // previous counter on a terminal, then "Page: " and the count.
    void pageCounter(int pages);
    // A decimal escape in a string literal, traced as it is scanned: two
    // line ends, the byte's value as a signed number, a line end.
    void escapeTrace(char byte);
    // "Error on line N: MESSAGE" on a line of its own (every byte of the
    // message is written, NULs included).
    void errorLine(int line, const String& message);
    // "Total Time: H:MM:SS" on a line of its own.
    void totalTime(const String& elapsed);
    // A line end, flushed.
    void endLine();

private:
    void write(const char* text) { std::fputs(text, out_); }

    std::FILE* out_;
    bool quiet_ = false;
};
