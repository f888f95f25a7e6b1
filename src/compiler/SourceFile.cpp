#include "compiler/SourceFile.h"

#include <cstdio>
#include <sys/stat.h>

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
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return false;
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
