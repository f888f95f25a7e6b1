#include "compiler/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "core/SharedInputs.h"

SourceFile::~SourceFile() {
    if (fd_ >= 0) ::close(fd_);
}

int SourceFile::openRegular(const String& path) {
    if (path.empty()) {
        errno = 0;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    // Positions are 32-bit and the scanner counts one past the last byte: a
    // file of 4 GiB - 1 bytes or more cannot be read and counts as unreadable.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) >= UINT32_MAX) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    return fd;
}

bool SourceFile::load(const String& path, Console* console, ChangeHandler onChange, bool whole) {
    size_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fileName_ = path;
    changed_ = false;
    onChange_ = std::move(onChange);
    fd_ = openRegular(path);
    if (fd_ < 0) return false;
    struct stat info {};
    fstat(fd_, &info);
    size_ = static_cast<std::uint32_t>(info.st_size);
    modified_ = info.st_mtim;
    // A small script is read whole and kept for the next documents of the
    // process that run it while it stays the same file (a batch's template,
    // an included header); a larger one is read in chunks as scanning goes.
    constexpr std::uint32_t largestShared = 1u << 20;
    console_ = console;
    const bool share = sharingInputs() && size_ <= largestShared;
    if (!whole && !share) {
        scanner_.initStream(*this, size_, console);
        return true;
    }
    static SharedInputs<const std::string> shared(64, std::size_t{16} << 20);
    std::shared_ptr<const std::string> bytes = share ? shared.find(path) : nullptr;
    if (!bytes) {
        std::string text(size_, '\0');
        if (read(text.data(), size_) != size_) text.clear();  // changed while read: reported, nothing scanned
        auto kept = std::make_shared<const std::string>(std::move(text));
        if (share && !changed_) shared.keep(path, FileIdentity::of(info), kept, size_);
        bytes = std::move(kept);
    }
    text_ = std::move(bytes);
    rewind();
    return true;
}

// The scanner asks for no byte past the size the file had when it was
// opened, so a short read means the file shrank.
std::size_t SourceFile::read(char* into, std::size_t wanted) {
    if (changed_) return 0;
    std::size_t got = 0;
    bool failed = false;
    while (got < wanted) {
        const ssize_t n = ::read(fd_, into + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    struct stat now {};
    if (!failed && fstat(fd_, &now) == 0 && static_cast<std::uint64_t>(now.st_size) == size_ &&
        now.st_mtim.tv_sec == modified_.tv_sec && now.st_mtim.tv_nsec == modified_.tv_nsec)
        return got;
    changed_ = true;
    if (onChange_) onChange_(fileName_);
    return 0;
}

void SourceFile::loadBytes(const String& name, const std::string& bytes, Console* console) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fileName_ = name;
    changed_ = false;
    size_ = static_cast<std::uint32_t>(bytes.size());
    bytes_ = bytes;
    scanner_.init(bytes.data(), size_, console);
}

std::string SourceFile::lineAt(std::uint32_t offset, int& column, int& shownColumn) const {
    // The byte at a position, -1 past either end.
    char chunk[4096];
    std::uint32_t chunkStart = 0;
    std::uint32_t chunkLength = 0;
    const auto byteAt = [&](std::uint32_t at) -> int {
        if (at >= size_) return -1;
        if (at < chunkStart || at >= chunkStart + chunkLength) {
            chunkStart = at >= sizeof chunk / 2 ? at - static_cast<std::uint32_t>(sizeof chunk / 2) : 0;
            if (fd_ < 0) {
                chunkLength = static_cast<std::uint32_t>(std::min<std::size_t>(sizeof chunk, bytes_.size() - chunkStart));
                std::memcpy(chunk, bytes_.data() + chunkStart, chunkLength);
            } else {
                const ssize_t n = pread(fd_, chunk, sizeof chunk, chunkStart);
                chunkLength = n > 0 ? static_cast<std::uint32_t>(n) : 0;
            }
            if (at >= chunkStart + chunkLength) return -1;
        }
        return static_cast<unsigned char>(chunk[at - chunkStart]);
    };
    std::uint32_t start = std::min(offset, size_);
    while (start > 0 && byteAt(start - 1) != '\n') --start;
    column = static_cast<int>(offset - start) + 1;
    // Shown from at most 2 KiB before the byte, up to 2 KiB after it.
    constexpr std::uint32_t shown = 2048;
    const std::uint32_t from = offset - start > shown ? offset - shown : start;
    std::string line;
    for (std::uint32_t at = from; at < offset + shown; ++at) {
        const int c = byteAt(at);
        if (c < 0 || c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shownColumn = static_cast<int>(offset - from) + 1;
    return line;
}
