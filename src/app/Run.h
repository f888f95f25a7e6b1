#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Console.h"
#include "app/Options.h"
#include "app/RunLog.h"
#include "compiler/CallerValues.h"

// One document made: what a single run does between its command line and
// its exit, and what a batch does for each record, so that both write the
// same PDF and run log for the same values.
struct RunRequest {
    std::string input;
    std::string output;
    std::optional<std::string> log;
    const Options* options = nullptr;  // shared settings: -D, --data, document info, diagnostics
    std::vector<CallerValue> values;   // a batch record's own values, after the shared ones
    String programDirectory;
    // A batch writes the run log itself, once the output is in place.
    bool deferLog = false;
};

struct RunOutcome {
    bool failed = false;
    bool callerFault = false;  // see Compiler::callerFault
    int errorLine = 0;
    String errorMessage;
    // What the run log holds, and whether it may be written (see
    // Compiler::isRunFile), for a log that was deferred.
    RunReport report;
    bool logAllowed = false;
};

// Compiles the document, reports on the console (banner, page counter,
// error, total time, as the console is set) and writes the run log.
RunOutcome runDocument(const RunRequest& request, Console& console);
