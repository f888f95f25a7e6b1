/*
 * Turns a libharu document into a PDF/A file just before it is saved. prepareArchive sets the
 * version, builds the XMP packet with metadata, adds the colour profile as output intent and
 * passes each attachment to attach; the first step that reports an error ends the work with a text
 * saying why, and what was added by then stays in the document. setContentIdentifier saves the
 * document to memory and hashes the result, so content added after it is not covered by the
 * identifier. The remaining public functions interpret option values and file names without
 * touching a document.
 */
#include "pdf/Archive.h"

#include <hpdf_catalog.h>
#include <hpdf_doc.h>
#include <hpdf_encrypt.h>
#include <hpdf_namedict.h>
#include <hpdf_objects.h>

#include <cstdio>
#include <ctime>
#include <string_view>

#include "core/FileBytes.h"
#include "core/SharedInputs.h"
#include "text/UnicodeText.h"

namespace {

// The sRGB profile the output intent carries (Debian's icc-profiles-free:
// an ICC version 2 display profile, which PDF/A-2 and -3 accept).
constexpr const char* srgbProfile = "/usr/share/color/icc/sRGB.icc";
constexpr const char* srgbName = "sRGB IEC61966-2.1";
// Attachments, as e-invoices and their companions are, are at most 64 MiB each.
constexpr std::size_t largestAttachment = 64u << 20;

// A text as XML character data: & < > escaped, bytes that are no UTF-8
// taken as Windows-1252 (as everywhere in a script's texts), characters XML
// does not allow left out.
std::string xmlText(const std::string& text) {
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    std::string out;
    for (const TextCharacter& c : characters) {
        const std::uint32_t u = c.codePoint;
        // Quotes are not escaped, so the result fits between tags but not inside an attribute
        // value. "A&B" becomes "A&amp;B", while a control character such as U+0001 matches no
        // branch and is dropped.
        if (u == '&') out += "&amp;";
        else if (u == '<') out += "&lt;";
        else if (u == '>') out += "&gt;";
        else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
                 (u >= 0x10000 && u <= 0x10FFFF))
            appendUtf8(u, out);
    }
    return out;
}

