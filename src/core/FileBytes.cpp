/*
 * Opens files for reading and returns their bytes whole, or nothing when a read fails, the file is
 * not regular or it exceeds the caller's limit. It also holds the process-wide switch for sharing
 * inputs, which stays off until startSharingInputs runs.
 */
#include "core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/ResourceError.h"
#include "core/SharedInputs.h"

int openInput(const char* path) {
    int fd;
    do fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throwIfExhausted(errno, path);
    return fd;
}

std::optional<FileIdentity> identityOf(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return std::nullopt;
    return FileIdentity::of(info);
}

namespace {
bool sharing = false;
}

void startSharingInputs() {
    const char* setting = std::getenv("QUORLIN_SHARING");
    // Unset, or any value but exactly "off", turns sharing on.
    sharing = !(setting && std::strcmp(setting, "off") == 0);
}

bool sharingInputs() { return sharing; }

std::optional<std::string> readFileBytes(const char* path, std::size_t maxBytes, FileIdentity* identity) {
    const int fd = openInput(path);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string bytes;
    bool complete = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    try {
        if (complete && static_cast<unsigned long long>(info.st_size) <= maxBytes)
            bytes.reserve(static_cast<std::size_t>(info.st_size));
        char chunk[65536];
        while (complete) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) complete = false;
            if (n <= 0) break;
            // The limit is tested on the bytes actually read, since a file can grow after fstat
            // gave its size.
            if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) complete = false;
            else bytes.append(chunk, static_cast<std::size_t>(n));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (!complete) return std::nullopt;
    // Taken from the open descriptor before reading, so it describes the file that was read even
    // if the path now names another.
    if (identity) *identity = FileIdentity::of(info);
    return bytes;
}
