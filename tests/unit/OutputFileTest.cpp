/*
 * Takes OutputFile through open, write and commit on real files and checks what is left in the
 * folder afterwards. The fixture starts with one file holding "old", so a count of one after a
 * save means that no temporary file stayed behind. The signal test does this in forked children,
 * since the signal is meant to end the process that holds the OutputFile.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pdf/OutputFile.h"

namespace {

namespace fs = std::filesystem;

// The shape of the end of a PDF as libharu writes it: the table, then its offset.
std::string wholePdf() {
    std::string pdf = "%PDF-1.3\n1 0 obj\n<< >>\nendobj\n";
    // Taken before the table is appended, so that startxref names the byte where "xref" begins:
    // the text so far is 30 bytes long, so the offset is 30.
    const std::size_t table = pdf.size();
    pdf += "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size 1 >>\nstartxref\n" + std::to_string(table) +
           "\n%%EOF\n";
    return pdf;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-output-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        target = dir / "out.pdf";
        std::ofstream(target) << "old";
        // Mode 0640 is set outright, so the later check does not depend on the umask of the run.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::size_t files() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
    fs::path target;
};

// Unnamed and named temporary files alike: a whole PDF replaces the old
// file and keeps its mode; a cut one leaves the old file; nothing else stays.
TEST_F(OutputFileTest, ReplacesOnlyWithAWholePdf) {
    const std::string whole = wholePdf();
    const struct {
        bool unnamed;
        std::string written;
        bool replaced;
    } rows[] = {
        {true, whole, true},
        {false, whole, true},
        {true, whole.substr(0, whole.size() - 3), false},
        {false, whole.substr(0, whole.size() - 20), false},
        {true, "", false},
        {false, whole.substr(0, whole.find("startxref")) + "startxref\n7\n%%EOF\n", false},
    };
    for (const auto& row : rows) {
        // Puts the old content back after a row that replaced it. Truncating an existing file
        // keeps its mode, so the mode checked below is the one commit left.
        std::ofstream(target, std::ios::trunc) << "old";
        OutputFile output(row.unnamed);
        ASSERT_TRUE(output.open(target.string()));
        ASSERT_TRUE(output.write([&](const char* path) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(std::string(path).rfind("/proc/self/fd/", 0), 0u);
            return static_cast<bool>(std::ofstream(path, std::ios::binary) << row.written);
        }));
        EXPECT_EQ(output.commit(), row.replaced) << row.unnamed << " " << row.written.size();
        EXPECT_EQ(contents(target), row.replaced ? row.written : "old");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(files(), 1u);
    }
}

// A named temporary file is removed when any signal that ends the process
// from outside arrives; a signal the process ignores (a run under nohup)
// stays ignored, and the save goes on.
TEST_F(OutputFileTest, SignalRemovesANamedTemporaryFile) {
    const struct {
        int signal;
        bool ignored;
    } rows[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},   {SIGQUIT, false},
                {SIGALRM, false}, {SIGXCPU, false}, {SIGUSR1, false},  {SIGUSR2, false},
                {SIGPIPE, false}, {SIGPROF, false}, {SIGRTMIN, false}, {SIGHUP, true}};
    for (const auto& row : rows) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const struct rlimit noCore {};
            // SIGQUIT and SIGXCPU dump core by default; with both limits at zero no core file is
            // written.
            setrlimit(RLIMIT_CORE, &noCore);
            // Set before the OutputFile exists, as a process started under nohup would find it.
            if (row.ignored) signal(row.signal, SIG_IGN);
            OutputFile output(false);
            if (!output.open(target.string())) _exit(2);
            output.write([](const char* path) { return static_cast<bool>(std::ofstream(path) << "half a PDF"); });
            raise(row.signal);
            // Reached only if the signal did not end the child. Half a PDF must be refused, so 3
            // is the expected code. _exit runs no destructors: the child leaves the fixture's
            // folder alone, and the temporary file must already be gone by then.
            _exit(output.commit() ? 4 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (row.ignored)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << row.signal << " " << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << row.signal << " " << status;
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(files(), 1u) << row.signal;
    }
}

TEST_F(OutputFileTest, FoldersAndMissingFoldersCannotBeWritten) {
    OutputFile intoFolder;
    // Both failures must come from open itself, before anything is written, and a missing folder
    // is not created.
    EXPECT_FALSE(intoFolder.open(dir.string()));
    OutputFile intoMissing;
    EXPECT_FALSE(intoMissing.open((dir / "missing" / "out.pdf").string()));
    EXPECT_EQ(files(), 1u);
}

}  // namespace
