#include "app/RunLog.h"

#include <cstdio>

#include "app/Version.h"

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
    std::FILE* log = std::fopen(path, "w");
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
}
