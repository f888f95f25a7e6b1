#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the caller writes into the document information: texts in UTF-8,
// any script, written exactly; a creation date only when one is asked for
// (seconds since 1970, UTC), so that the same inputs give the same bytes.
struct DocumentInfo {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
    std::optional<std::string> creator;
    std::optional<std::int64_t> creationDate;
};

typedef struct _HPDF_Doc_Rec* HPDF_Doc;

// Writes what info holds into the document's information dictionary:
// a text that is all ASCII as it is, any other as UTF-16 (with its byte
// order mark), which is how a PDF holds text of any script.
void writeDocumentInfo(HPDF_Doc document, const DocumentInfo& info);
