#include "app/Batch.h"

#include <csv.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Run.h"
#include "core/SharedInputs.h"
#include "pdf/OutputFile.h"
#include "pdf/TextEncoding.h"

namespace {

// One record of the jobs file: its index among all records (from 0), the
// row it was read from (the header is row 1; a JSON Lines file counts lines).
struct Record {
    std::size_t index = 0;
    std::size_t row = 0;
    std::string output;
    std::optional<std::string> log;
    std::optional<std::string> input;
    std::vector<CallerValue> values;
};

bool isUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t length = characterLength(text.data() + at, static_cast<std::uint32_t>(text.size() - at));
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
        at += length;
    }
    return true;
}

// Reads records one at a time, streaming: only the record being read is
// held, whatever the length of the file.
class JobReader {
public:
    // Reads the jobs from the descriptor; prefix holds bytes of them already read.
    JobReader(int fd, std::string prefix) : fd_(fd), prefix_(std::move(prefix)) {}
    virtual ~JobReader() = default;
    // The next record into record; false at the end or, with problem set,
    // at a row that cannot be read.
    virtual bool next(Record& record, std::string& problem) = 0;

    // Called before the reader waits for jobs that have not arrived yet (a
    // program writing them one at a time into a pipe gets each document
    // finished and in place before it must write the next job).
    std::function<void()> beforeWaiting;

protected:
    // As many bytes of the jobs as have arrived, at most size and at least
    // one (waiting for it); 0 at their end.
    std::size_t readSome(char* into, std::size_t size) {
        if (!prefix_.empty()) {
            const std::size_t n = std::min(size, prefix_.size());
            std::memcpy(into, prefix_.data(), n);
            prefix_.erase(0, n);
            return n;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (beforeWaiting && poll(&ready, 1, 0) == 0) beforeWaiting();
        for (;;) {
            const ssize_t n = ::read(fd_, into, size);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<std::size_t>(n) : 0;  // a read error ends the jobs as their end does
        }
    }

    // Takes the reserved names out of a record's values.
    bool settle(Record& record, std::vector<CallerValue> values, std::string& problem) {
        record.values.clear();
        bool hasOutput = false;
        for (CallerValue& value : values) {
            const std::string text(value.value.text().view());
            if (value.name == "output") {
                record.output = text;
                hasOutput = true;
            } else if (value.name == "log") {
                if (!text.empty()) record.log = text;
            } else if (value.name == "input") {
                if (!text.empty()) record.input = text;
            } else {
                record.values.push_back(std::move(value));
            }
        }
        if (!hasOutput) {
            problem = "row " + std::to_string(record.row) + ": no output";
            return false;
        }
        return true;
    }

    std::size_t records_ = 0;

private:
    int fd_;
    std::string prefix_;
};

// RFC 4180 CSV through libcsv, strict about quotes; a header row names the
// columns, UTF-8 throughout.
class CsvReader final : public JobReader {
public:
    // jobs: a jobs file, whose header must name an output column.
    CsvReader(int fd, std::string prefix, bool jobs = true) : JobReader(fd, std::move(prefix)), jobs_(jobs) {
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
    }
    ~CsvReader() override { csv_free(&parser_); }

