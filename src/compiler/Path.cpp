/*
 * Turns backslashes into '/' first, so the trailing-slash and absolute-name tests have one
 * separator to look for: 'lib\inc\' is held as 'lib/inc'.
 */
#include "compiler/Path.h"

String Path::native(const String& name) {
    String out = name;
    for (std::uint32_t i = 0; i < out.length(); ++i)
        if (out.at(i) == '\\') out.at(i) = '/';
    return out;
}

Path::Path(const String& path) : text_(native(path)) {
    if (!text_.empty() && text_.at(text_.length() - 1) == '/') text_.replace(text_.length() - 1, 1, String());
}

bool Path::isAbsolute() const { return (!text_.empty() && text_.at(0) == '/') || text_.contains(':'); }
