#pragma once

#include "core/String.h"

struct RunReport {
    bool failed = false;
    String elapsed;
    int errorLine = 0;
    String errorMessage;
    String inputName;
    String outputName;
};

// Writes the seven-line run log, replacing any earlier file. A log that
// cannot be written is skipped without a word.
void writeRunLog(const char* path, const RunReport& report);
