#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "app/RunLog.h"
#include "app/RunTimer.h"
#include "app/Version.h"
#include "compiler/Compiler.h"

namespace {

void endLine() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The directory of the running program, ending with '/': where the
// operating system says the executable is, else the zeroth argument's directory.
String programDirectory(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    String path = n > 0 ? String::fromBytes(buffer, static_cast<std::size_t>(n)) : String(argv0 ? argv0 : "");
    const int slash = path.rfind("/");
    return slash < 0 ? String() : path.substr(0, static_cast<std::uint32_t>(slash) + 1);
}

void printUsage() {
    std::fputs("Usage Instructions", stdout);
    endLine();
    endLine();
    std::fputs("quorlin \"inputfile.txt\" \"outputfile.pdf\" [\"logfile.log\"]", stdout);
    endLine();
}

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

    // Console output is flushed at each end of line; nothing else needs a
    // line buffer, and a full buffer keeps the page counter cheap.
    static char consoleBuffer[1 << 16];
    std::setvbuf(stdout, consoleBuffer, _IOFBF, sizeof consoleBuffer);

    // A single --version or --help answers and ends; an input file of that
    // name is still reachable as ./--version.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("Quorlin ", stdout);
        std::fputs(versionText, stdout);
        endLine();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage();
        std::fputs("The script language, the run log and the search for files: man quorlin", stdout);
        endLine();
        return 0;
    }

    Compiler compiler;
    RunTimer timer;
    timer.start();

    std::fputs("Quorlin Compiler [Version ", stdout);
    std::fputs(versionText, stdout);
    std::fputs("]", stdout);
    endLine();
    endLine();

    if (argc < 3) {
        printUsage();
        return 0;
    }

    const char* inputName = argv[1];
    const char* outputName = argv[2];
    const char* logName = (argc == 4 && argv[3][0] != '\0') ? argv[3] : nullptr;

    compiler.compile(outputName, inputName, programDirectory(argv[0]));

    endLine();
    timer.stop();
    RunReport report;
    report.failed = compiler.hasError();
    report.elapsed = timer.elapsedText();
    report.inputName = inputName;
    report.outputName = outputName;
    if (report.failed) {
        report.errorLine = compiler.errorLine();
        report.errorMessage = compiler.errorMessage();
        std::fputs("Error on line ", stdout);
        std::fputs(String(report.errorLine).c_str(), stdout);
        std::fputs(": ", stdout);
        report.errorMessage.print();
        endLine();
    }
    if (logName) writeRunLog(logName, report);
    std::fputs("Total Time: ", stdout);
    timer.printElapsed();
    endLine();
    return 0;
}