// Seconds since 1970 as a date in UTC, in a strftime format: XMP's
// "%Y-%m-%dT%H:%M:%SZ" or a PDF date's "D:%Y%m%d%H%M%SZ".
std::string utcDate(std::int64_t seconds, const char* format) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // Both formats fit with their NUL: "2024-01-02T03:04:05Z" takes 20 characters and
    // "D:20240102030405Z" takes 17. A longer format needs a larger buffer.
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// Builds the XMP packet as one string, a Description block per namespace. PDF/A wants these values
// to agree with the information dictionary, so a field added to one has to be added to the other.
// A missing field leaves out its element, since an empty element would state a value that the
// dictionary does not have.
std::string metadata(const ArchiveSettings& settings, const DocumentInfo& info, const char* producer) {
    std::string x =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n";
    x += "<pdfaid:part>" + std::to_string(settings.part()) + "</pdfaid:part>\n";
    x += std::string("<pdfaid:conformance>") + settings.conformance() + "</pdfaid:conformance>\n";
    x += "</rdf:Description>\n";
    // The block is opened only when one of its three fields is set, so no empty Description is
    // written.
    if (info.title || info.author || info.subject) {
        x += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
        // XMP fixes the container of each property: title and description are language
        // alternatives (Alt), creator is an ordered list (Seq). A plain text in their place would
        // have the wrong type.
        if (info.title)
            x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(*info.title) +
                 "</rdf:li></rdf:Alt></dc:title>\n";
        if (info.author) x += "<dc:creator><rdf:Seq><rdf:li>" + xmlText(*info.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
        if (info.subject)
            x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(*info.subject) +
                 "</rdf:li></rdf:Alt></dc:description>\n";
        x += "</rdf:Description>\n";
    }
    x += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    if (producer) x += "<pdf:Producer>" + xmlText(producer) + "</pdf:Producer>\n";
    if (info.keywords) x += "<pdf:Keywords>" + xmlText(*info.keywords) + "</pdf:Keywords>\n";
    x += "</rdf:Description>\n";
    if (info.creator || info.creationDate) {
        x += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
        if (info.creator) x += "<xmp:CreatorTool>" + xmlText(*info.creator) + "</xmp:CreatorTool>\n";
        // Formatted in UTC from the same seconds that writeDocumentInfo uses for the information
        // dictionary, so both dates name the same moment.
        if (info.creationDate) x += "<xmp:CreateDate>" + utcDate(*info.creationDate, "%Y-%m-%dT%H:%M:%SZ") + "</xmp:CreateDate>\n";
        x += "</rdf:Description>\n";
    }
    // Goes in unescaped because it is markup itself. It has to be well-formed and declare its own
    // prefixes apart from rdf and x; the blocks above have closed, so pdfaid, dc, pdf and xmp are
    // no longer in scope.
    x += settings.xmpExtra;
    x += "</rdf:RDF>\n</x:xmpmeta>\n";
    // Room for editors to change it in place, as XMP packets keep.
    x += std::string(20, ' ') + "\n<?xpacket end=\"w\"?>";
    return x;
}

// Makes a stream object holding the bytes, or returns null on failure. HPDF_DictStream_New
// registers it in the cross-reference table, so callers may put it under several keys and each
// becomes a reference to the one object.
HPDF_Dict newStream(HPDF_Doc document, const std::string& bytes, bool compressed) {
    HPDF_Dict stream = HPDF_DictStream_New(document->mmgr, document->xref);
    if (!stream) return nullptr;
    // The filter only marks the stream for compression when the document is saved; the bytes
    // written below are the plain ones.
    if (compressed) stream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    if (HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                          static_cast<HPDF_UINT>(bytes.size())) != HPDF_OK)
        return nullptr;
    return stream;
}

// A PDF text string of a UTF-8 text: FE FF and UTF-16BE.
HPDF_Binary textString(HPDF_Doc document, const std::string& text) {
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    std::u16string units;
    for (const TextCharacter& c : characters) appendUtf16(units, c.codePoint);
    std::string bytes = "\xFE\xFF";
    // High byte first, as the FE FF mark announces: U+00E9 becomes the bytes 00 E9.
    for (const char16_t u : units) {
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    return HPDF_Binary_New(document->mmgr, reinterpret_cast<HPDF_BYTE*>(bytes.data()),
                           static_cast<HPDF_UINT>(bytes.size()));
}

// The part after the last slash: "/in/a.xml" gives "a.xml", and a path without a slash is returned
// whole.
std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Filespec dictionary of an attachment, its file embedded; "" or why not.
std::string attach(HPDF_Doc document, const ArchiveSettings::Attachment& attachment, HPDF_NameTree files,
                   HPDF_Array associated) {
    // Only the bare name goes into the PDF; the directories of the path appear in error texts
    // alone.
    const std::string name = fileName(attachment.path);
    FileIdentity read;  // the file as it was read: its modification time goes with it
    const std::optional<std::string> bytes = readFileBytes(attachment.path.c_str(), largestAttachment, &read);
    if (!bytes)
        return "Unable to attach '" + attachment.path + "': the file cannot be read, or is larger than 64 MiB";
    HPDF_Dict embedded = newStream(document, *bytes, true);
    if (!embedded) return "Unable to attach '" + attachment.path + "'";
    HPDF_Dict_AddName(embedded, "Type", "EmbeddedFile");
    HPDF_Dict_AddName(embedded, "Subtype", attachment.mime.c_str());
    HPDF_Dict params = HPDF_Dict_New(document->mmgr);
    // The size before compression. The limit of 64 MiB (67108864 bytes) keeps it within
    // HPDF_INT32.
    HPDF_Dict_AddNumber(params, "Size", static_cast<HPDF_INT32>(bytes->size()));
    HPDF_Dict_Add(params, "ModDate",
                  HPDF_String_New(document->mmgr, utcDate(static_cast<std::int64_t>(read.modified.tv_sec), "D:%Y%m%d%H%M%SZ").c_str(), nullptr));
    HPDF_Dict_Add(embedded, "Params", params);

    HPDF_Dict filespec = HPDF_Dict_New(document->mmgr);
    // Registered before it is used, because both the name tree and the associated files array
    // point at it. As an indirect object it is written once and referenced from both.
    if (!filespec || HPDF_Xref_Add(document->xref, filespec) != HPDF_OK)
        return "Unable to attach '" + attachment.path + "'";
    HPDF_Dict_AddName(filespec, "Type", "Filespec");
    HPDF_Dict_Add(filespec, "F", HPDF_String_New(document->mmgr, name.c_str(), nullptr));
    // UF carries the name in Unicode; F above is for readers that know only the older key.
    HPDF_Dict_Add(filespec, "UF", textString(document, name));
    HPDF_Dict_AddName(filespec, "AFRelationship", attachment.relationship.c_str());
    HPDF_Dict embeddedFiles = HPDF_Dict_New(document->mmgr);
    HPDF_Dict_Add(embeddedFiles, "F", embedded);
    HPDF_Dict_Add(embeddedFiles, "UF", embedded);
    HPDF_Dict_Add(filespec, "EF", embeddedFiles);
    // The name tree is where viewers look for a document's attachments, while the associated array
    // ties the file to the document as a whole, which PDF/A-3 asks for. An attachment needs both.
    HPDF_NameTree_Add(files, HPDF_String_New(document->mmgr, name.c_str(), nullptr), filespec);
    HPDF_Array_Add(associated, filespec);
    return "";
}

}  // namespace

