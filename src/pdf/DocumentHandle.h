/*
 * A move-only owner of a document pointer: moving goes through release, which empties the source,
 * so that a single handle frees the document.
 */
#pragma once

#include <hpdf.h>

// Owns one libharu document: frees it when destroyed or reset.
class DocumentHandle {
public:
    DocumentHandle() = default;
    explicit DocumentHandle(HPDF_Doc doc) : doc_(doc) {}
    DocumentHandle(const DocumentHandle&) = delete;
    DocumentHandle& operator=(const DocumentHandle&) = delete;
    DocumentHandle(DocumentHandle&& other) noexcept : doc_(other.release()) {}
    DocumentHandle& operator=(DocumentHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~DocumentHandle() { reset(); }

    HPDF_Doc get() const { return doc_; }
    explicit operator bool() const { return doc_ != nullptr; }
    HPDF_Doc release() {
        HPDF_Doc doc = doc_;
        doc_ = nullptr;
        return doc;
    }
    // Takes ownership of doc. It must not be the document already held, because that one is freed
    // first.
    void reset(HPDF_Doc doc = nullptr) {
        if (doc_) HPDF_Free(doc_);
        doc_ = doc;
    }

private:
    HPDF_Doc doc_ = nullptr;
};
