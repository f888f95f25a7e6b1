/*
 * Turns the program's arguments into a CommandLine in two passes. CLI11 first sorts the raw
 * values, some straight into Options and others into locals; then a run of checks converts the
 * locals, tests them against each other and moves them over. The first check that fails ends the
 * work with UsageError and its message, so the order of the checks decides which problem is told.
 * It also carries data: the PDF/A level is in place before attachments and XMP are judged, and the
 * batch is settled before a lack of file names can count as Usage.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include "core/FileBytes.h"
#include "script/Token.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// "now" (SOURCE_DATE_EPOCH when the environment sets it, so that a
// reproducible build gives the same bytes) or "@SECONDS".
std::optional<std::int64_t> creationDate(const std::string& text) {
    // Takes plain decimal digits only: null, empty text, a sign or a space gives no value.
    const auto seconds = [](const char* digits) -> std::optional<std::int64_t> {
        if (!digits || !*digits) return std::nullopt;
        std::int64_t value = 0;
        for (const char* p = digits; *p; ++p) {
            // Tested before the multiplication, so the value cannot overflow. 25340230079 may
            // still take one more digit and reaches at most 253402300799; for 253402300800 the
            // first eleven digits make 25340230080, and the twelfth is refused.
            if (*p < '0' || *p > '9' || value > 253402300799 / 10) return std::nullopt;  // up to year 9999
            value = value * 10 + (*p - '0');
        }
        return value <= 253402300799 ? std::optional<std::int64_t>(value) : std::nullopt;
    };
    if (text == "now") {
        // An empty variable counts as unset. One that is set but malformed gives no date instead
        // of falling back to the clock, so that parseCommandLine can report it.
        if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) return seconds(epoch);
        return static_cast<std::int64_t>(std::time(nullptr));
    }
    // A lone "@" has no digits and is refused by the size test.
    if (text.size() > 1 && text[0] == '@') return seconds(text.c_str() + 1);
    return std::nullopt;
}

// A name a script can write as a variable: a word that is no keyword.
bool isIdentifier(const std::string& name) {
    // The cast matters where char is signed: a byte above 0x7F would reach isalpha as a negative
    // number, which is undefined.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return keywordKind(name.data(), static_cast<std::uint32_t>(name.size())) == TokenKind::Identifier;
}

}  // namespace

// The lines join into a single string literal, so the pointer stays valid for the whole run and is
// not to be freed. The text is kept by hand: an option registered in parseCommandLine needs its
// line here too.
const char* optionSummary() {
    return "Options (before the file names; -- ends them, - is standard input or output):\n"
           "  -D, --define NAME=VALUE  the variable NAME holds VALUE from the first line (repeatable)\n"
           "  --data FILE.json         one variable for each name of a JSON object\n"
           "  --list NAME=FILE[:KEY]   a list for EACH from a .csv, .jsonl or .json file (KEY: joined in a batch)\n"
           "  --exit-status            exit with 0 (success), 1 (failed) or 2 (usage, input or output)\n"
           "  --diagnostics=FORMAT     errors and warnings as human or json lines on standard error\n"
           "  --strict                 the first warning fails the run\n"
           "  -q, --quiet              no banner, page counter or total time\n"
           "  --title TEXT             the document's title\n"
           "  --author TEXT            the document's author\n"
           "  --subject TEXT           the document's subject\n"
           "  --keywords TEXT          the document's keywords\n"
           "  --creator TEXT           the program that made the document's content\n"
           "  --creation-date WHEN     now (SOURCE_DATE_EPOCH if set) or @SECONDS since 1970\n"
           "  --pdfa=LEVEL             a PDF/A document: 2b, 2u, 3b or 3u\n"
           "  --attach FILE            with --pdfa=3b or 3u, a file attached to the document (repeatable)\n"
           "  --attach-relationship R  Data (default), Source, Alternative, Supplement or Unspecified\n"
           "  --attach-mime TYPE       the attachments' MIME type instead of the one their names give\n"
           "  --xmp-extra FILE         rdf:Description elements added to the document's XMP metadata\n"
           "  --batch JOBS [TEMPLATE]  one document per record of a .csv or .jsonl file (- for standard input)\n"
           "  -j, --jobs N             in a batch, N worker processes (0: one per core)\n"
           "  --shard K/N              in a batch, only the records whose index is K modulo N\n"
           "  --version, --help        answer and end\n";
}

// Each return hands back the whole CommandLine, even after an error: main still reads the exit
// status flag, quiet and the positional arguments from it to report the problem.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    Options& options = line.options;
    // CLI11 reads the options; the first positional argument ends them
    // (prefix_command), and everything from there is the file names.
    CLI::App app;
    // Removes CLI11's own help option. That one would throw a ParseError, which the catch below
    // would turn into a usage error; here --help is an ordinary flag.
    app.set_help_flag();
    app.prefix_command();
    bool version = false;
    bool help = false;
    std::vector<std::string> defines;
    std::string diagnostics;
    // Optionals keep an option that was not given apart from one that was, which the checks after
    // the parse depend on.
    std::optional<std::string> title, author, subject, keywords, creator, date;
    app.add_flag("--version", version);
    app.add_flag("--help", help);
    // An option bound to a vector would otherwise go on taking arguments: in "-D a=1 in out" the
    // two file names would become defines. Each -D takes one value and is repeated for more.
    app.add_option("-D,--define", defines)->allow_extra_args(false);
    app.add_option("--data", options.dataFile);
    std::vector<std::string> lists;
    app.add_option("--list", lists)->allow_extra_args(false);
    app.add_flag("--exit-status", options.exitStatus);
    app.add_option("--diagnostics", diagnostics);
    app.add_flag("--strict", options.strict);
    app.add_flag("-q,--quiet", options.quiet);
    app.add_option("--title", title);
    app.add_option("--author", author);
    app.add_option("--subject", subject);
    app.add_option("--keywords", keywords);
    app.add_option("--creator", creator);
    app.add_option("--creation-date", date);
    std::optional<std::string> pdfa, relationship, mime, xmpExtra;
    std::vector<std::string> attachments;
    app.add_option("--pdfa", pdfa);
    app.add_option("--attach", attachments)->allow_extra_args(false);
    app.add_option("--attach-relationship", relationship);
    app.add_option("--attach-mime", mime);
    app.add_option("--xmp-extra", xmpExtra);
    std::optional<std::string> batch, shard;
    std::optional<int> workers;
    app.add_option("--batch", batch);
    app.add_option("-j,--jobs", workers);
    app.add_option("--shard", shard);

    // Captures line by reference and returns a copy, so the options filled in so far travel with
    // the problem.
    const auto usageError = [&](std::string problem) {
        line.action = CommandLine::Action::UsageError;
        line.problem = std::move(problem);
        return line;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Whether an exit status was asked for is read from the arguments
        // themselves: the option may come after the malformed one.
        for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i)
            if (std::string(argv[i]) == "--exit-status") options.exitStatus = true;
        return usageError(error.what());
    }
    std::vector<std::string> rest = app.remaining();
    // With prefix_command an unknown option is not thrown but comes first in the rest, so it is
    // caught here. A "-" alone has size 1 and passes as a file name, and after "--" a name may
    // begin with a dash.
    if (!rest.empty() && rest[0] == "--") {
        rest.erase(rest.begin());
    } else if (!rest.empty() && rest[0].size() > 1 && rest[0][0] == '-') {
        return usageError("unknown option " + rest[0]);
    }
    options.positional = std::move(rest);

    // Answered before the values are checked, so --help works next to a malformed -D. Help wins
    // when both flags are given.
    if (help) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (version) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    for (const std::string& define : defines) {
        const std::size_t equals = define.find('=');
        // Split at the first '=': "a=b=c" defines a as "b=c", and "a=" gives it an empty value.
        // Without '=' the name is the whole text, which the next test refuses.
        const std::string name = define.substr(0, equals);
        if (equals == std::string::npos || !isIdentifier(name))
            return usageError("-D " + define + ": expected NAME=VALUE with a name as the script writes one");
        options.defines.emplace_back(name, define.substr(equals + 1));
    }
    // The count catches an empty value, as in "--diagnostics=", which must be refused; an option
    // not given leaves the Console format.
    if (!diagnostics.empty() || app.count("--diagnostics")) {
        if (diagnostics == "human") options.diagnostics = DiagnosticFormat::Human;
        else if (diagnostics == "json") options.diagnostics = DiagnosticFormat::Json;
        else return usageError("--diagnostics=" + diagnostics + ": expected human or json");
    }
    if (date) {
        options.info.creationDate = creationDate(*date);
        const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
        // The clock gives a value, so "now" can fail only through the environment variable. It is
        // read again here to name the culprit in the message.
        if (!options.info.creationDate && *date == "now" && epoch && *epoch)
            return usageError(std::string("--creation-date now: SOURCE_DATE_EPOCH=") + epoch +
                              " is not a number of seconds since 1970");
        if (!options.info.creationDate) return usageError("--creation-date " + *date + ": expected now or @SECONDS");
    }
    // An empty dataFile means that no data file was asked for, so an empty name would otherwise be
    // ignored silently.
    if (app.count("--data") && options.dataFile.empty()) return usageError("--data: expected a file name");
    for (const std::string& list : lists) {
        const std::size_t equals = list.find('=');
        Options::ListFile given;
        given.name = list.substr(0, equals);
        if (equals != std::string::npos) given.file = list.substr(equals + 1);
        // A KEY after the last ':' of a name that ends like a list file.
        if (const std::size_t colon = given.file.rfind(':'); colon != std::string::npos) {
            const std::string key = given.file.substr(colon + 1);
            const std::string file = given.file.substr(0, colon);
            const auto endsWith = [&](const char* end) {
                const std::size_t n = std::strlen(end);
                return file.size() >= n && file.compare(file.size() - n, n, end) == 0;
            };
            // "rows=items.csv:id" gives the file items.csv and the key id. In "rows=a:b.csv" the
            // part after the colon is no identifier, so the colon stays in the file name. The
            // endings are compared with case.
            if (isIdentifier(key) && (endsWith(".csv") || endsWith(".jsonl") || endsWith(".json"))) {
                given.key = key;
                given.file = file;
            }
        }
        if (equals == std::string::npos || !isIdentifier(given.name) || given.file.empty())
            return usageError("--list " + list + ": expected NAME=FILE[:KEY] with a name as the script writes one");
        // runDocument passes over lists that have a key, so outside a batch such a list would be
        // missing without a word.
        if (!given.key.empty() && !batch)
            return usageError("--list " + list + ": a KEY joins the list to the records of a batch, which needs --batch");
        options.lists.push_back(std::move(given));
    }
    // Fills in the archive level, which must happen before the part() and on() tests below.
    if (pdfa && !archiveLevel(*pdfa, options.archive.level))
        return usageError("--pdfa=" + *pdfa + ": expected 2b, 2u, 3b or 3u");
    if (!attachments.empty() && options.archive.part() != 3)
        return usageError("--attach: files are attached only to PDF/A-3 documents (--pdfa=3b or --pdfa=3u)");
    if ((relationship || mime) && attachments.empty())
        return usageError(std::string(relationship ? "--attach-relationship" : "--attach-mime") + " needs --attach");
    if (relationship && !knownRelationship(*relationship))
        return usageError("--attach-relationship " + *relationship +
                          ": expected Data, Source, Alternative, Supplement or Unspecified");
    for (const std::string& path : attachments) {
        if (path.empty()) return usageError("--attach: expected a file name");
        ArchiveSettings::Attachment attachment;
        attachment.path = path;
        // One relationship and one MIME type serve all the attachments; only the type derived from
        // the name differs from file to file.
        attachment.relationship = relationship.value_or("Data");
        attachment.mime = mime.value_or(mimeTypeOf(path));
        options.archive.attachments.push_back(std::move(attachment));
    }
    if (xmpExtra) {
        if (!options.archive.on()) return usageError("--xmp-extra needs --pdfa");
        const std::optional<std::string> extra = readFileBytes(xmpExtra->c_str(), 1u << 20);
        if (!extra) return usageError("--xmp-extra " + *xmpExtra + ": the file cannot be read, or is larger than 1 MiB");
        // A search of the text, not an XML parse: the wrapper names refuse the file wherever they
        // stand in it. An empty file fails too, for want of an rdf:Description.
        if (extra->find("<?xpacket") != std::string::npos || extra->find("x:xmpmeta") != std::string::npos ||
            extra->find("rdf:RDF") != std::string::npos || extra->find("<rdf:Description") == std::string::npos)
            return usageError("--xmp-extra " + *xmpExtra +
                              ": expected rdf:Description elements only (no packet, x:xmpmeta or rdf:RDF around them)");
        options.archive.xmpExtra = *extra;
        // back() needs a text that is not empty, which the search for "<rdf:Description" has
        // ensured.
        if (options.archive.xmpExtra.back() != '\n') options.archive.xmpExtra += '\n';
    }
    options.info.title = title;
    options.info.author = author;
    options.info.subject = subject;
    options.info.keywords = keywords;
    options.info.creator = creator;
    if (batch) {
        if (batch->empty()) return usageError("--batch: expected a jobs file (.csv or .jsonl) or -");
        if (options.positional.size() > 1)
            return usageError("--batch takes at most one file name after the options: the template");
        options.batch = batch;
        // Leaving Run here also exempts a batch from the two file names the last check demands.
        line.action = CommandLine::Action::Batch;
    } else if (workers || shard) {
        return usageError(std::string(workers ? "-j" : "--shard") + " needs --batch");
    }
    if (workers) {
        if (*workers < 0 || *workers > 1024) return usageError("-j " + std::to_string(*workers) + ": expected 0 to 1024");
        options.workers = *workers;
    }
    if (shard) {
        const std::size_t slash = shard->find('/');
        const auto number = [](const std::string& text, int& out) {
            // Nine digits at most keep stoi in range: 999999999 is below the int limit of
            // 2147483647.
            if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
            out = std::stoi(text);
            return true;
        };
        // The missing slash is tested first, as the substr calls rely on its position. "1/4" takes
        // the records 1, 5, 9 and so on; "4/4" and "0/0" are refused.
        if (slash == std::string::npos || !number(shard->substr(0, slash), options.shard) ||
            !number(shard->substr(slash + 1), options.shards) || options.shards < 1 || options.shard >= options.shards)
            return usageError("--shard " + *shard + ": expected K/N with 0 <= K < N");
    }
    // main takes the first two positional arguments of a Run without counting them, and relies on
    // this check.
    if (line.action == CommandLine::Action::Run && options.positional.size() < 2) line.action = CommandLine::Action::Usage;
    return line;
}