// The match is exact, so "2B" is refused, and level keeps its former value when the result is
// false.
bool archiveLevel(const std::string& text, ArchiveSettings::Level& level) {
    using L = ArchiveSettings::Level;
    if (text == "2b") level = L::A2b;
    else if (text == "2u") level = L::A2u;
    else if (text == "3b") level = L::A3b;
    else if (text == "3u") level = L::A3u;
    else return false;
    return true;
}

std::string mimeTypeOf(const std::string& path) {
    // The directories go first, so that a dot in one of them is not taken for the start of an
    // extension: "/a.xml/data" has none and ends as application/octet-stream.
    const std::string name = fileName(path);
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // Folds ASCII letters only, independent of the locale: 'X' (88) becomes 'x' (120), so
    // "INVOICE.XML" is text/xml.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension == "xml") return "text/xml";
    if (extension == "csv") return "text/csv";
    if (extension == "json") return "application/json";
    if (extension == "txt") return "text/plain";
    if (extension == "pdf") return "application/pdf";
    return "application/octet-stream";
}

// Case counts: "Data" is known, "data" is not. attach writes the word unchanged as the
// AFRelationship name.
bool knownRelationship(const std::string& relationship) {
    for (const char* known : {"Data", "Source", "Alternative", "Supplement", "Unspecified"})
        if (relationship == known) return true;
    return false;
}

