#include "pdf/JpegImage.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/FileBytes.h"
#include "core/SharedInputs.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf recovery;
    // Decoding stopped because memory ran out, not because of the file.
    bool outOfMemory = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    if (info->err->msg_code == JERR_OUT_OF_MEMORY) reinterpret_cast<ErrorManager*>(info->err)->outOfMemory = true;
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->recovery, 1);
}

// Warnings that leave the image data whole: stray bytes before a marker,
// an unknown JFIF revision or Adobe transform code, a bad ICC marker. libharu
// embeds such files as they are and readers draw them in full.
bool harmless(int warning) {
    return warning == JWRN_EXTRANEOUS_DATA || warning == JWRN_JFIF_MAJOR || warning == JWRN_ADOBE_XFORM ||
           warning == JWRN_BOGUS_ICC;
}

// Any other warning (data cut short, corrupt segments) means damaged image data.
void onMessage(j_common_ptr info, int level) {
    if (level < 0 && !harmless(info->err->msg_code))
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->recovery, 1);
}

// Decodes every scanline; only trivially destructible state lives across the setjmp.
bool decodes(const std::string& bytes, std::vector<JSAMPLE>* row, ErrorManager& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    try {
        row->resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    } catch (const std::bad_alloc&) {
        errors.outOfMemory = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPROW rows[1] = {row->data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

HPDF_Image loadJpegImage(HPDF_Doc document, const char* path) {
    // Read and decoded once for all the documents of a process that use the
    // file: the bytes decoded are the bytes embedded.
    static SharedInputs<const std::string> shared(64, std::size_t{256} << 20);
    std::shared_ptr<const std::string> bytes = shared.find(String(path));
    if (!bytes) {
        constexpr std::size_t largestJpeg = std::size_t{1} << 30;
        FileIdentity identity;
        auto read = readFileBytes(path, largestJpeg, &identity);
        if (!read || read->empty()) return nullptr;
        {
            auto row = std::make_unique<std::vector<JSAMPLE>>();
            ErrorManager errors;
            if (!decodes(*read, row.get(), errors)) {
                if (errors.outOfMemory) throw std::bad_alloc();
                return nullptr;
            }
        }
        const std::size_t size = read->size();
        bytes = std::make_shared<const std::string>(std::move(*read));
        shared.keep(String(path), identity, bytes, size);
    }
    return HPDF_LoadJpegImageFromMem(document, reinterpret_cast<const HPDF_BYTE*>(bytes->data()),
                                     static_cast<HPDF_UINT>(bytes->size()));
}