    bool next(Record& record, std::string& problem) override {
        std::vector<std::string> fields;
        std::size_t row = 0;
        if (!nextRow(fields, row, problem)) return false;
        record.row = row;
        record.index = records_++;
        record.log.reset();
        record.input.reset();
        std::vector<CallerValue> values;
        for (std::size_t i = 0; i < header_.size(); ++i) {
            const std::string& text = i < fields.size() ? fields[i] : empty_;
            values.push_back(CallerValue{header_[i],
                                         Value(ValueType::Text, String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()))),
                                         true, "-D " + header_[i] + "=" + text, nullptr});
        }
        return settle(record, std::move(values), problem);
    }

    const std::vector<std::string>& header() const { return header_; }

    // The next row after the header, its fields checked (no more than the
    // header's, UTF-8); false at the end or, with problem set, at a row that
    // cannot be read.
    bool nextRow(std::vector<std::string>& fields, std::size_t& row, std::string& problem) {
        // The rows read before a problem are all made first.
        while (rows_.empty() && !ended_ && problem_.empty()) {
            char chunk[1 << 16];
            const std::size_t got = readSome(chunk, sizeof chunk);
            if (got > 0) {
                if (csv_parse(&parser_, chunk, got, onField, onRow, this) != got)
                    problem_ = "row " + std::to_string(rowsSeen_ + 1) + ": " + csv_strerror(csv_error(&parser_)) +
                               " (a quote inside a field that is not quoted, or after a closing quote)";
            } else {
                ended_ = true;
                if (csv_fini(&parser_, onField, onRow, this) != 0)
                    problem_ = "row " + std::to_string(rowsSeen_ + 1) + ": " + csv_strerror(csv_error(&parser_)) +
                               " (a quoted field is not closed)";
            }
        }
        if (rows_.empty()) {
            problem = problem_;
            return false;
        }
        fields = std::move(rows_.front().second);
        row = rows_.front().first;
        rows_.pop_front();
        if (fields.size() > header_.size()) {
            problem = "row " + std::to_string(row) + ": " + std::to_string(fields.size()) + " fields, the header has " +
                      std::to_string(header_.size());
            return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!isUtf8(fields[i])) {
                problem = "row " + std::to_string(row) + ": the field " + header_[i] + " is not UTF-8";
                return false;
            }
        return true;
    }

private:
    static void onField(void* bytes, std::size_t length, void* self) {
        static_cast<CsvReader*>(self)->field_.emplace_back(bytes ? static_cast<const char*>(bytes) : "", length);
    }
    static void onRow(int, void* self) { static_cast<CsvReader*>(self)->endRow(); }
    void endRow() {
        ++rowsSeen_;
        if (!problem_.empty()) {  // nothing after a header without an output column
            field_.clear();
            return;
        }
        if (!headerRead_) {
            headerRead_ = true;
            header_ = std::move(field_);
            field_.clear();
            // A byte order mark before the header (spreadsheets write one) is no part of it.
            if (!header_.empty() && header_[0].compare(0, 3, "\xEF\xBB\xBF") == 0) header_[0].erase(0, 3);
            bool hasOutput = !jobs_;
            for (const std::string& name : header_) hasOutput = hasOutput || name == "output";
            if (!hasOutput && problem_.empty()) problem_ = "row 1: the header has no column output";
            return;
        }
        rows_.emplace_back(rowsSeen_, std::move(field_));
        field_.clear();
    }

    bool jobs_;
    csv_parser parser_{};
    std::vector<std::string> header_;
    std::vector<std::string> field_;
    std::deque<std::pair<std::size_t, std::vector<std::string>>> rows_;
    std::string problem_;
    std::string empty_;
    std::size_t rowsSeen_ = 0;
    bool headerRead_ = false;
    bool ended_ = false;
};

// JSON Lines: one object a line (blank lines are skipped).
class JsonLinesReader final : public JobReader {
public:
    using JobReader::JobReader;

    bool next(Record& record, std::string& problem) override {
        std::string line;
        for (;;) {
            line.clear();
            int c;
            bool any = false;
            while ((c = nextByte()) != EOF) {
                any = true;
                if (c == '\n') break;
                line += static_cast<char>(c);
            }
            if (!any) return false;
            ++lines_;
            if (line.find_first_not_of(" \t\r") != std::string::npos) break;
        }
        record.row = lines_;
        record.index = records_++;
        record.log.reset();
        record.input.reset();
        std::vector<CallerValue> values;
        std::string why;
        if (!isUtf8(line)) {
            problem = "row " + std::to_string(lines_) + ": not UTF-8";
            return false;
        }
        if (!readDataObject(line, values, why)) {
            problem = "row " + std::to_string(lines_) + ": " + why;
            return false;
        }
        return settle(record, std::move(values), problem);
    }

private:
    int nextByte() {
        if (at_ == held_) {
            held_ = readSome(buffer_, sizeof buffer_);
            at_ = 0;
            if (held_ == 0) return EOF;
        }
        return static_cast<unsigned char>(buffer_[at_++]);
    }

