#pragma once

#include <hpdf.h>

#include <vector>

#include "core/String.h"

// The pictures loaded into one document, one entry per path text (compared
// byte for byte), kept in the order they were first requested. A path whose
// load failed keeps its entry, without an image, so it is never tried again.
class ImageCache {
public:
    explicit ImageCache(HPDF_Doc document) : document_(document) {}

    // Index of the path's entry, loading the file on the first request; -1
    // when the file's type is neither JPEG nor PNG (nothing is cached then).
    int findOrLoad(const String& path);
    // The image of an entry, or null when its load failed.
    HPDF_Image imageAt(int index) const { return entries_[static_cast<std::size_t>(index)].image; }
    unsigned count() const { return static_cast<unsigned>(entries_.size()); }

    // The upper-cased text after the last '.' of the file's own name
    // (after its last separator); empty when the name has no '.'.
    static String extensionOf(const String& path);

private:
    struct Entry {
        String path;
        HPDF_Image image;
    };
    HPDF_Image load(const String& path, const String& extension) const;

    HPDF_Doc document_;
    std::vector<Entry> entries_;
};
