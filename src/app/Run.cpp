#include "app/Run.h"

#include <cstdlib>
#include <cstring>

#include "app/RunLog.h"
#include "app/RunTimer.h"
#include "compiler/Compiler.h"
#include "pdf/OutputFile.h"

RunOutcome runDocument(const RunRequest& request, Console& console) {
    const Options& options = *request.options;
    Compiler compiler(console);
    // For developers: QUORLIN_ONE_LOOK=off evaluates every expression token
    // by token, which must give every byte the same (the tests compare).
    if (const char* oneLook = std::getenv("QUORLIN_ONE_LOOK"); oneLook && std::strcmp(oneLook, "off") == 0)
        compiler.evaluation.oneLook = false;
    // Warnings point at the token they are about, which the reading in one
    // look does not take one at a time: with them asked for, every token is
    // taken (the same result, as the tests compare).
    if (options.diagnostics != DiagnosticFormat::Console || options.strict) compiler.evaluation.oneLook = false;
    RunTimer timer;
    timer.start();
    console.banner();

    compiler.pdf.setDocumentInfo(options.info);
    compiler.pdf.setArchive(options.archive);
    compiler.defines = options.defines;
    compiler.dataFile = options.dataFile;
    for (const Options::ListFile& list : options.lists)
        if (list.key.empty()) compiler.listFiles.emplace_back(list.name, list.file);  // a batch joins the others
    compiler.givenValues = request.values;
    compiler.diagnosticFormat = options.diagnostics;
    compiler.strict = options.strict;
    // Diagnostics go to standard error, unless the PDF goes there.
    compiler.diagnosticStream = OutputFile::standardStream(request.output) == 2 ? stdout : stderr;
    compiler.compile(request.output.c_str(), request.input.c_str(), request.programDirectory);

    if (!options.quiet) console.endLine();
    timer.stop();
    RunReport report;
    report.failed = compiler.hasError();
    report.elapsed = timer.elapsedText();
    report.inputName = request.input.c_str();
    report.outputName = request.output.c_str();
    if (report.failed) {
        report.errorLine = compiler.errorLine();
        report.errorMessage = compiler.errorMessage();
        // With diagnostics asked for, the error is told as one of them.
        if (options.diagnostics == DiagnosticFormat::Console)
            console.errorLine(report.errorLine, report.errorMessage);
        else
            writeDiagnostic(compiler.diagnosticStream, options.diagnostics, compiler.errorDiagnostic());
    }
    // A run log never replaces the script, a file the run read or the output:
    // it counts as a log that cannot be created.
    const bool logAllowed = request.log && !compiler.isRunFile(request.log->c_str());
    if (logAllowed && !request.deferLog) writeRunLog(request.log->c_str(), report);
    console.totalTime(report.elapsed);
    return RunOutcome{report.failed, compiler.callerFault(), report.errorLine, report.errorMessage, report, logAllowed};
}
