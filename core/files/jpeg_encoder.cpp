// SPDX-License-Identifier: MIT
#include "core/files/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include <jpeglib.h>
#include <jerror.h>

namespace orv::files {
namespace {

// libjpeg reports a fatal error by calling error_exit, whose default ends the process.
struct ErrorJump {
    // First member, so the jpeg_error_mgr pointer libjpeg keeps in cinfo->err is also the address
    // of the whole ErrorJump, which jump_back casts back to.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Installed as error_exit. It never returns into libjpeg; it resumes at the setjmp in compress
// with value 1, where the struct is destroyed and false is returned.
[[noreturn]] void jump_back(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
// Replaces output_message, so warnings and error texts go nowhere.
void stay_quiet(j_common_ptr) {}

// The compressed bytes go straight into the caller's vector, doubled as needed.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* bytes;
};

// A resize to a huge size can throw. The exception becomes false, so none leaves a callback that
// libjpeg calls, and the caller raises a libjpeg error instead.
bool grow(std::vector<uint8_t>& bytes, std::size_t size) {
    try {
        bytes.resize(size);
        return true;
    } catch (...) {
        return false;
    }
}

// Called by jpeg_start_compress: the buffer starts as 64 KiB of zeroed bytes.
void start_output(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!grow(*d->bytes, 64 * 1024)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->manager.next_output_byte = d->bytes->data();
    d->manager.free_in_buffer = d->bytes->size();
}

// Called when the buffer is full, so the whole vector is in use. Doubling 65536 bytes gives
// 131072, with output resuming at offset 65536 and 65536 bytes free. The pointer is taken after
// the resize, which may move the data.
boolean more_output(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = d->bytes->size();
    if (!grow(*d->bytes, used * 2)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->manager.next_output_byte = d->bytes->data() + used;
    d->manager.free_in_buffer = d->bytes->size() - used;
    return TRUE;
}

// Called by jpeg_finish_compress to drop the unwritten tail: 131072 bytes with 30000 free leave
// 101072.
void end_output(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    d->bytes->resize(d->bytes->size() - d->manager.free_in_buffer);
}

// Plain C state only between setjmp and longjmp: nothing in this frame has a destructor to skip.
bool compress(const PixelRows& p, std::vector<uint8_t>& bytes) {
    jpeg_compress_struct cinfo;
    ErrorJump err;
    VectorDestination dest{{nullptr, 0, start_output, more_output, end_output}, &bytes};
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jump_back;
    err.manager.output_message = stay_quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    // jpeg_create_compress clears the struct but keeps err, so the error handler is set before it
    // and the destination after it.
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.manager;
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = p.layout == PixelLayout::RGB ? 3 : 4;
    // In RGBX the fourth byte of each pixel is skipped.
    cinfo.in_color_space = p.layout == PixelLayout::RGB ? JCS_RGB : JCS_EXT_RGBX;
    // jpeg_set_defaults reads in_color_space, so it comes after that field is set.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are stride bytes apart, which may be more than a row's pixel bytes.
        JSAMPROW row = const_cast<JSAMPROW>(p.pixels + static_cast<std::ptrdiff_t>(cinfo.next_scanline) * p.stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<uint8_t> encode_jpeg(const PixelRows& p) {
    const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(p.width) * (p.layout == PixelLayout::RGB ? 3 : 4);
    if (!p.pixels || p.width <= 0 || p.height <= 0 || p.width > JPEG_MAX_DIMENSION || p.height > JPEG_MAX_DIMENSION ||
        p.stride < row_bytes)
        return {};
    std::vector<uint8_t> bytes;
    // A failed compress may leave a partly filled vector. It is emptied so that failure always
    // reads as empty.
    if (!compress(p, bytes)) bytes.clear();
    return bytes;
}

bool write_jpeg_file(const std::string& path, const PixelRows& picture) {
    const std::vector<uint8_t> bytes = encode_jpeg(picture);
    if (bytes.empty()) return false;
    // Encoding comes first, so a picture that cannot be encoded never creates or truncates the
    // file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    std::error_code ec; // no truncated picture left behind (and never a device node removed)
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return false;
}

} // namespace orv::files
