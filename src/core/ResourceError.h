#pragma once

#include <cerrno>
#include <new>
#include <stdexcept>

#include "core/String.h"

// A resource the whole run needs is exhausted: no file descriptor left to
// open a script, font or picture. Unlike a file that is missing or damaged
// (a skipped picture, an unreadable include), this ends the run with its
// message, as running out of memory (std::bad_alloc) does. Thrown only from
// the program's own code, never from inside a libharu or libpng call.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// After an open of the named file failed with error: throws when the cause
// is an exhausted resource rather than the file.
inline void throwIfExhausted(int error, const String& name) {
    if (error == EMFILE || error == ENFILE)
        throw ResourceError((String("Unable to open '") + name + "': too many open files").c_str());
    if (error == ENOMEM) throw std::bad_alloc();
}
