#include "compiler/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceFile::~SourceFile() {
    if (file_) std::fclose(file_);
}

int SourceFile::openRegular(const String& path) {
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    // Positions are 32-bit and the scanner counts one past the last byte: a
    // file of 4 GiB - 1 bytes or more cannot be read and counts as unreadable.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) >= UINT32_MAX) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SourceFile::load(const String& path, Console* console) {
    size_ = 0;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    fileName_ = path;
    const int fd = openRegular(path);
    if (fd < 0) return false;
    struct stat info {};
    fstat(fd, &info);
    file_ = fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        return false;
    }
    // The scanner reads whole chunks into its own window: the file needs no
    // buffer of its own (a chunk is then one read).
    std::setvbuf(file_, nullptr, _IONBF, 0);
    size_ = static_cast<std::uint32_t>(info.st_size);
    scanner_.initStream(file_, size_, console);
    return true;
}