    std::size_t lines_ = 0;
    char buffer_[1 << 16];
    std::size_t held_ = 0;
    std::size_t at_ = 0;
};

// By the extension: .jsonl is JSON Lines, anything else CSV; standard
// input is JSON Lines when it starts with '{'.
std::unique_ptr<JobReader> readerFor(const std::string& name, int fd) {
    bool jsonLines = name.size() >= 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0;
    std::string first;
    if (name == "-") {
        char c = 0;
        ssize_t n;
        do n = ::read(fd, &c, 1);
        while (n < 0 && errno == EINTR);
        if (n == 1) first.assign(1, c);
        jsonLines = c == '{';
    }
    if (jsonLines) return std::make_unique<JsonLinesReader>(fd, std::move(first));
    return std::make_unique<CsvReader>(fd, std::move(first));
}

// A record's outcome as a worker hands it to the batch: one line.
struct Result {
    std::size_t index = 0;
    std::string output;
    bool failed = false;
    int line = 0;
    std::string error;
};

std::string encode(const Result& r) {
    nlohmann::json object = {{"index", r.index}, {"output", r.output}, {"failed", r.failed}, {"line", r.line},
                             {"error", r.error}};
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Result decode(const std::string& line) {
    const nlohmann::json object = nlohmann::json::parse(line);
    return Result{object["index"], object["output"], object["failed"], object["line"], object["error"]};
}

// A --list NAME=FILE:KEY of a batch: each record gets the rows of the file
// whose KEY field holds the record's own KEY value. The file is read along
// with the jobs, so that memory stays flat however long both are: its rows
// must come in the jobs' order, grouped by key. Only the keys of records
// already made are remembered (as hashes), to tell a row out of order.
class KeyedList {
public:
    explicit KeyedList(const Options::ListFile& given) : given_(given) {}
    ~KeyedList() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Opens the file and finds its KEY column; false with the problem.
    bool open(std::string& problem) {
        fd_ = ::open(given_.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            problem = where() + ": " + std::strerror(errno);
            return false;
        }
        reader_ = std::make_unique<CsvReader>(fd_, std::string(), false);
        if (!take(problem)) return problem.empty() ? header() : false;
        return header();
    }

    // The rows for a record whose KEY value is key; false (problem set) when
    // the file cannot be read further or a row comes out of the jobs' order.
    bool rowsFor(const std::string& key, CallerValue& out, std::string& problem) {
        auto list = std::make_shared<DataList>();
        list->fieldNames = reader_->header();
        list->typedByDefault = true;
        while (pending_ && (*pending_)[keyColumn_] == key) {
            DataRecord record;
            record.row = pendingRow_;
            for (std::size_t i = 0; i < list->fieldNames.size(); ++i) {
                const std::string text = i < pending_->size() ? (*pending_)[i] : std::string();
                record.fields.push_back(DataField{list->fieldNames[i],
                                                  Value(ValueType::Text, String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()))),
                                                  nullptr});
            }
            list->records.push_back(std::move(record));
            if (!take(problem) && !problem.empty()) return false;
        }
        done_.insert(std::hash<std::string>{}(key));
        if (pending_ && done_.count(std::hash<std::string>{}((*pending_)[keyColumn_]))) {
            problem = where() + ", row " + std::to_string(pendingRow_) + ": " + given_.key + " " +
                      (*pending_)[keyColumn_] + " comes after the records with that " + given_.key +
                      ": the rows must be in the jobs' order";
            return false;
        }
        out = CallerValue{given_.name, Value(), false, "--list " + given_.name + "=" + given_.file + ":" + given_.key,
                          std::move(list)};
        return true;
    }

    // At the end of the jobs: a row left over has a key no record had.
    bool finish(std::string& problem) {
        if (!pending_) return true;
        problem = where() + ", row " + std::to_string(pendingRow_) + ": no record has " + given_.key + " " +
                  (*pending_)[keyColumn_] + " (or the rows are not in the jobs' order)";
        return false;
    }

    const Options::ListFile& given() const { return given_; }

