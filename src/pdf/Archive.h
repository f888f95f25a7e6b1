#pragma once

#include <hpdf.h>

#include <string>
#include <vector>

#include "pdf/DocumentInfo.h"

// Documents for archives and e-invoicing (PDF/A-2 and PDF/A-3): what the
// command line asks for, and what the document layer writes for it at the
// save. Without a level nothing here is used and nothing changes.
struct ArchiveSettings {
    enum class Level { None, A2b, A2u, A3b, A3u };
    Level level = Level::None;
    // --attach FILE (PDF/A-3 only), each with its relationship to the
    // document and its MIME type (from the name unless --attach-mime).
    struct Attachment {
        std::string path;
        std::string relationship = "Data";
        std::string mime;
    };
    std::vector<Attachment> attachments;
    // --xmp-extra FILE: rdf:Description elements of the caller's own
    // (an extension schema and its values), put inside our XMP.
    std::string xmpExtra;

    bool on() const { return level != Level::None; }
    int part() const { return level == Level::A3b || level == Level::A3u ? 3 : 2; }
    char conformance() const { return level == Level::A2u || level == Level::A3u ? 'U' : 'B'; }
};

// The level a --pdfa value names ("2b", "2u", "3b", "3u"); false for any other.
bool archiveLevel(const std::string& text, ArchiveSettings::Level& level);
// The MIME type an attachment is given by its name.
std::string mimeTypeOf(const std::string& path);
// The relationships an attachment may have.
bool knownRelationship(const std::string& relationship);

// Writes what PDF/A asks of the document before it is saved: its version,
// the XMP metadata (matching the document information exactly), the sRGB
// output intent and the attachments. "" when done, else why the document
// cannot conform (nothing is then saved).
std::string prepareArchive(HPDF_Doc document, const ArchiveSettings& settings, const DocumentInfo& info);

// Gives the document a file identifier made from the bytes it saves to
// without one, so that the same inputs give the same file; false when
// libharu cannot save it to memory.
bool setContentIdentifier(HPDF_Doc document);
