// SPDX-License-Identifier: MIT
// The recorder file set: a 100-byte header file (the name the user chose, "*.orv") and segment
// files named by the header's full name followed by a decimal segment number ("trace.orv0",
// "trace.orv1", ...). A segment holds at most 100 frame records; a record is laid out exactly
// as a data file (N sample entries, then the five-word trailer), 2N + 10 bytes.
//
// Writer and reader use POSIX descriptors: a record goes to the kernel with one write() (so a
// killed process loses nothing it counted), a failed write can be cut back with ftruncate(), and
// neither side allocates once a set is open. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/files/dat_file.h"
#include "core/scope/worker_jobs.h"

namespace orv::recorder {

inline constexpr std::size_t kHeaderBytes = 100;
inline constexpr std::string_view kSignature = "         KTRX-0917 ORV-5800 Recorder file vemlodrakis";
static_assert(kSignature.size() == 53);
inline constexpr uint32_t kRecordsPerSegment = 100;
// The largest instrument frame; a header claiming more cannot come from a recording.
inline constexpr uint32_t kMaxSamplesPerFrame = 6144;
inline constexpr std::size_t kTrailerBytes = files::kDatTrailerBytes;

constexpr std::size_t record_bytes(uint32_t samples) { return 2u * samples + kTrailerBytes; }
inline constexpr std::size_t kMaxRecordBytes = record_bytes(kMaxSamplesPerFrame);

// The header of a new set: the signature and zeros.
std::array<uint8_t, kHeaderBytes> new_header_image();

// `out` = header path + decimal index. Within the capacity reserved by the caller this does not
// allocate.
void segment_path(std::string& out, const std::string& header_path, uint32_t index);

// The five settings a record carries, from the live settings (the frame was just acquired with
// them).
files::DatSettings trailer_of(const Torv& settings);

// Writes one set. create() makes the header and segment 0; append() writes a complete frame.
class Recorder {
public:
    enum class CreateStatus {
        Ok,
        HeaderFailed,  // "Can't perform file operations: Create, Write or Close." / "Recoder Error"
        SegmentFailed, // "Can't Create File." / "Recoder Exit"; the header exists
    };
    enum class AppendStatus {
        Written,
        NotOpen,
        Partial,       // a roll trace still filling: not a frame
        OtherSize,     // the set's frame size is fixed by its first record
        WriteFailed,   // the segment is cut back to its last whole record
        SegmentFailed, // the next segment could not be created; the set is closed
        WrongThread,   // only the thread that created the set writes to it
    };

    Recorder();
    ~Recorder(); // closes an open set with its counts written
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Also removes the segments a set of the same name had beyond segment 0.
    CreateStatus create(const std::string& header_path);
    AppendStatus append(const Sample* frame, uint32_t length, uint32_t frame_count, const files::DatSettings& trailer);
    // The counts into the header's first eight bytes. Runs at every segment change, from
    // append() once a second, and on close, so a crash loses at most about a second.
    bool update_header();
    // The counts into the header when records were added since it was last written (the
    // once-a-second timer: frames may come too seldom for append() to do it in time).
    bool refresh_header();
    // Counts written, files closed. Returns false when a count could not be written.
    bool close();

    bool open() const { return segment_fd_ >= 0; }
    bool header_open() const { return header_fd_ >= 0; }
    const std::string& file_name() const { return header_path_; }
    uint32_t total_frames() const { return total_frames_; }
    uint32_t segment_index() const { return segment_index_; }
    uint32_t segment_frames() const { return segment_frames_; }
    uint32_t samples_per_frame() const { return samples_per_frame_; }
    uint32_t skipped_frames() const { return skipped_frames_; } // frames of another size

    // How often append() refreshes the header (tests shorten it).
    std::chrono::steady_clock::duration header_interval = std::chrono::seconds(1);

private:
    bool open_segment();
    void close_segment();

    std::string header_path_;
    std::string segment_path_;
    std::vector<uint8_t> record_; // kMaxRecordBytes, allocated once
    int header_fd_ = -1;
    int segment_fd_ = -1;
    uint32_t segment_index_ = 0;
    uint32_t segment_frames_ = 0;
    uint32_t total_frames_ = 0;
    uint32_t samples_per_frame_ = 0;
    uint32_t skipped_frames_ = 0;
    std::thread::id owner_;
    std::chrono::steady_clock::time_point last_header_{};
    uint32_t header_total_ = 0; // total_frames as last written
};

// ---- reading

struct SetInfo {
    uint32_t total_frames = 0;
    uint32_t samples_per_frame = 0;
};

enum class OpenStatus {
    Ok,
    Empty,      // "Empty File!" / "Oscilloscope File Open Error"
    NotASet,    // kNotARecorderSet / "Oscilloscope File Open Error"
    ReadFailed, // "Can't perform file operations: Open, Read or Close." / "File Open Error"
};

inline constexpr std::string_view kNotARecorderSet =
    "not a recorder file set (a header under 8 bytes, or counts that do not fit its segments)";

// Reads and checks a header. A header that cannot be opened or counts no frames is an empty set;
// one under 8 bytes, with a frame size of 0 or above 6144 entries, or whose record size does not
// fit segment 0 is not a set (the player would otherwise read records of the wrong size into a
// frame buffer). `total_frames` is then the number of whole records in the segments, which after
// a crash exceeds the header's count by what its last second wrote.
OpenStatus read_set_info(const std::string& header_path, SetInfo& info);

// Loads records of one set. Holds no descriptor between loads.
class SetReader {
public:
    enum class LoadStatus {
        Ok,
        Reset,      // missing or short segment, position beyond it, bad trailer: player to 0
        OpenError,  // "Can't perform file operations: Open, Read or Close." / "Playback Error"
    };

    SetReader();
    // Takes over a checked header.
    void attach(const std::string& header_path, const SetInfo& info);
    void detach();
    bool attached() const { return info_.total_frames > 0; }
    const SetInfo& info() const { return info_; }

    // Record `position` (record position % 100 of segment position / 100) into `buffer`: the
    // samples, clamped into 0..256, then the trailer words. A segment may end in a partial record
    // (a recording that was killed): the whole records before it play.
    LoadStatus load(int32_t position, std::span<uint16_t, files::kDatLoadBufferEntries> buffer,
                     files::DatSettings& settings);
    uint32_t segment_records() const { return segment_records_; }

private:
    std::string header_path_;
    std::string segment_path_;
    std::vector<uint8_t> record_;
    SetInfo info_;
    uint32_t segment_records_ = 0;
};

// Position arithmetic.
constexpr uint32_t segment_of(uint32_t position) { return position / kRecordsPerSegment; }
constexpr uint32_t record_of(uint32_t position) { return position % kRecordsPerSegment; }

} // namespace orv::recorder
