#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/Batch.h"
#include "app/Console.h"
#include "app/Options.h"
#include "app/Run.h"
#include "pdf/OutputFile.h"

namespace {

// The directory of the running program, ending with '/': where the
// operating system says the executable is, else the zeroth argument's directory.
String programDirectory(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    String path = n > 0 ? String::fromBytes(buffer, static_cast<std::size_t>(n)) : String(argv0 ? argv0 : "");
    const int slash = path.rfind("/");
    return slash < 0 ? String() : path.substr(0, static_cast<std::uint32_t>(slash) + 1);
}

// Where the console text goes: standard output, unless the PDF goes
// there (`-`, or `quorlin s.qs /dev/stdout > out.pdf`); then standard
// error, or standard output when the PDF goes to standard error. When both
// streams are the file the PDF goes to, the console is dropped (the run log
// still tells how the run went): nothing may be written into the PDF.
std::FILE* consoleFor(const std::string& outputName) {
    const int stream = outputName == "-" ? 1 : OutputFile::standardStream(outputName);
    if (stream < 0) return stdout;
    std::FILE* other = stream == 1 ? stderr : stdout;
    struct stat a {};
    struct stat b {};
    if (fstat(1, &a) != 0 || fstat(2, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) return other;
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    return nowhere ? nowhere : other;
}

// The exit status: always 0 unless --exit-status asks for 0 (success),
// 1 (the compilation failed) or 2 (a usage error, or an input or output
// that cannot be read or written).
int exitStatus(const Options& options, int status) { return options.exitStatus ? status : 0; }

}  // namespace

int main(int argc, char** argv) {
    // Every page's content is compressed through a fresh zlib stream of some
    // 300 KiB that is freed again at once. With the allocator's default trim
    // threshold each of those frees hands the top of the heap back to the
    // system and the next page takes it again: thousands of brk calls and
    // page faults that cost more than the drawing itself. Freed memory is
    // kept for reuse instead; the peak is unchanged.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Setting the trim threshold also stops the allocator from raising its
    // mmap threshold as it goes, which it would do after the first large
    // block: each block of 128 KiB or more (a long text being built, a
    // large picture) would be mapped and unmapped on every copy. The
    // threshold is set where that adaptation would take it at most.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    // A write beyond a file size limit must fail the save with its message,
    // not end the process before the run log is written.
    std::signal(SIGXFSZ, SIG_IGN);

    const CommandLine line = parseCommandLine(argc, argv);
    const Options& options = line.options;
    if (line.action == CommandLine::Action::Version || line.action == CommandLine::Action::Help) {
        Console console(stdout);
        if (line.action == CommandLine::Action::Version) console.version();
        else console.help(optionSummary());
        return 0;
    }

    // Console output is flushed at each end of line; nothing else needs a
    // line buffer, and a full buffer keeps the page counter cheap.
    std::FILE* consoleStream = options.positional.size() >= 2 ? consoleFor(options.positional[1]) : stdout;
    static char consoleBuffer[1 << 16];
    std::setvbuf(consoleStream, consoleBuffer, _IOFBF, sizeof consoleBuffer);
    Console console(consoleStream);
    console.setQuiet(options.quiet);

    if (line.action == CommandLine::Action::UsageError) {
        console.usageError(line.problem.c_str());
        return exitStatus(options, 2);
    }

    if (line.action == CommandLine::Action::Batch)
        return exitStatus(options, runBatch(options, console, programDirectory(argv[0])));
    if (line.action == CommandLine::Action::Usage) {
        console.banner();
        console.usage();
        return exitStatus(options, 2);
    }

    RunRequest request;
    request.input = options.positional[0];
    request.output = options.positional[1];
    request.log = options.logName();
    request.options = &options;
    request.programDirectory = programDirectory(argv[0]);
    const RunOutcome outcome = runDocument(request, console);
    return exitStatus(options, !outcome.failed ? 0 : outcome.callerFault ? 2 : 1);
}
