#include "app/RunLog.h"

#include <cstdio>

#include "compiler/Limits.h"

void writeRunLog(const char* path, const RunReport& report) {
    std::FILE* log = std::fopen(path, "w");
    if (!log) return;
    if (report.failed) {
        std::fprintf(log, "Status: Failed\n");
        std::fprintf(log, "Time: %s\n", report.elapsed.c_str());
        std::fprintf(log, "Error: %d\n", report.errorLine);
        std::fprintf(log, "Error Description: %s\n", report.errorMessage.c_str());
    } else {
        std::fprintf(log, "Status: Success\n");
        std::fprintf(log, "Time: %s\n", report.elapsed.c_str());
        std::fprintf(log, "Error: 0\n");
        std::fprintf(log, "Error Description:\n");
    }
    std::fprintf(log, "Input: %s\n", report.inputName.c_str());
    std::fprintf(log, "Output: %s\n", report.outputName.c_str());
    std::fprintf(log, "Version: %s\n", limits::versionText);
    std::fclose(log);
}