private:
    std::string where() const { return "List file " + given_.file; }
    bool header() {
        const auto& names = reader_->header();
        keyColumn_ = static_cast<std::size_t>(std::find(names.begin(), names.end(), given_.key) - names.begin());
        return keyColumn_ < names.size();
    }
    // The next row into pending_ (none at the end); false at the end or on a problem.
    bool take(std::string& problem) {
        std::vector<std::string> fields;
        std::size_t row = 0;
        if (!reader_->nextRow(fields, row, problem)) {
            pending_.reset();
            if (!problem.empty()) problem = where() + ", " + problem;
            return false;
        }
        fields.resize(reader_->header().size());
        pending_ = std::move(fields);
        pendingRow_ = row;
        return true;
    }

    Options::ListFile given_;
    int fd_ = -1;
    std::unique_ptr<CsvReader> reader_;
    std::size_t keyColumn_ = 0;
    std::optional<std::vector<std::string>> pending_;
    std::size_t pendingRow_ = 0;
    std::unordered_set<std::size_t> done_;
};

// Makes the records of the worker's share: those of the shard whose place
// among them is `worker` modulo `workers`, handing each result to done.
// false (problem set) when the jobs file stops being readable.
bool makeDocuments(const Options& options, const String& programDirectory, std::FILE* jobs, int worker, int workers,
                   const std::function<void(const Result&)>& done, std::string& problem) {
    Options recordOptions = options;
    // A record's errors are told in its result, not on a console.
    recordOptions.diagnostics = DiagnosticFormat::Console;
    recordOptions.quiet = true;
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    Console console(nowhere ? nowhere : stdout);
    console.setQuiet(true);
    const std::unique_ptr<JobReader> reader = readerFor(*options.batch, fileno(jobs));
    const std::string templateName = options.positional.empty() ? std::string() : options.positional[0];
    // Finished documents are flushed to disk together, a group at a time,
    // and only then put in place and their run logs written; a group holds
    // two descriptors a document.
    struct Pending {
        Result result;
        std::optional<std::string> log;
        RunReport report;
        bool logAllowed = false;
        bool kept = false;
    };
    std::vector<Pending> pending;
    struct rlimit files {};
    const std::size_t groupSize =
        getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 256 ? std::max<std::size_t>(1, (files.rlim_cur - 32) / 2) : 64;
    OutputFile::openGroup();
    const auto flush = [&] {
        const std::vector<bool> placed = OutputFile::flushGroup();
        std::size_t next = 0;
        for (Pending& p : pending) {
            if (p.kept && !(next < placed.size() && placed[next++])) {
                p.result.failed = true;
                p.result.error = "Unable to save output to file";
                p.report.failed = true;
                p.report.errorMessage = "Unable to save output to file";
            }
            if (p.log && p.logAllowed) writeRunLog(p.log->c_str(), p.report);
            done(p.result);
        }
        pending.clear();
        std::fflush(nullptr);
    };
    reader->beforeWaiting = [&] {
        if (!pending.empty()) flush();
    };
    Record record;
    std::size_t inShard = 0;
    bool readable = true;
    // Lists joined by key are read along with the jobs; the others each
    // record reads as a run of its own does.
    std::vector<std::unique_ptr<KeyedList>> joined;
    recordOptions.lists.clear();
    for (const Options::ListFile& list : options.lists) {
        if (list.key.empty()) {
            recordOptions.lists.push_back(list);
            continue;
        }
        joined.push_back(std::make_unique<KeyedList>(list));
        if (!joined.back()->open(problem)) {
            if (problem.empty())
                problem = "List file " + list.file + ", row 1: the header has no column " + list.key;
            if (nowhere) std::fclose(nowhere);
            return false;
        }
    }
    while (reader->next(record, problem)) {
        bool joinedAll = true;
        for (const auto& list : joined) {
            const std::string& key = list->given().key;
            const auto own = std::find_if(record.values.begin(), record.values.end(),
                                          [&](const CallerValue& v) { return v.name == key && !v.list; });
            CallerValue rows;
            if (!list->rowsFor(own == record.values.end() ? std::string() : std::string(own->value.text().view()), rows,
                               problem)) {
                joinedAll = false;
                break;
            }
            record.values.push_back(std::move(rows));
        }
        if (!joinedAll) break;
        if (record.index % static_cast<std::size_t>(options.shards) != static_cast<std::size_t>(options.shard))
            continue;
        if (inShard++ % static_cast<std::size_t>(workers) != static_cast<std::size_t>(worker)) continue;
        Pending p;
        p.result = Result{record.index, record.output, false, 0, ""};
        const std::string input = record.input ? *record.input : templateName;
        if (record.output.empty()) {
            p.result.failed = true;
            p.result.error = "no output: the record's output is empty";
        } else {
            // A record without an input fails as a run without one would,
            // with its run log.
            RunRequest request;
            request.input = input;
            request.output = record.output;
            request.log = record.log;
            request.options = &recordOptions;
            request.values = std::move(record.values);
            request.programDirectory = programDirectory;
            request.deferLog = true;
            const std::size_t keptBefore = OutputFile::keptInGroup();
            const RunOutcome outcome = runDocument(request, console);
            p.result.failed = outcome.failed;
            p.result.line = outcome.failed ? outcome.errorLine : 0;
            p.result.error = std::string(outcome.errorMessage.view());
            p.log = record.log;
            p.report = outcome.report;
            p.logAllowed = outcome.logAllowed;
            p.kept = OutputFile::keptInGroup() > keptBefore;
        }
        pending.push_back(std::move(p));
        if (pending.size() >= groupSize) flush();
    }
    flush();
    for (const auto& list : joined)
        if (problem.empty()) list->finish(problem);
    readable = problem.empty();
    if (nowhere) std::fclose(nowhere);
    return readable;
}

}  // namespace

