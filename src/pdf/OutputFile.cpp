#include "pdf/OutputFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/SignalsHeldBack.h"

namespace {

// The signals that end a run from outside (all whose default action ends
// the process, but SIGKILL and SIGSTOP, which cannot be caught, and SIGXFSZ,
// which the program ignores so that a write beyond a size limit fails).
// A named temporary file is removed before any of them ends the process.
// The real-time signals are numbered at run time.
constexpr int fixedEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                      SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                                      SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS};
constexpr int maxSignal = 65;

template <typename Each>
void forEachEndingSignal(Each&& each) {
    for (const int s : fixedEndingSignals) each(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX && s < maxSignal; ++s) each(s);
}

// What the signal handler removes: kept where a handler can read it safely.
volatile sig_atomic_t cleanupArmed = 0;
int cleanupDirectory = -1;
char cleanupName[32];

void removeTemporaryAndEnd(int signal) {
    if (cleanupArmed) unlinkat(cleanupDirectory, cleanupName, 0);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// The handler is installed once, at the first named temporary file, and
// stays: between saves it only ends the process, as the signal's default
// action would (so a batch of thousands of saves sets it up once).
// Signals the process already ignores or handles (a run under nohup, a
// sanitizer's handlers) are left as they are.
void armCleanup(int directory, const std::string& name) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        forEachEndingSignal([&](int s) {
            struct sigaction previous {};
            if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL &&
                !(previous.sa_flags & SA_SIGINFO))
                sigaction(s, &action, nullptr);
        });
    }
    cleanupDirectory = directory;
    std::strncpy(cleanupName, name.c_str(), sizeof cleanupName - 1);
    cleanupName[sizeof cleanupName - 1] = '\0';
    cleanupArmed = 1;
}

void disarmCleanup() { cleanupArmed = 0; }

// A short hidden name that is new in its folder, for the named way.
std::string temporaryName() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(getpid()) * 7919u + ++counter;
        for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i % 4 * 8));
    }
    std::string name = ".quorlin-";
    for (const unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    return name;
}

