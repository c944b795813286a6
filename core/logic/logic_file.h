// SPDX-License-Identifier: MIT
// The logic data file (.gda): the 48 bytes of LogicFrameSettings, then floor(sample_count / 8)
// pairs of 16-bit entries (channel A, channel B), each entry eight samples with the earliest in
// bit 7. The reader validates the whole header before anything is used and never touches the
// caller's settings on a rejected file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/logic/logic_settings.h"

namespace orv {

inline constexpr std::string_view kLogicFileExtension = "gda";
inline constexpr std::string_view kLogicFileFilter = "*.gda";
inline constexpr std::size_t kLogicFileHeaderBytes = sizeof(LogicSettings);
// The frame record holds 6144 entries: 24 576 samples per channel.
inline constexpr uint32_t kLogicFileMaxEntries = 6144;
inline constexpr int32_t kLogicFileMaxSamples = 4 * static_cast<int32_t>(kLogicFileMaxEntries);

inline constexpr std::string_view kLogicFileFormatError = "Logic Scope File Format Error.";
// Said with kLogicFileFormatError.
inline constexpr std::string_view kLogicFileRejected =
    "not a logic data file (under 48 bytes, a header field out of range or fewer entries than it counts)";
inline constexpr std::string_view kLogicFileOpenError = "Can't perform file operations: Open, Read or Close.";
inline constexpr std::string_view kLogicFileOpenCaption = "File Open Error";
inline constexpr std::string_view kLogicFileSaveError = "Can't perform file Save operation.";
inline constexpr std::string_view kLogicFileSaveCaption = "File Save Error";

enum class LogicFileStatus {
    Ok,
    OpenFailed,  // kLogicFileOpenError
    FormatError, // kLogicFileFormatError: short file or a header field out of range
    WriteFailed, // kLogicFileSaveError
};

struct LogicFileLoad {
    LogicFileStatus status = LogicFileStatus::FormatError;
    uint32_t entries = 0; // entries written into the buffer: frame_length and display_count
};

// Entries the file holds for a sample count: floor(sample_count / 8) x 2.
constexpr uint32_t logic_file_entries(int32_t sample_count) {
    return sample_count <= 0 ? 0u : static_cast<uint32_t>(sample_count / 8) * 2u;
}

// The header's fields in range: sample_count 0..24576, rate_index 0..14, clock_edge 0..2, zoom
// finite and above zero.
bool logic_header_valid(const LogicSettings& header);

// The file image of a displayed frame. sample_count is clamped to 0..4 x frame_count first (and
// written so); `frame` must hold the entries that count asks for (missing ones are written 256).
std::vector<uint8_t> encode_logic_file(const LogicSettings& frame_settings, std::span<const uint16_t> frame,
                                       uint32_t frame_count);

// Decodes an image. On success the header (trigger_fine_offset set to 0) is copied into
// `frame_settings` and the entries, clamped to 0..256, into `buffer`; on a format error neither
// is changed. The buffer must hold kLogicFileMaxEntries.
LogicFileLoad decode_logic_file(std::span<const uint8_t> image, LogicSettings& frame_settings,
                                std::span<uint16_t> buffer);

LogicFileStatus write_logic_file(const std::string& path, const LogicSettings& frame_settings,
                                 std::span<const uint16_t> frame, uint32_t frame_count);
LogicFileLoad read_logic_file(const std::string& path, LogicSettings& frame_settings, std::span<uint16_t> buffer);

// A save dialog's name with the default extension: "run1" -> "run1.gda"; a name with an
// extension is kept.
std::string with_logic_file_extension(std::string path);

} // namespace orv