int runBatch(const Options& options, Console& console, const String& programDirectory) {
    const auto started = std::chrono::steady_clock::now();
    startSharingInputs();  // the documents share the files they read (workers inherit the setting)
    const std::string& jobsName = *options.batch;
    int jobsFd = jobsName == "-" ? dup(0) : ::open(jobsName.c_str(), O_RDONLY | O_CLOEXEC);
    if (jobsFd < 0) {
        console.batchProblem(("Unable to open jobs file " + jobsName + ": " + std::strerror(errno)).c_str());
        return 2;
    }
    int workers = options.workers == 0 ? static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) : options.workers;
    if (workers < 1) workers = 1;
    struct stat info {};
    if (workers > 1 && (fstat(jobsFd, &info) != 0 || !S_ISREG(info.st_mode))) {
        // Every worker reads the jobs from the start: a pipe is kept first.
        const int copy = memfd_create("quorlin-jobs", MFD_CLOEXEC);
        char chunk[1 << 16];
        ssize_t n;
        while (copy >= 0 && (n = ::read(jobsFd, chunk, sizeof chunk)) > 0)
            if (::write(copy, chunk, static_cast<std::size_t>(n)) != n) break;
        ::close(jobsFd);
        jobsFd = copy;
        if (jobsFd < 0) {
            console.batchProblem("Unable to keep the jobs from standard input");
            return 2;
        }
    }

    // The results, as they come: a progress line on a terminal, the JSON
    // results when diagnostics are asked for, the summary at the end.
    std::size_t done = 0;
    std::size_t failed = 0;
    const bool progress = isatty(fileno(stdout)) && !options.quiet;
    auto lastProgress = started;
    const auto take = [&](const Result& result) {
        ++done;
        failed += result.failed ? 1 : 0;
        if (options.diagnostics == DiagnosticFormat::Json)
            std::fprintf(stderr, "%s\n",
                         nlohmann::ordered_json({{"index", result.index},
                                                 {"output", result.output},
                                                 {"status", result.failed ? "failed" : "success"},
                                                 {"error", result.error},
                                                 {"line", result.line}})
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                             .c_str());
        else if (options.diagnostics == DiagnosticFormat::Human && result.failed)
            std::fprintf(stderr, "%s: error on line %d: %s\n", result.output.c_str(), result.line, result.error.c_str());
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - lastProgress > std::chrono::milliseconds(200)) {
            lastProgress = now;
            console.batchProgress(done, failed, std::chrono::duration<double>(now - started).count());
        }
    };

    std::string problem;
    bool readable = true;
    int lostWorkers = 0;
    if (workers == 1) {
        std::FILE* jobs = fdopen(jobsFd, "rb");
        if (!jobs) {
            console.batchProblem("Unable to read the jobs file");
            return 2;
        }
        readable = makeDocuments(options, programDirectory, jobs, 0, 1, take, problem);
        std::fclose(jobs);
    } else {
        // Each worker writes its results, a line each, into a pipe of its own.
        std::fflush(nullptr);
        std::vector<pid_t> pids;
        std::vector<std::FILE*> results;
        for (int w = 0; w < workers; ++w) {
            int fds[2];
            if (pipe(fds) != 0) break;
            const pid_t pid = fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                std::FILE* out = fdopen(fds[1], "w");
                std::FILE* jobs = fdopen(::open(("/proc/self/fd/" + std::to_string(jobsFd)).c_str(), O_RDONLY), "rb");
                if (!jobs) {
                    lseek(jobsFd, 0, SEEK_SET);
                    jobs = fdopen(dup(jobsFd), "rb");
                }
                std::string why;
                // Results go out a group at a time (the stream's buffer
                // holds them until the group is flushed).
                const auto send = [&](const Result& result) { std::fputs(encode(result).c_str(), out); };
                const bool ok = out && jobs && makeDocuments(options, programDirectory, jobs, w, workers, send, why);
                if (!ok && out) std::fprintf(out, "%s\n", nlohmann::json({{"problem", why}}).dump().c_str());
                if (out) std::fclose(out);
                _exit(0);
            }
            ::close(fds[1]);
            pids.push_back(pid);
            results.push_back(fdopen(fds[0], "r"));
        }
        ::close(jobsFd);
        std::vector<pollfd> polled;
        for (std::FILE* r : results) polled.push_back(pollfd{r ? fileno(r) : -1, POLLIN, 0});
        std::vector<std::string> pending(results.size());
        std::size_t open = results.size();
        while (open > 0) {
            if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) break;
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (polled[i].fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP))) continue;
                char chunk[1 << 14];
                const ssize_t n = ::read(polled[i].fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    std::fclose(results[i]);
                    polled[i].fd = -1;
                    --open;
                    continue;
                }
                pending[i].append(chunk, static_cast<std::size_t>(n));
                // Whole lines are results; the rest waits for the next read.
                std::size_t end;
                while ((end = pending[i].find('\n')) != std::string::npos) {
                    const std::string line = pending[i].substr(0, end);
                    pending[i].erase(0, end + 1);
                    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
                    if (object.is_object() && object.contains("problem")) {
                        if (problem.empty()) problem = object["problem"];
                        readable = false;
                        continue;
                    }
                    take(decode(line));
                }
            }
        }
        for (const pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A worker that did not finish leaves records unmade.
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) lostWorkers += 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A list file's problem names its file; the jobs file's, the jobs file.
    if (!readable)
        console.batchProblem((problem.rfind("List file ", 0) == 0 ? problem : "Jobs file " + jobsName + ", " + problem).c_str());
    if (lostWorkers > 0)
        console.batchProblem((std::to_string(lostWorkers) + " worker(s) ended before their records were made").c_str());
    console.batchSummary(done, failed, seconds, progress);
    if (!readable) return 2;
    return failed > 0 || lostWorkers > 0 ? 1 : 0;
}
