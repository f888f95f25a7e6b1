#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/String.h"

// Which file a path named when it was read: a file replaced, rewritten or
// touched since then has another identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& info) {
        return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The identity of the file a path names now; nullopt when there is none.
std::optional<FileIdentity> identityOf(const char* path);

// A file that documents made earlier in this process read has changed since:
// the documents that use it fail, so that no batch mixes two versions of a
// font or picture. Thrown only from the program's own code, before libharu
// is given anything of the file.
class InputChanged : public std::runtime_error {
public:
    explicit InputChanged(const String& path)
        : std::runtime_error(path.c_str()), message_(String("Input file '") + path + "' changed while it was read") {}
    const String& message() const { return message_; }

private:
    String message_;
};

// Whether the documents a process makes share what they read (each font
// file read and checked once, each picture decoded once, each small script
// read once). Off until a batch starts it; a run of one document reads its
// files as it always has. For developers: with QUORLIN_SHARING=off a batch
// reads every file for every document as separate runs do, which must give
// every byte the same (the tests compare).
void startSharingInputs();
bool sharingInputs();

// Files read for one document and kept for the next ones that name the
// same path while it names the same file. At most maxEntries values and
// about maxBytes of them are kept; the oldest go first.
template <class Value>
class SharedInputs {
public:
    SharedInputs(std::size_t maxEntries, std::size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    // The value kept for the path, or null when none is (it is then read as
    // in a run of its own). Throws InputChanged when the path now names
    // another file than the one the value was made from.
    // variant tells apart values made from one file in different ways (a
    // collection's faces).
    std::shared_ptr<Value> find(const String& path, std::uint32_t variant = 0) {
        if (!sharingInputs()) return nullptr;
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->path != path || entry->variant != variant) continue;
            const auto now = identityOf(path.c_str());
            if (!now) return nullptr;  // gone: the read fails as it would in a run of its own
            if (!(*now == entry->identity)) throw InputChanged(path);
            entries_.splice(entries_.begin(), entries_, entry);  // most recently used first
            return entries_.front().value;
        }
        return nullptr;
    }

    // Keeps a value made from the file of the given identity at the path;
    // one larger than the whole allowance is not kept.
    void keep(const String& path, const FileIdentity& identity, std::shared_ptr<Value> value, std::size_t bytes,
              std::uint32_t variant = 0) {
        if (!sharingInputs() || bytes > maxBytes_) return;
        entries_.push_front(Entry{path, variant, identity, std::move(value), bytes});
        bytes_ += bytes;
        while (entries_.size() > maxEntries_ || bytes_ > maxBytes_) {
            bytes_ -= entries_.back().bytes;
            entries_.pop_back();
        }
    }

private:
    struct Entry {
        String path;
        std::uint32_t variant = 0;
        FileIdentity identity;
        std::shared_ptr<Value> value;
        std::size_t bytes = 0;
    };
    std::list<Entry> entries_;
    std::size_t maxEntries_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
};
