/*
 * Copies the fields that are set in a DocumentInfo into the information dictionary of a libharu
 * document. writeDocumentInfo hands each text to writeText, which chooses between libharu's own
 * setter and a UTF-16 string put into the dictionary directly; the creation date is converted to
 * UTC fields and set last.
 */
#include "pdf/DocumentInfo.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>

#include <ctime>
#include <vector>

#include "pdf/LibraryCalls.h"
#include "pdf/TextEncoding.h"

namespace {

// The text as a PDF text string: FE FF, then each character in UTF-16BE
// (a byte that is no UTF-8 keeps its Windows-1252 meaning, as in scripts).
std::vector<HPDF_BYTE> utf16(const std::string& text) {
    std::vector<HPDF_BYTE> bytes{0xFE, 0xFF};
    const auto unit = [&](std::uint32_t u) {
        bytes.push_back(static_cast<HPDF_BYTE>(u >> 8));
        bytes.push_back(static_cast<HPDF_BYTE>(u & 0xFF));
    };
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    for (const TextCharacter& c : characters) {
        // Above U+FFFF a character takes two units: U+1F600 leaves v = 0xF600, which gives 0xD83D
        // and 0xDE00.
        if (c.codePoint >= 0x10000) {
            const std::uint32_t v = c.codePoint - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(c.codePoint);
        }
    }
    return bytes;
}

// The type and the key have to name the same entry, since the UTF-16 path creates it by type and
// then replaces its value by key.
void writeText(HPDF_Doc document, HPDF_InfoType type, const char* key, const std::optional<std::string>& text) {
    if (!text) return;
    // A text with a NUL inside takes the UTF-16 path too, as c_str() would cut it short there.
    if (isAscii(*text) && text->find('\0') == std::string::npos) {
        settled(document, [&] { return HPDF_SetInfoAttr(document, type, text->c_str()); });
        return;
    }
    // libharu writes only NUL-terminated texts there: the entry is made,
    // then given the UTF-16 bytes.
    settled(document, [&] { return HPDF_SetInfoAttr(document, type, " "); });
    // Still null if the placeholder could not be set; the entry is then left out.
    if (!document->info) return;
    const std::vector<HPDF_BYTE> bytes = utf16(*text);
    settled(document, [&] {
        return HPDF_Dict_Add(document->info, key,
                             HPDF_Binary_New(document->mmgr, const_cast<HPDF_BYTE*>(bytes.data()),
                                             static_cast<HPDF_UINT>(bytes.size())));
    });
}

}  // namespace

void writeDocumentInfo(HPDF_Doc document, const DocumentInfo& info) {
    writeText(document, HPDF_INFO_TITLE, "Title", info.title);
    writeText(document, HPDF_INFO_AUTHOR, "Author", info.author);
    writeText(document, HPDF_INFO_SUBJECT, "Subject", info.subject);
    writeText(document, HPDF_INFO_KEYWORDS, "Keywords", info.keywords);
    writeText(document, HPDF_INFO_CREATOR, "Creator", info.creator);
    if (info.creationDate) {
        const std::time_t seconds = static_cast<std::time_t>(*info.creationDate);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        HPDF_Date date{};
        // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
        date.year = utc.tm_year + 1900;
        date.month = utc.tm_mon + 1;
        date.day = utc.tm_mday;
        date.hour = utc.tm_hour;
        date.minutes = utc.tm_min;
        date.seconds = utc.tm_sec;
        date.ind = 'Z';
        settled(document, [&] { return HPDF_SetInfoDateAttr(document, HPDF_INFO_CREATION_DATE, date); });
    }
}