std::string prepareArchive(HPDF_Doc document, const ArchiveSettings& settings, const DocumentInfo& info) {
    // PDF/A-2 and -3 are made on PDF 1.7.
    document->pdf_version = HPDF_VER_17;
    // Read back from the document, so that the XMP repeats the producer held in the information
    // dictionary; null leaves the element out.
    const char* producer = HPDF_GetInfoAttr(document, HPDF_INFO_PRODUCER);
    // Left uncompressed, so that tools can find the packet by scanning the file without decoding
    // PDF streams.
    HPDF_Dict xmp = newStream(document, metadata(settings, info, producer), false);
    if (!xmp) return "Unable to write the document's metadata";
    HPDF_Dict_AddName(xmp, "Type", "Metadata");
    HPDF_Dict_AddName(xmp, "Subtype", "XML");
    HPDF_Dict_Add(document->catalog, "Metadata", xmp);

    const std::optional<std::string> profile = readFileBytes(srgbProfile, 1u << 20);
    if (!profile)
        return std::string("Unable to read the sRGB colour profile ") + srgbProfile +
               " (Debian package icc-profiles-free), which PDF/A needs";
    HPDF_Dict icc = newStream(document, *profile, true);
    if (!icc) return "Unable to write the output intent";
    // The number of colour components, which has to agree with the profile: three for RGB.
    HPDF_Dict_AddNumber(icc, "N", 3);
    HPDF_Dict intent = HPDF_Dict_New(document->mmgr);
    HPDF_Dict_AddName(intent, "Type", "OutputIntent");
    // This subtype is the same for every part of PDF/A, despite the 1 in it.
    HPDF_Dict_AddName(intent, "S", "GTS_PDFA1");
    HPDF_Dict_Add(intent, "OutputConditionIdentifier", HPDF_String_New(document->mmgr, srgbName, nullptr));
    HPDF_Dict_Add(intent, "Info", HPDF_String_New(document->mmgr, srgbName, nullptr));
    HPDF_Dict_Add(intent, "DestOutputProfile", icc);
    HPDF_Array intents = HPDF_Array_New(document->mmgr);
    HPDF_Array_Add(intents, intent);
    HPDF_Dict_Add(document->catalog, "OutputIntents", intents);

    if (!settings.attachments.empty()) {
        // An existing names dictionary is kept and extended, since it may hold other trees; a new
        // one is made only when there is none.
        HPDF_NameDict names = HPDF_Catalog_GetNames(document->catalog);
        if (!names) {
            names = HPDF_NameDict_New(document->mmgr, document->xref);
            if (!names || HPDF_Catalog_SetNames(document->catalog, names) != HPDF_OK)
                return "Unable to write the attachments";
        }
        HPDF_NameTree files = HPDF_NameTree_New(document->mmgr, document->xref);
        if (!files || HPDF_NameDict_SetNameTree(names, HPDF_NAME_EMBEDDED_FILES, files) != HPDF_OK)
            return "Unable to write the attachments";
        HPDF_Array associated = HPDF_Array_New(document->mmgr);
        // The catalog owns the array from here on; the loop below fills it through the same
        // pointer.
        HPDF_Dict_Add(document->catalog, "AF", associated);
        for (const ArchiveSettings::Attachment& attachment : settings.attachments)
            if (std::string why = attach(document, attachment, files, associated); !why.empty()) return why;
    }
    return "";
}

// Hashes the saved bytes with MD5 and stores the digest in the trailer, where the next save writes
// it.
bool setContentIdentifier(HPDF_Doc document) {
    if (HPDF_SaveToStream(document) != HPDF_OK || HPDF_ResetStream(document) != HPDF_OK) return false;
    HPDF_MD5_CTX md5;
    HPDF_MD5Init(&md5);
    HPDF_BYTE buffer[65536];
    for (;;) {
        // Set anew on each round: the call takes the room in the buffer and overwrites it with the
        // number of bytes read.
        HPDF_UINT32 size = sizeof buffer;
        const HPDF_STATUS status = HPDF_ReadFromStream(document, buffer, &size);
        // Hashed before the status is looked at, because the last bytes can arrive together with
        // the end-of-stream status.
        if (size > 0) HPDF_MD5Update(&md5, buffer, size);
        if (status == HPDF_STREAM_EOF) break;
        if (status != HPDF_OK) return false;
    }
    HPDF_BYTE digest[16];
    HPDF_MD5Final(digest, &md5);
    HPDF_Array id = HPDF_Array_New(document->mmgr);
    if (!id) return false;
    HPDF_Array_Add(id, HPDF_Binary_New(document->mmgr, digest, 16));
    // The first entry identifies the document for good, the second this state of it; in a newly
    // made file they are equal.
    HPDF_Array_Add(id, HPDF_Binary_New(document->mmgr, digest, 16));
    return HPDF_Dict_Add(document->trailer, "ID", id) == HPDF_OK;
}
