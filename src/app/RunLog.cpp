#include "app/RunLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/Version.h"
#include "core/SignalsHeldBack.h"

namespace {

// Writes a value on its line: control characters are written escaped (a
// line feed as \n, others as \xNN), so that no name or message can break
// a field onto a line of its own. Every other byte is written as it is,
// up to the first NUL.
void writeValue(std::FILE* log, const String& value) {
    for (const char* p = value.c_str(); *p != '\0'; ++p) {
        const char c = *p;
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') std::fputs("\\n", log);
        else if (byte == '\r') std::fputs("\\r", log);
        else if (byte == '\t') std::fputs("\\t", log);
        else if (byte < 0x20 || byte == 0x7F) std::fprintf(log, "\\x%02X", byte);
        else std::fputc(c, log);
    }
}

void writeLine(std::FILE* log, const char* label, const String& value) {
    std::fputs(label, log);
    writeValue(log, value);
    std::fputc('\n', log);
}

}  // namespace

void writeRunLog(const char* path, const RunReport& report) {
    // The text is made first, then written in one piece.
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* log = open_memstream(&text, &length);
    if (!log) return;
    if (report.failed) {
        std::fputs("Status: Failed\n", log);
        writeLine(log, "Time: ", report.elapsed);
        std::fprintf(log, "Error: %d\n", report.errorLine);
        writeLine(log, "Error Description: ", report.errorMessage);
    } else {
        std::fputs("Status: Success\n", log);
        writeLine(log, "Time: ", report.elapsed);
        std::fputs("Error: 0\n", log);
        std::fputs("Error Description:\n", log);
    }
    writeLine(log, "Input: ", report.inputName);
    writeLine(log, "Output: ", report.outputName);
    std::fprintf(log, "Version: %s\n", versionText);
    std::fclose(log);
    // Made, emptied and written while signals wait, so that no log is left
    // empty. A FIFO without a reader is a log that cannot be written (it is
    // not waited for, as nothing could end that wait).
    // A log is whole or not written: never left empty or cut by a signal.
    const SignalsHeldBack heldBack;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) (void)!ftruncate(fd, 0);
        for (std::size_t written = 0; written < length;) {
            const ssize_t n = ::write(fd, text + written, length - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    std::free(text);
}
