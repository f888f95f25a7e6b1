/*
 * Formats the program's messages and writes them to the console's stream, while command-line and
 * batch problems go to standard error. Quiet mode silences the banner, page counter, total time
 * and batch lines, but not errors or escape traces. Text without a line end waits in the stream's
 * buffer until something flushes it.
 */
#include "app/Console.h"

#include "app/Version.h"

Console& Console::standard() {
    static Console console(stdout);
    return console;
}

void Console::endLine() {
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Console::banner() {
    if (quiet_) return;
    write("Quorlin Compiler [Version ");
    write(versionText);
    write("]");
    endLine();
    endLine();
}

void Console::usage() {
    write("Usage Instructions");
    endLine();
    endLine();
    write("quorlin \"inputfile.txt\" \"outputfile.pdf\" [\"logfile.log\"]");
    endLine();
}

void Console::version() {
    write("Quorlin ");
    write(versionText);
    endLine();
}

void Console::help(const char* options) {
    usage();
    write(options);
    write("The script language, the run log and the search for files: man quorlin");
    endLine();
}

// Flushing out_ first keeps earlier output ahead of the problem when both streams reach the same
// terminal.
void Console::usageError(const char* problem) {
    std::fflush(out_);
    std::fprintf(stderr, "quorlin: %s\n", problem);
    std::fputs("Usage: quorlin [options] \"inputfile.txt\" \"outputfile.pdf\" [\"logfile.log\"]\n", stderr);
    std::fputs("quorlin --help lists the options.\n", stderr);
    std::fflush(stderr);
}

// Thirteen backspaces cover "Page: " and up to seven digits.
void Console::pageCounter(int pages) {
    if (quiet_) return;
    write("\b\b\b\b\b\b\b\b\b\b\b\b\b");
    std::fflush(out_);
    write("Page: ");
    write(String(pages).c_str());
}

// The cast through signed char gives the same number whether plain char is signed or not: byte 200
// prints as -56.
void Console::escapeTrace(char byte) {
    endLine();
    endLine();
    write(String(static_cast<int>(static_cast<signed char>(byte))).c_str());
    endLine();
}

void Console::errorLine(int line, const String& message) {
    write("Error on line ");
    write(String(line).c_str());
    write(": ");
    std::fwrite(message.view().data(), 1, message.length(), out_);
    endLine();
}

void Console::totalTime(const String& elapsed) {
    if (quiet_) return;
    write("Total Time: ");
    write(elapsed.c_str());
    endLine();
}

// The carriage return without a line end lets the next call overwrite this one. Zero seconds shows
// a rate of 0 instead of dividing.
void Console::batchProgress(std::size_t done, std::size_t failed, double seconds) {
    if (quiet_) return;
    std::fprintf(out_, "\r%zu documents, %zu failed, %.0f a second", done, failed, seconds > 0 ? done / seconds : 0.0);
    std::fflush(out_);
}

void Console::batchSummary(std::size_t done, std::size_t failed, double seconds, bool overProgress) {
    if (quiet_) return;
    // Erases the rest of the progress line, whose tail would otherwise show behind a shorter
    // summary.
    if (overProgress) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%zu documents, %zu failed, %.1f s", done, failed, seconds);
    endLine();
}

void Console::batchProblem(const char* problem) {
    std::fflush(out_);
    std::fprintf(stderr, "quorlin: %s\n", problem);
    std::fflush(stderr);
}
