#include "compiler/SourceFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool SourceFile::load(const String& path) {
    size_ = 0;
    data_.reset();
    fileName_ = path;
    if (path.empty()) return false;
    // Opened without blocking and read only when it is a regular file, so
    // that a FIFO or a device never hangs the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file.get());
    // Sizes are 32-bit: a larger file cannot be held and counts as unreadable.
    if (end < 0 || static_cast<unsigned long>(end) > UINT32_MAX) return false;
    std::clearerr(file.get());
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    size_ = static_cast<std::uint32_t>(end);
    auto data = std::make_unique<char[]>(size_ ? size_ : 1);
    if (std::fread(data.get(), 1, size_, file.get()) != size_) return false;
    data_ = std::move(data);
    scanner_.init(data_.get(), size_);
    return true;
}
