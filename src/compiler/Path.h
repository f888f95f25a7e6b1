#pragma once

#include "core/String.h"

// A directory or file name in the form files are opened by. A backslash, the
// separator scripts from other platforms use, is read as '/'.
class Path {
public:
    Path() = default;
    // Normalises: every backslash becomes '/', and one trailing '/' is removed.
    explicit Path(const String& path);

    const String& text() const { return text_; }
    // Absolute names start with '/' or hold a colon (a drive name).
    bool isAbsolute() const;

    // The text with every backslash turned into '/'.
    static String native(const String& name);

private:
    String text_;
};
