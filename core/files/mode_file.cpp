// SPDX-License-Identifier: MIT
#include "core/files/mode_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/files/settings_check.h"
#include "core/scope/byte_image.h"

namespace orv::files {
namespace {

// Deleter for the unique_ptr, so the file is closed on every early return.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// UserPrefs follows the Torv bytes, and the three check box bytes follow both.
constexpr std::size_t kPrefsOffset = sizeof(Torv);
constexpr std::size_t kBoxesOffset = sizeof(Torv) + sizeof(UserPrefs);
// Ties the two struct sizes to the 475-byte file length.
static_assert(kBoxesOffset + 3 == kModeFileBytes);

} // namespace

// Copies the structs' in-memory bytes as they are; the check boxes become bytes 0 or 1.
std::vector<uint8_t> encode_mode(const ModeImage& image) {
    std::vector<uint8_t> out(kModeFileBytes);
    std::memcpy(out.data(), &image.settings, sizeof(Torv));
    std::memcpy(out.data() + kPrefsOffset, &image.prefs, sizeof(UserPrefs));
    for (std::size_t i = 0; i < 3; ++i) out[kBoxesOffset + i] = image.check_boxes[i] ? 1 : 0;
    return out;
}

ModeLoad decode_mode(std::span<const uint8_t> bytes) {
    ModeLoad r;
    // A file of another length is not a mode file: a partial read would leave half a record.
    if (bytes.size() != kModeFileBytes) return r;
    std::memcpy(&r.image.settings, bytes.data(), sizeof(Torv));
    std::memcpy(&r.image.prefs, bytes.data() + kPrefsOffset, sizeof(UserPrefs));
    for (std::size_t i = 0; i < 3; ++i) r.image.check_boxes[i] = bytes[kBoxesOffset + i] != 0;
    // A time base no table has rejects the file. The image is reset so no part of the record
    // reaches the caller, and status stays Rejected.
    if (!time_base_acceptable(r.image.settings.time_base)) {
        r.image = {};
        return r;
    }
    r.status = ModeStatus::Ok;
    return r;
}

ModeStatus write_mode_file(const std::string& path, const ModeImage& image) {
    const std::vector<uint8_t> bytes = encode_mode(image);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return ModeStatus::WriteFailed;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return ModeStatus::WriteFailed;
    // release() hands the file to fclose so the deleter does not close it a second time, and the
    // close result is checked.
    if (std::fclose(f.release()) != 0) return ModeStatus::WriteFailed;
    return ModeStatus::Ok;
}

ModeLoad read_mode_file(const std::string& path) {
    ModeLoad r;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        r.status = ModeStatus::OpenFailed;
        return r;
    }
    // One byte more than a mode file tells a longer file from a whole one without reading it all.
    std::array<uint8_t, kModeFileBytes + 1> bytes{};
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f.get());
    // ferror tells a read error apart from a short read at end of file.
    if (std::ferror(f.get())) {
        r.status = ModeStatus::ReadFailed;
        return r;
    }
    return decode_mode(std::span<const uint8_t>(bytes.data(), n));
}

} // namespace orv::files
