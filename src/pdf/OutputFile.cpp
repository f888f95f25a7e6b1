#include "pdf/OutputFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The signals that end a run from outside; a named temporary file is
// removed before any of them ends the process.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler removes: kept where a handler can read it safely.
volatile sig_atomic_t cleanupArmed = 0;
int cleanupDirectory = -1;
char cleanupName[32];
struct sigaction previousActions[sizeof endingSignals / sizeof endingSignals[0]];

void removeTemporaryAndEnd(int signal) {
    if (cleanupArmed) unlinkat(cleanupDirectory, cleanupName, 0);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void armCleanup(int directory, const std::string& name) {
    cleanupDirectory = directory;
    std::strncpy(cleanupName, name.c_str(), sizeof cleanupName - 1);
    cleanupName[sizeof cleanupName - 1] = '\0';
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i)
        sigaction(endingSignals[i], &action, &previousActions[i]);
    cleanupArmed = 1;
}

void disarmCleanup() {
    if (!cleanupArmed) return;
    cleanupArmed = 0;
    for (std::size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i)
        sigaction(endingSignals[i], &previousActions[i], nullptr);
}

// Holds the ending signals back while a few steps must not be cut apart;
// one that arrives meanwhile acts when the guard ends.
class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : endingSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous_;
};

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

bool OutputFile::open(const std::string& name) {
    // Follows symbolic links to the file they name; a link into /proc (as
    // /dev/stdout leads to /proc/self/fd/1) names an open file, written into.
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) return false;
            break;  // a new file, or the missing target of a link
        }
        if (S_ISLNK(info.st_mode)) {
            if (path.compare(0, 6, "/proc/") == 0) {
                direct_ = true;
                break;
            }
            if (hops >= 40) return false;
            char link[PATH_MAX];
            const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
            if (n <= 0) return false;
            const std::string to(link, static_cast<std::size_t>(n));
            path = to[0] == '/' ? to : folderOf(path) + "/" + to;
            continue;
        }
        if (S_ISDIR(info.st_mode)) return false;
        direct_ = !S_ISREG(info.st_mode);
        break;
    }
    target_ = path;
    return direct_ ? openDirect() : openReplacement();
}

bool OutputFile::openReplacement() {
    const std::string folder = folderOf(target_);
    targetName_ = lastComponent(target_);
    if (targetName_.empty()) return false;
    directory_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) directory_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) return false;
    // A replaced file keeps its permission bits; a new one gets the usual ones.
    struct stat old {};
    mode_ = fstatat(directory_, targetName_.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777
                                                                                          : 0666 & ~currentUmask();
    if (!createTemporary(directory_, 0600)) return false;
    if (writePath_.empty()) writePath_ = folder + "/" + temporaryName_;
    return true;
}

bool OutputFile::openDirect() {
    // The copy is kept in the temporary folder, unnamed.
    const char* folder = std::getenv("TMPDIR");
    if (!folder || folder[0] != '/') folder = "/tmp";
    const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    directory_ = directory;
    if (!createTemporary(directory_, 0600)) return false;
    if (!temporaryName_.empty() && !writePath_.empty()) {
        // Written through /proc, the copy needs no name at all.
        unlinkat(directory_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
        disarmCleanup();
    }
    if (writePath_.empty()) writePath_ = std::string(folder) + "/" + temporaryName_;
    return true;
}

// Creates the file libharu writes, unnamed where the folder's file system
// allows it (nothing can be left behind then, whatever ends the run).
// writePath_ is set when the file can be reached through /proc.
bool OutputFile::createTemporary(int directory, mode_t mode) {
    const bool viaProc = haveProcFd();
    if (allowUnnamed_ && viaProc) temporary_ = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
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
    if (temporary_ < 0) return false;
    if (viaProc) writePath_ = procPath(temporary_);
    return true;
}

bool OutputFile::commit() {
    const bool done = direct_ ? commitDirect() : commitReplacement();
    discardTemporary();
    return done;
}

bool OutputFile::commitReplacement() {
    if (!isWholePdf(temporary_) || fsync(temporary_) != 0 || fchmod(temporary_, mode_) != 0) return false;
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
    fsync(directory_);  // the new name on disk too, where the folder can be synced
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
    int out;
    do out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    while (out < 0 && errno == EINTR);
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
    if (out >= 0 && ::close(out) != 0) written = false;
    sigaction(SIGPIPE, &previous, nullptr);
    return written;
}
