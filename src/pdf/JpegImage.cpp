#include "pdf/JpegImage.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <memory>
#include <vector>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf recovery;
};

[[noreturn]] void onError(j_common_ptr info) {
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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decodes every scanline; only trivially destructible state lives across the setjmp.
bool decodes(std::FILE* file, std::vector<JSAMPLE>* row) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    row->resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    JSAMPROW rows[1] = {row->data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

HPDF_Image loadJpegImage(HPDF_Doc document, const char* path) {
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
        if (!file) return nullptr;
        auto row = std::make_unique<std::vector<JSAMPLE>>();
        if (!decodes(file.get(), row.get())) return nullptr;
    }
    return HPDF_LoadJpegImageFromFile(document, path);
}
