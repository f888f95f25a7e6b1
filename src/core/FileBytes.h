#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct FileIdentity;

// Opens a file the run reads (a font or picture) for reading: its
// descriptor, or -1 when it cannot be opened. An open that fails for want
// of descriptors or memory throws (core/ResourceError.h) instead.
int openInput(const char* path);

// The whole content of a file the run reads, of at most maxBytes; nullopt
// when it cannot be read or is larger. Read once, so that what is checked
// is what is used, whatever happens to the file afterwards.
// identity, when given, is set to the identity of the file that was read.
std::optional<std::string> readFileBytes(const char* path, std::size_t maxBytes, FileIdentity* identity = nullptr);
