#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/Diagnostics.h"
#include "pdf/Archive.h"
#include "pdf/DocumentInfo.h"

// What the command line asks for. Options come before the positional
// arguments (input, output, optional run log); "--" ends them, and "-"
// alone is a positional argument (standard input or output). With no
// option given, a run is exactly the run the three arguments describe.
struct Options {
    std::vector<std::string> positional;
    // -D NAME=VALUE, in the order given.
    std::vector<std::pair<std::string, std::string>> defines;
    std::string dataFile;  // --data, empty when none
    // --list NAME=FILE[:KEY]: a list for EACH from a .csv, .jsonl or .json
    // file; with KEY (a batch only), each record gets the rows whose KEY
    // field is the record's own.
    struct ListFile {
        std::string name;
        std::string file;
        std::string key;
    };
    std::vector<ListFile> lists;
    bool exitStatus = false;
    bool quiet = false;
    bool strict = false;
    DiagnosticFormat diagnostics = DiagnosticFormat::Console;
    DocumentInfo info;
    ArchiveSettings archive;  // --pdfa and the attachments
    // --batch JOBS: one document per record of the jobs file ("-" for
    // standard input); the one positional argument, if any, is the template.
    std::optional<std::string> batch;
    int workers = 1;          // -j N (0: one per core)
    int shard = 0;            // --shard K/N: the records whose index is K modulo N
    int shards = 1;

    // The run log's name: the third positional argument when there are
    // exactly three and it is not empty.
    std::optional<std::string> logName() const {
        if (positional.size() == 3 && !positional[2].empty()) return positional[2];
        return std::nullopt;
    }
};

struct CommandLine {
    enum class Action { Run, Batch, Version, Help, Usage, UsageError };
    Action action = Action::Run;
    Options options;
    std::string problem;  // what is wrong, for a usage error
};

// Reads the arguments after the program's name. Too few positional
// arguments give Usage; a malformed option gives UsageError with the
// problem named.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The lines --help prints after the usage text: one per option.
const char* optionSummary();
