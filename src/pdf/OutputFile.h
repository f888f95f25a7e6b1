#pragma once

#include <sys/types.h>

#include <string>

// The file a document is saved to, written so that it is either complete or
// untouched. libharu writes it under writePath(); commit() then checks that
// every byte reached the disk and puts it in place.
//
// A regular file, a name that does not exist yet and the target of a
// symbolic link are replaced: the new file is written beside the old one as
// an unnamed file (or, where the file system has none, under a short hidden
// name that is removed again on every way out, signals included), flushed to
// disk, given the old file's permission bits and renamed over it. Anything
// else (a FIFO, a device, /dev/stdout) is written into directly, from a copy
// kept in the temporary folder until it is known to be whole.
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
    // that is not possible (a folder that does not exist, a directory at the name).
    bool open(const std::string& name);
    // The name under which the file is to be written: a short /proc/self/fd
    // link where the system has one, so that any name length works.
    const std::string& writePath() const { return writePath_; }
    // Checks that the written file is a whole PDF and on disk, then puts it
    // in place; false (and the old file untouched) when any step fails.
    bool commit();

    // The device and inode of the file that saving to name would write
    // (through symbolic links); false when there is none yet.
    static bool existingFile(const std::string& name, dev_t& device, ino_t& inode);

private:
    bool openReplacement();
    bool openDirect();
    bool createTemporary(int directory, mode_t mode);
    bool commitReplacement();
    bool commitDirect();
    void discardTemporary();

    bool allowUnnamed_;
    bool direct_ = false;
    std::string target_;     // the file that is replaced or written into
    std::string targetName_;  // its last component, within directory_
    int directory_ = -1;      // the folder the target is in
    int temporary_ = -1;      // the file libharu writes
    std::string temporaryName_;  // its name in directory_ when it has one
    mode_t mode_ = 0;
    std::string writePath_;
};
