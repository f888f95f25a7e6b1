#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The file a document is saved to, written so that it is either complete or
// untouched. write() has libharu write it; commit() then checks that every
// byte reached the disk and puts it in place.
//
// The name is followed as the kernel follows it for the running user: a
// symbolic link or FIFO that someone else planted in a sticky world-writable
// folder (owned by neither the user nor the folder's owner) is refused, and
// a link is never resolved by hand and written through; the file the kernel
// reaches is the file replaced.
//
// A regular file, a name that does not exist yet and the target of a
// symbolic link are replaced: the new file is written beside the old one as
// an unnamed file (or, where the system has none or no /proc, under a short
// hidden name that is removed again on every way out, signals included),
// flushed to disk, given the old file's owner, group and mode, and renamed
// over it. Anything else (a FIFO, a device) is written into directly, from a
// copy kept aside until it is known to be whole. A name that leads to the
// process's standard output or error is written through that descriptor,
// so that its offset and append mode hold.
class OutputFile {
public:
    // With allowUnnamed false, the temporary file always has a name (the
    // way taken where the file system has no unnamed files).
    explicit OutputFile(bool allowUnnamed = true) : allowUnnamed_(allowUnnamed) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes whatever commit did not put in place.
    ~OutputFile();

    // Finds where the name leads and creates the file to write; false when
    // that is not possible (a folder that does not exist, a directory at the
    // name, a link or FIFO the kernel's rules refuse).
    bool open(const std::string& name);
    // Has save write the file under a name it can open: a short /proc/self/fd
    // link where there is /proc, else the temporary name in its folder made
    // the working directory for the call (so that any path length works).
    bool write(const std::function<bool(const char* path)>& save);
    // Checks that the written file is a whole PDF and on disk, then puts it
    // in place; false (and the old file untouched) when any step fails.
    bool commit();

    // Grouped commits, for a batch: while a group is open, commit() of a
    // file that replaces or makes a regular file checks that it is whole and
    // keeps it, not yet flushed and not in place. flushGroup() flushes all
    // the kept files and then puts each in place (each folder synced once),
    // in the order they were kept; its result tells, for
    // each, whether that succeeded. No output is in place before its bytes
    // are on disk, and an unnamed file that is never put in place leaves
    // nothing behind.
    static void openGroup();
    static std::size_t keptInGroup();
    static std::vector<bool> flushGroup();

    // The device and inode of the file that saving to name would write
    // (through symbolic links); false when there is none yet.
    static bool existingFile(const std::string& name, dev_t& device, ino_t& inode);
    // 1 or 2 when saving to name would write the process's standard output
    // or error (the same file, pipe or device: /dev/stdout, or the file it
    // was redirected to), else -1.
    static int standardStream(const std::string& name);

private:
    bool openReplacement(const std::string& folder, const std::string& last, const struct stat* existing);
    bool openDirect(int stream);
    bool createTemporary(int directory, mode_t mode);
    bool commitReplacement(bool flush);
    void takeFrom(OutputFile& other);
    bool commitDirect();
    void discardTemporary();

    bool allowUnnamed_;
    bool direct_ = false;
    std::string name_;         // the name given, opened again to write a FIFO or device
    int stream_ = -1;          // standard output or error, when that is the output
    dev_t device_ = 0;         // what a FIFO or device must still be when it is written
    ino_t inode_ = 0;
    std::string targetName_;   // the replaced file's last component, within directory_
    int directory_ = -1;       // the folder of the temporary file
    int temporary_ = -1;       // the file libharu writes
    std::string temporaryName_;  // its name in directory_ when it has one
    mode_t mode_ = 0;
    uid_t owner_ = static_cast<uid_t>(-1);  // kept on a replaced file
    gid_t group_ = static_cast<gid_t>(-1);
};