bool haveProcFd() { return access("/proc/self/fd", X_OK) == 0; }

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readAt(int fd, char* into, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t n = pread(fd, into, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool writeAll(int fd, const char* from, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, from, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// A PDF as libharu writes it ends with "startxref", the offset of its
// cross-reference table and "%%EOF". A file whose last write was lost
// (libharu does not check the one it makes when it closes the file) lacks
// that ending, or its offset does not lead to the table.
bool isWholePdf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < 32) return false;
    char tail[64];
    const std::size_t tailLength = info.st_size < 64 ? static_cast<std::size_t>(info.st_size) : sizeof tail;
    if (!readAt(fd, tail, tailLength, info.st_size - static_cast<off_t>(tailLength))) return false;
    const std::string end(tail, tailLength);
    constexpr const char* eof = "\n%%EOF\n";
    if (end.size() < 7 || end.compare(end.size() - 7, 7, eof) != 0) return false;
    const std::size_t keyword = end.rfind("startxref\n");
    if (keyword == std::string::npos) return false;
    const std::string digits = end.substr(keyword + 10, end.size() - 7 - keyword - 10);
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long offset = std::atoll(digits.c_str());
    char table[5];
    return offset + 5 <= info.st_size && readAt(fd, table, sizeof table, offset) &&
           std::memcmp(table, "xref\n", sizeof table) == 0;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The kernel's rule for sticky world-writable folders (/tmp): a symbolic
// link is followed, and a FIFO opened for writing, only when it belongs to
// the running user or to the folder's owner. The program applies the rule
// itself, so that it holds whatever the system's settings: a link or FIFO
// that another user planted cannot send a run's output elsewhere.
bool plantedByAnother(const struct stat& entry, const std::string& folder) {
    struct stat parent {};
    if (stat(folder.c_str(), &parent) != 0) return true;
    const bool shared = (parent.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return shared && entry.st_uid != geteuid() && entry.st_uid != parent.st_uid;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where a name leads, found by reading its links only to check each against
// the rule above and to learn the folder the last one points into; the
// kernel then resolves the name itself and must reach the same file.
// A link into /proc (as /dev/stdout leads to /proc/self/fd/1) names an open
// file: it is left to the kernel, and what it reaches is written into.
struct Destination {
    std::string folder;
    std::string last;
    bool throughProc = false;
};

bool walkLinks(const std::string& name, Destination& found) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) return false;
            break;  // a new file, or the missing target of a link
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (hops >= 40 || plantedByAnother(info, folderOf(path))) return false;
        if (path.compare(0, 6, "/proc/") == 0) {
            found.throughProc = true;
            break;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    found.folder = folderOf(path);
    found.last = lastComponent(path);
    return !found.last.empty();
}

// The folder a copy for a FIFO or device is kept in: TMPDIR, else /tmp;
// -1 when neither opens (a copy in memory is made then).
int copyFolder() {
    const char* fromEnvironment = std::getenv("TMPDIR");
    for (const char* folder : {fromEnvironment, "/tmp"}) {
        if (!folder || folder[0] != '/') continue;
        const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory >= 0) return directory;
    }
    return -1;
}

// Makes a folder the working directory while it lives, and the old one again after.
class WorkingDirectory {
public:
    explicit WorkingDirectory(int directory) : previous_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        entered_ = previous_ >= 0 && fchdir(directory) == 0;
    }
    ~WorkingDirectory() {
        if (entered_ && fchdir(previous_) != 0) std::abort();  // relative names would lead elsewhere
        if (previous_ >= 0) ::close(previous_);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    bool entered() const { return entered_; }

private:
    int previous_;
    bool entered_ = false;
};

}  // namespace

OutputFile::~OutputFile() {
    discardTemporary();
    if (directory_ >= 0) ::close(directory_);
}

void OutputFile::discardTemporary() {
    if (!temporaryName_.empty()) {
        unlinkat(directory_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
    disarmCleanup();
    if (temporary_ >= 0) ::close(temporary_);
    temporary_ = -1;
}

bool OutputFile::existingFile(const std::string& name, dev_t& device, ino_t& inode) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

int OutputFile::standardStream(const std::string& name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) return -1;
    for (const int stream : {1, 2}) {
        struct stat open {};
        if (fstat(stream, &open) == 0 && sameFile(info, open)) return stream;
    }
    return -1;
}

bool OutputFile::open(const std::string& name) {
    name_ = name;
    if (name == "-") return openDirect(1);  // standard output
    Destination destination;
    if (!walkLinks(name, destination)) return false;
    // The kernel resolves the name as it would for any program of the user.
    const int reached = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (reached < 0) {
        if (errno != ENOENT || destination.throughProc) return false;
        return openReplacement(destination.folder, destination.last, nullptr);
    }
    struct stat info {};
    const bool known = fstat(reached, &info) == 0;
    ::close(reached);
    if (!known || S_ISDIR(info.st_mode)) return false;
    if (const int stream = standardStream(name); stream >= 0) return openDirect(stream);
    if (destination.throughProc || !S_ISREG(info.st_mode)) {
        if (S_ISFIFO(info.st_mode) && !destination.throughProc) {
            struct stat entry {};
            if (lstat((destination.folder + "/" + destination.last).c_str(), &entry) != 0 || !sameFile(entry, info) ||
                plantedByAnother(entry, destination.folder))
                return false;
        }
        device_ = info.st_dev;
        inode_ = info.st_ino;
        return openDirect(-1);
    }
    return openReplacement(destination.folder, destination.last, &info);
}

bool OutputFile::openReplacement(const std::string& folder, const std::string& last, const struct stat* existing) {
    targetName_ = last;
    directory_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) directory_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) return false;
    // What the walk found must be what the kernel reached: the same file, or
    // nothing at all for a new one.
    struct stat found {};
    const bool there = fstatat(directory_, targetName_.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    if (existing ? !there || !sameFile(found, *existing) : there || errno != ENOENT) return false;
    // A replaced file keeps its owner, group and mode; a new one gets the usual ones.
    if (existing) {
        mode_ = existing->st_mode & 07777;
        owner_ = existing->st_uid;
        group_ = existing->st_gid;
    } else {
        mode_ = 0666 & ~currentUmask();
    }
    return createTemporary(directory_, 0600);
}

bool OutputFile::openDirect(int stream) {
    direct_ = true;
    stream_ = stream;
    directory_ = copyFolder();
    if (directory_ >= 0 && createTemporary(directory_, 0600)) {
        if (!temporaryName_.empty() && haveProcFd()) {
            // Written through /proc, the copy needs no name at all.
            unlinkat(directory_, temporaryName_.c_str(), 0);
            temporaryName_.clear();
            disarmCleanup();
        }
        return true;
    }
    discardTemporary();
    // No folder for the copy: it is kept in memory, reached through /proc.
    if (!haveProcFd()) return false;
    temporary_ = memfd_create("quorlin", MFD_CLOEXEC);
    return temporary_ >= 0;
}

// Creates the file libharu writes, unnamed where the folder's file system
// allows it (nothing can be left behind then, whatever ends the run).
bool OutputFile::createTemporary(int directory, mode_t mode) {
    if (allowUnnamed_ && haveProcFd()) temporary_ = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    for (int attempt = 0; temporary_ < 0 && attempt < 100; ++attempt) {
        const std::string name = temporaryName();
        armCleanup(directory, name);
        temporary_ = openat(directory, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        if (temporary_ >= 0) {
            temporaryName_ = name;
            break;
        }
        disarmCleanup();
        if (errno != EEXIST) return false;
    }
    return temporary_ >= 0;
}

bool OutputFile::write(const std::function<bool(const char* path)>& save) {
    if (temporary_ < 0) return false;
    if (haveProcFd()) return save(procPath(temporary_).c_str());
    const WorkingDirectory inFolder(directory_);
    return inFolder.entered() && save(temporaryName_.c_str());
}

namespace {

bool groupOpen = false;
std::vector<std::unique_ptr<OutputFile>> keptFiles;

}  // namespace

void OutputFile::openGroup() { groupOpen = true; }

std::size_t OutputFile::keptInGroup() { return keptFiles.size(); }

void OutputFile::takeFrom(OutputFile& other) {
    std::swap(direct_, other.direct_);
    std::swap(name_, other.name_);
    std::swap(stream_, other.stream_);
    std::swap(device_, other.device_);
    std::swap(inode_, other.inode_);
    std::swap(targetName_, other.targetName_);
    std::swap(directory_, other.directory_);
    std::swap(temporary_, other.temporary_);
    std::swap(temporaryName_, other.temporaryName_);
    std::swap(mode_, other.mode_);
    std::swap(owner_, other.owner_);
    std::swap(group_, other.group_);
}

std::vector<bool> OutputFile::flushGroup() {
    std::vector<std::unique_ptr<OutputFile>> files;
    files.swap(keptFiles);
    std::vector<bool> done(files.size(), true);
    // Every file flushed first, then each put in place.
    for (std::size_t i = 0; i < files.size(); ++i) {
        // fsync of each file measured as fast as one syncfs for the group
        // here, and flushes nothing that other programs wrote.
        done[i] = fsync(files[i]->temporary_) == 0;
    }
    std::vector<std::pair<dev_t, ino_t>> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (done[i]) done[i] = files[i]->commitReplacement(false);
        files[i]->discardTemporary();
        struct stat folder {};
        if (done[i] && fstat(files[i]->directory_, &folder) == 0 &&
            std::find(folders.begin(), folders.end(), std::make_pair(folder.st_dev, folder.st_ino)) == folders.end()) {
            folders.emplace_back(folder.st_dev, folder.st_ino);
            fsync(files[i]->directory_);  // the new names on disk too
        }
    }
    return done;
}

bool OutputFile::commit() {
    // In a group, an unnamed replacement is kept for the group's flush.
    if (groupOpen && !direct_ && temporary_ >= 0 && temporaryName_.empty()) {
        if (!isWholePdf(temporary_)) {
            discardTemporary();
            return false;
        }
        auto kept = std::make_unique<OutputFile>(allowUnnamed_);
        kept->takeFrom(*this);
        keptFiles.push_back(std::move(kept));
        return true;
    }
    const bool done = temporary_ >= 0 && (direct_ ? commitDirect() : commitReplacement(true));
    discardTemporary();
    return done;
}

bool OutputFile::commitReplacement(bool flush) {
    if (!isWholePdf(temporary_) || (flush && fsync(temporary_) != 0)) return false;
    // The owner first: changing it clears the set-user and set-group bits.
    // Only root may give a file away (and some file systems keep no owners):
    // where it cannot be kept, the new file is the user's own, as it would be
    // had the user written it.
    if (owner_ != static_cast<uid_t>(-1) && fchown(temporary_, owner_, group_) != 0)
        (void)!fchown(temporary_, static_cast<uid_t>(-1), group_);
    if (fchmod(temporary_, mode_) != 0) return false;
    const SignalsHeldBack heldBack;
    if (temporaryName_.empty()) {
        // An unnamed file gets a name only for the moment of the rename.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = temporaryName();
            armCleanup(directory_, name);
            if (linkat(AT_FDCWD, procPath(temporary_).c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryName_ = name;
                break;
            }
            disarmCleanup();
            if (errno != EEXIST) return false;
        }
        if (temporaryName_.empty()) return false;
    }
    const int file = temporary_;
    temporary_ = -1;
    if (::close(file) != 0) return false;
    if (renameat(directory_, temporaryName_.c_str(), directory_, targetName_.c_str()) != 0) return false;
    temporaryName_.clear();
    if (flush) fsync(directory_);  // the new name on disk too, where the folder can be synced
    return true;
}

bool OutputFile::commitDirect() {
    if (!isWholePdf(temporary_)) return false;
    // A reader that went away must fail the save, not end the process.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    int out = stream_;
    if (out < 0) {
        // Opened as a shell's "> name" opens it, so that the kernel's own
        // rules for FIFOs in shared folders apply as well; it must still be
        // the FIFO or device that was checked.
        do out = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        while (out < 0 && errno == EINTR);
        struct stat opened {};
        if (out >= 0 && (fstat(out, &opened) != 0 || opened.st_dev != device_ || opened.st_ino != inode_)) {
            ::close(out);
            out = -1;
        }
    }
    bool written = out >= 0;
    char buffer[1 << 16];
    for (off_t at = 0; written;) {
        const ssize_t n = pread(temporary_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) written = false;
        if (n <= 0) break;
        written = writeAll(out, buffer, static_cast<std::size_t>(n));
        at += n;
    }
    struct stat info {};
    if (written && fstat(out, &info) == 0 && S_ISREG(info.st_mode)) written = fsync(out) == 0;
    if (out >= 0 && out != stream_ && ::close(out) != 0) written = false;
    sigaction(SIGPIPE, &previous, nullptr);
    return written;
}
