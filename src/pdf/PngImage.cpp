#include "pdf/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// The largest pixel buffer a picture may need; a header that asks for more
// is treated as a file that cannot be decoded.
constexpr unsigned long long maxPixelBytes = 1ull << 30;

struct Decoded {
    std::vector<unsigned char> colour;
    std::vector<unsigned char> alpha;
    std::vector<unsigned char> rows;
    std::vector<png_bytep> rowPointers;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
};

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Fills d from the file; false on any decoding failure. Only trivially
// destructible locals live across the setjmp.
bool decode(std::FILE* file, Decoded* d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, low bit depths to 8, tRNS to alpha
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    d->width = png_get_image_width(png, info);
    d->height = png_get_image_height(png, info);
    d->channels = png_get_channels(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (d->width == 0 || d->height == 0 || d->channels < 1 || d->channels > 4 ||
        static_cast<unsigned long long>(rowBytes) * d->height > maxPixelBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    bool allocated = true;
    try {
        d->rows.resize(rowBytes * d->height);
        d->rowPointers.resize(d->height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < d->height; ++y) d->rowPointers[y] = d->rows.data() + y * rowBytes;
    png_read_image(png, d->rowPointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

HPDF_Image loadPngImage(HPDF_Doc document, const char* path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    auto d = std::make_unique<Decoded>();
    if (!decode(file.get(), d.get())) return nullptr;

    // Split the pixels into colour samples and, where present, alpha samples.
    const bool hasAlpha = d->channels == 2 || d->channels == 4;
    const int colourChannels = hasAlpha ? d->channels - 1 : d->channels;
    const std::size_t pixels = static_cast<std::size_t>(d->width) * d->height;
    try {
        d->colour.resize(pixels * static_cast<std::size_t>(colourChannels));
        if (hasAlpha) d->alpha.resize(pixels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const unsigned char* in = d->rows.data();
    unsigned char* out = d->colour.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < colourChannels; ++c) *out++ = *in++;
        if (hasAlpha) d->alpha[i] = *in++;
    }
    d->rows = {};

    const HPDF_ColorSpace space = colourChannels == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB;
    HPDF_Image image = HPDF_LoadRawImageFromMem(document, d->colour.data(), d->width, d->height, space, 8);
    if (!image || !hasAlpha) return image;
    HPDF_Image mask =
        HPDF_LoadRawImageFromMem(document, d->alpha.data(), d->width, d->height, HPDF_CS_DEVICE_GRAY, 8);
    if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK) return nullptr;
    return image;
}
