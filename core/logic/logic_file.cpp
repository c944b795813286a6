// SPDX-License-Identifier: MIT
#include "core/logic/logic_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orv {

namespace {

// Lets each early return in this file close the stream; write_logic_file takes the stream back out
// with release so it can check fclose's result itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The largest image a valid file can have: the header plus 6144 two-byte entries. read_logic_file
// reads no more than this.
constexpr std::size_t kMaxImageBytes = kLogicFileHeaderBytes + kLogicFileMaxEntries * 2;

} // namespace

// Capping sample_count at 24576 keeps logic_file_entries at or below 6144 (24576 / 8 x 2), so a
// valid header never asks for more than a kLogicFileMaxEntries buffer.
bool logic_header_valid(const LogicSettings& h) {
    return h.sample_count >= 0 && h.sample_count <= kLogicFileMaxSamples && h.rate_index >= 0 &&
           h.rate_index <= 14 && h.clock_edge <= 2 && std::isfinite(h.zoom) && h.zoom > 0.0;
}

std::vector<uint8_t> encode_logic_file(const LogicSettings& frame_settings, std::span<const uint16_t> frame,
                                       uint32_t frame_count) {
    LogicSettings h = frame_settings;
    // F entries hold 4F samples per channel: F = 6144 allows 24576 samples, that is 6144 entries,
    // so the count written can never ask for more entries than a frame has.
    h.sample_count = std::clamp<int64_t>(h.sample_count, 0, 4 * static_cast<int64_t>(frame_count));
    const uint32_t entries = logic_file_entries(h.sample_count);
    std::vector<uint8_t> image(kLogicFileHeaderBytes + 2 * std::size_t{entries});
    // The header is the raw in-memory bytes of LogicSettings, padding included, so the file layout
    // is the struct's layout.
    std::memcpy(image.data(), &h, kLogicFileHeaderBytes);
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries past the end of `frame` become 256, the end-of-data code that logic_byte_at
        // refuses to read.
        const uint16_t v = i < frame.size() ? frame[i] : uint16_t{256};
        // Each entry is stored little-endian: 256 becomes 0x00, 0x01.
        image[kLogicFileHeaderBytes + 2 * i] = static_cast<uint8_t>(v & 0xFF);
        image[kLogicFileHeaderBytes + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return image;
}

LogicFileLoad decode_logic_file(std::span<const uint8_t> image, LogicSettings& frame_settings,
                                std::span<uint16_t> buffer) {
    LogicFileLoad r;
    if (image.size() < kLogicFileHeaderBytes) return r;
    LogicSettings h;
    std::memcpy(&h, image.data(), kLogicFileHeaderBytes);
    if (!logic_header_valid(h)) return r;
    const uint32_t entries = logic_file_entries(h.sample_count);
    // The division drops an odd trailing byte. sample_count 100 counts 24 entries, so at least 48
    // bytes must follow the header, and the buffer must hold 24 entries.
    if ((image.size() - kLogicFileHeaderBytes) / 2 < entries || buffer.size() < entries) return r;
    const uint8_t* p = image.data() + kLogicFileHeaderBytes;
    for (uint32_t i = 0; i < entries; ++i)
        buffer[i] = std::min<uint16_t>(static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8), 256);
    // With a zero offset, centred_trigger_sample puts a loaded frame's trigger at the frame's
    // middle.
    h.trigger_fine_offset = 0.0;
    frame_settings = h;
    r.status = LogicFileStatus::Ok;
    r.entries = entries;
    return r;
}

LogicFileStatus write_logic_file(const std::string& path, const LogicSettings& frame_settings,
                                 std::span<const uint16_t> frame, uint32_t frame_count) {
    const std::vector<uint8_t> image = encode_logic_file(frame_settings, frame, frame_count);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return LogicFileStatus::WriteFailed;
    if (std::fwrite(image.data(), 1, image.size(), f.get()) != image.size()) return LogicFileStatus::WriteFailed;
    // Closing after release reports a failed final flush; the unique_ptr no longer owns the
    // stream, so it is not closed twice.
    if (std::fclose(f.release()) != 0) return LogicFileStatus::WriteFailed;
    return LogicFileStatus::Ok;
}

LogicFileLoad read_logic_file(const std::string& path, LogicSettings& frame_settings, std::span<uint16_t> buffer) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return {LogicFileStatus::OpenFailed, 0};
    // No valid file is longer than a full record; what follows it is never read.
    std::vector<uint8_t> image(kMaxImageBytes);
    const std::size_t got = std::fread(image.data(), 1, image.size(), f.get());
    // Only a read error fails here. A short file goes on to decode_logic_file, which returns
    // FormatError for it.
    if (std::ferror(f.get())) return {LogicFileStatus::OpenFailed, 0};
    image.resize(got);
    return decode_logic_file(image, frame_settings, buffer);
}

std::string with_logic_file_extension(std::string path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // Only a dot after the last '/' counts as an extension: "dir.v2/run1" becomes
    // "dir.v2/run1.gda", while "run1.txt" is kept.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        path += '.';
        path += kLogicFileExtension;
    }
    return path;
}

} // namespace orv
