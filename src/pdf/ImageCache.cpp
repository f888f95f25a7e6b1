/*
 * Finds a path's picture by linear search or, on a miss, loads it with the decoder its extension
 * names, appending so that earlier indexes stay valid.
 */
#include "pdf/ImageCache.h"

#include "pdf/JpegImage.h"
#include "pdf/PngImage.h"

String ImageCache::extensionOf(const String& path) {
    const std::string_view text = path.view();
    const std::size_t separator = text.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t dot = text.rfind('.');
    // A dot in a folder name does not count: "a.b/c" has it at 1, before the name's start at 4.
    if (dot == std::string_view::npos || dot < nameStart) return String();
    return String::fromBytes(text.data() + dot + 1, text.size() - dot - 1).toUpper();
}

int ImageCache::findOrLoad(const String& path) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == path) return static_cast<int>(i);
    const String extension = extensionOf(path);
    if (extension != "JPG" && extension != "JPEG" && extension != "PNG") return -1;
    // The load runs first: if it throws std::bad_alloc, no entry is added.
    entries_.push_back(Entry{path, load(path, extension)});
    return static_cast<int>(entries_.size()) - 1;
}

HPDF_Image ImageCache::load(const String& path, const String& extension) const {
    if (extension == "PNG") return loadPngImage(document_, path.c_str());
    // Only JPG and JPEG get here, as findOrLoad turns other types away.
    return loadJpegImage(document_, path.c_str());
}
