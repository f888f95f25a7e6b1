#include "pdf/PngImage.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/FileBytes.h"
#include "core/SharedInputs.h"

namespace {

// The largest pixel buffer a picture may need; a header that asks for more
// is treated as a file that cannot be decoded.
constexpr unsigned long long maxPixelBytes = 1ull << 30;

struct Decoded {
    std::vector<unsigned char> colour;
    std::vector<unsigned char> alpha;
    // Decoded rows, each allocated when the decoder first reaches it, so
    // that memory grows only with the data really decoded: a file whose
    // header claims a huge picture but holds little data stays small.
    std::vector<std::vector<unsigned char>> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    // Decoding stopped because memory ran out, not because of the file.
    bool outOfMemory = false;
};

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// libpng's (and its zlib stream's) memory, taken so that a failed
// allocation is told apart from a damaged file.
png_voidp allocate(png_structp png, png_alloc_size_t size) {
    void* memory = std::malloc(size);
    if (!memory) static_cast<Decoded*>(png_get_mem_ptr(png))->outOfMemory = true;
    return memory;
}
void release(png_structp, png_voidp memory) { std::free(memory); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The storage of row y, allocated (zeroed) on first use; null when memory runs out.
unsigned char* rowStorage(Decoded* d, png_uint_32 y, png_size_t rowBytes) {
    try {
        if (d->rows.size() <= y) d->rows.resize(static_cast<std::size_t>(y) + 1);
        std::vector<unsigned char>& row = d->rows[y];
        if (row.empty()) row.resize(rowBytes);
        return row.data();
    } catch (const std::bad_alloc&) {
        d->outOfMemory = true;
        return nullptr;
    }
}

// Fills d from the file; false on any decoding failure. Only trivially
// destructible locals live across the setjmp.
bool decode(std::FILE* file, Decoded* d) {
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, d, allocate, release);
    if (!png) {
        d->outOfMemory = true;
        return false;
    }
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
    const int passes = png_set_interlace_handling(png);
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
    // Row by row, pass by pass (an interlaced picture fills its rows in seven
    // passes); a row that a pass does not touch is read without storage.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < d->height; ++y) {
            unsigned char* row = nullptr;
            if (passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
                row = rowStorage(d, y, rowBytes);
                if (!row) {
                    png_destroy_read_struct(&png, &info, nullptr);
                    return false;
                }
            }
            png_read_row(png, row, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The pixels of a decoded picture, colour and alpha apart, as libharu takes them.
struct Pixels {
    std::vector<unsigned char> colour;
    std::vector<unsigned char> alpha;  // empty without an alpha channel
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourChannels = 0;
};

// The file's pixels, or null when it cannot be decoded; identity is set to
// the identity of the file that was read.
std::shared_ptr<const Pixels> decodeFile(const char* path, FileIdentity& identity) {
    const int fd = openInput(path);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) == 0) identity = FileIdentity::of(info);
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw std::bad_alloc();
    }
    auto d = std::make_unique<Decoded>();
    if (!decode(file.get(), d.get())) {
        if (d->outOfMemory) throw std::bad_alloc();
        return nullptr;
    }

    // Split the pixels into colour samples and, where present, alpha samples.
    const bool hasAlpha = d->channels == 2 || d->channels == 4;
    const int colourChannels = hasAlpha ? d->channels - 1 : d->channels;
    const std::size_t pixels = static_cast<std::size_t>(d->width) * d->height;
    d->colour.resize(pixels * static_cast<std::size_t>(colourChannels));
    if (hasAlpha) d->alpha.resize(pixels);
    // Every row has been reached by some pass; one that was not stays zero.
    const std::size_t rowBytes = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->channels);
    for (std::size_t y = 0; y < d->rows.size(); ++y) {
        std::vector<unsigned char>& row = d->rows[y];
        if (row.size() < rowBytes) continue;
        const unsigned char* in = row.data();
        unsigned char* out = d->colour.data() + y * d->width * static_cast<std::size_t>(colourChannels);
        unsigned char* alphaOut = hasAlpha ? d->alpha.data() + y * d->width : nullptr;
        for (png_uint_32 x = 0; x < d->width; ++x) {
            for (int c = 0; c < colourChannels; ++c) *out++ = *in++;
            if (hasAlpha) *alphaOut++ = *in++;
        }
        row = {};
    }
    auto result = std::make_shared<Pixels>();
    result->colour = std::move(d->colour);
    result->alpha = std::move(d->alpha);
    result->width = d->width;
    result->height = d->height;
    result->colourChannels = colourChannels;
    return result;
}

}  // namespace

HPDF_Image loadPngImage(HPDF_Doc document, const char* path) {
    // Decoded once for all the documents of a process that use the file.
    static SharedInputs<const Pixels> shared(64, std::size_t{256} << 20);
    std::shared_ptr<const Pixels> d = shared.find(String(path));
    if (!d) {
        FileIdentity identity;
        d = decodeFile(path, identity);
        if (!d) return nullptr;
        shared.keep(String(path), identity, d, d->colour.size() + d->alpha.size());
    }
    const HPDF_ColorSpace space = d->colourChannels == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB;
    HPDF_Image image = HPDF_LoadRawImageFromMem(document, d->colour.data(), d->width, d->height, space, 8);
    if (!image || d->alpha.empty()) return image;
    HPDF_Image mask =
        HPDF_LoadRawImageFromMem(document, d->alpha.data(), d->width, d->height, HPDF_CS_DEVICE_GRAY, 8);
    if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK) return nullptr;
    return image;
}
