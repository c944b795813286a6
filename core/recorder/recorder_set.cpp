// SPDX-License-Identifier: MIT
#include "core/recorder/recorder_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace orv::recorder {
namespace {

constexpr std::size_t kDigitsCapacity = 12;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool write_all(int fd, const uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool pwrite_all(int fd, const uint8_t* p, std::size_t n, off_t at) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
        at += w;
    }
    return true;
}

// Bytes read; fewer than asked at the end of the file.
std::size_t pread_all(int fd, uint8_t* p, std::size_t n, off_t at) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Size of a file, or -1 when it cannot be looked at.
long long file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

} // namespace

std::array<uint8_t, kHeaderBytes> new_header_image() {
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), kSignature.data(), kSignature.size());
    return h;
}

void segment_path(std::string& out, const std::string& header_path, uint32_t index) {
    char digits[kDigitsCapacity];
    const auto r = std::to_chars(digits, digits + sizeof digits, index);
    out.assign(header_path);
    out.append(digits, static_cast<std::size_t>(r.ptr - digits));
}

files::DatSettings trailer_of(const Torv& s) {
    return files::DatSettings{s.time_base, s.a_volt_div, s.b_volt_div, s.a_position, s.b_position};
}

// ------------------------------------------------------------------ writer

Recorder::Recorder() : record_(kMaxRecordBytes) {}

Recorder::~Recorder() { close(); }

Recorder::CreateStatus Recorder::create(const std::string& header_path) {
    close();
    header_path_ = header_path;
    segment_path_.reserve(header_path.size() + kDigitsCapacity);
    segment_index_ = segment_frames_ = total_frames_ = samples_per_frame_ = skipped_frames_ = header_total_ = 0;
    owner_ = std::this_thread::get_id();
    header_fd_ = ::open(header_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto image = new_header_image();
    if (header_fd_ < 0 || !write_all(header_fd_, image.data(), image.size())) {
        if (header_fd_ >= 0) ::close(header_fd_);
        header_fd_ = -1;
        return CreateStatus::HeaderFailed;
    }
    last_header_ = std::chrono::steady_clock::now();
    // The segments of a set this one replaces go: the reader counts records by the segments, and
    // an old full segment 1 would otherwise extend a new set killed right after its segment 0.
    for (uint32_t index = 1;; ++index) {
        segment_path(segment_path_, header_path_, index);
        if (::unlink(segment_path_.c_str()) != 0) break;
    }
    return open_segment() ? CreateStatus::Ok : CreateStatus::SegmentFailed;
}

bool Recorder::open_segment() {
    segment_path(segment_path_, header_path_, segment_index_);
    segment_fd_ = ::open(segment_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return segment_fd_ >= 0;
}

void Recorder::close_segment() {
    if (segment_fd_ >= 0) ::close(segment_fd_);
    segment_fd_ = -1;
}

Recorder::AppendStatus Recorder::append(const Sample* frame, uint32_t length, uint32_t frame_count,
                                        const files::DatSettings& trailer) {
    if (segment_fd_ < 0) return AppendStatus::NotOpen;
    if (std::this_thread::get_id() != owner_) return AppendStatus::WrongThread;
    if (length == 0 || length != frame_count) return AppendStatus::Partial;
    // A set that mixed two frame sizes could not be read back at all: the first record fixes it.
    if (length > kMaxSamplesPerFrame || (samples_per_frame_ != 0 && length != samples_per_frame_)) {
        ++skipped_frames_;
        return AppendStatus::OtherSize;
    }
    const bool first = samples_per_frame_ == 0;
    const std::size_t size = record_bytes(length);
    uint8_t* p = record_.data();
    for (uint32_t i = 0; i < length; ++i) put16(p + 2 * i, frame[i]);
    uint8_t* t = p + 2 * length;
    put16(t, trailer.time_base);
    put16(t + 2, trailer.a_volt_div);
    put16(t + 4, trailer.b_volt_div);
    put16(t + 6, static_cast<uint16_t>(trailer.a_position + files::kDatPositionBias));
    put16(t + 8, static_cast<uint16_t>(trailer.b_position + files::kDatPositionBias));
    if (!write_all(segment_fd_, p, size)) {
        // A partial record would shift every record after it: cut back to the last whole one.
        const auto boundary = static_cast<off_t>(segment_frames_ * size);
        [[maybe_unused]] const int cut = ::ftruncate(segment_fd_, boundary);
        ::lseek(segment_fd_, boundary, SEEK_SET);
        // The header's counts must agree with the records on disk now, not a second later: the
        // next write of a full disk may be a kill. Rewriting the first 8 bytes needs no new space.
        refresh_header();
        return AppendStatus::WriteFailed;
    }
    if (first) samples_per_frame_ = length;
    ++segment_frames_;
    ++total_frames_;
    if (segment_frames_ >= kRecordsPerSegment) {
        close_segment();
        segment_frames_ = 0;
        ++segment_index_;
        update_header();
        if (!open_segment()) {
            close();
            return AppendStatus::SegmentFailed;
        }
    } else if (first || std::chrono::steady_clock::now() - last_header_ >= header_interval) {
        update_header();
    }
    return AppendStatus::Written;
}

bool Recorder::update_header() {
    if (header_fd_ < 0) return false;
    last_header_ = std::chrono::steady_clock::now();
    header_total_ = total_frames_;
    uint8_t counts[8];
    put32(counts, total_frames_);
    put32(counts + 4, samples_per_frame_);
    return pwrite_all(header_fd_, counts, sizeof counts, 0);
}

bool Recorder::refresh_header() { return header_total_ == total_frames_ || update_header(); }

bool Recorder::close() {
    if (header_fd_ < 0 && segment_fd_ < 0) return true;
    bool ok = update_header();
    close_segment();
    if (header_fd_ >= 0 && ::close(header_fd_) != 0) ok = false;
    header_fd_ = -1;
    return ok;
}

// ------------------------------------------------------------------ reader

OpenStatus read_set_info(const std::string& header_path, SetInfo& info) {
    info = {};
    Fd f(::open(header_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return OpenStatus::Empty;
    uint8_t counts[8];
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return OpenStatus::ReadFailed;
    if (st.st_size < static_cast<off_t>(sizeof counts)) return OpenStatus::NotASet;
    if (pread_all(f.fd, counts, sizeof counts, 0) != sizeof counts) return OpenStatus::ReadFailed;
    const uint32_t total = get32(counts);
    const uint32_t samples = get32(counts + 4);
    if (total == 0) return OpenStatus::Empty;
    if (samples == 0 || samples > kMaxSamplesPerFrame) return OpenStatus::NotASet;
    // The segments decide how many frames play, not the count: a recording that was killed wrote
    // its records whole but counted them up to a second late. The chain of segments goes on while
    // each holds exactly 100 records; the first that holds fewer ends it with its whole records
    // (a partial one may follow them). Segment 0 must hold at least one record and no more than
    // 100 of this size, or the header belongs to other segments.
    const long long r = static_cast<long long>(record_bytes(samples));
    const long long full = r * kRecordsPerSegment;
    std::string seg;
    uint64_t records = 0;
    for (uint32_t index = 0; records + kRecordsPerSegment <= UINT32_MAX; ++index) {
        segment_path(seg, header_path, index);
        const long long size = file_size(seg);
        if (size < r || size > full) {
            if (index == 0) return OpenStatus::NotASet;
            break;
        }
        records += static_cast<uint64_t>(size / r);
        if (size / r < kRecordsPerSegment) break;
    }
    info.total_frames = static_cast<uint32_t>(records);
    info.samples_per_frame = samples;
    return OpenStatus::Ok;
}

SetReader::SetReader() : record_(kMaxRecordBytes) {}

void SetReader::attach(const std::string& header_path, const SetInfo& info) {
    header_path_ = header_path;
    segment_path_.reserve(header_path.size() + kDigitsCapacity);
    info_ = info;
    segment_records_ = 0;
}

void SetReader::detach() {
    info_ = {};
    segment_records_ = 0;
}

SetReader::LoadStatus SetReader::load(int32_t position, std::span<uint16_t, files::kDatLoadBufferEntries> buffer,
                                      files::DatSettings& settings) {
    if (!attached()) return LoadStatus::Reset;
    const auto pos = static_cast<uint32_t>(position < 0 ? 0 : position);
    segment_path(segment_path_, header_path_, segment_of(pos));
    Fd f(::open(segment_path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return errno == ENOENT || errno == ENOTDIR ? LoadStatus::Reset : LoadStatus::OpenError;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return LoadStatus::OpenError;
    const std::size_t r = record_bytes(info_.samples_per_frame);
    const auto length = static_cast<std::size_t>(st.st_size);
    if (length < 20) return LoadStatus::Reset;
    const std::size_t records = length / r;
    segment_records_ = static_cast<uint32_t>(std::min<std::size_t>(records, kRecordsPerSegment + 1));
    if (records == 0 || records > kRecordsPerSegment || record_of(pos) >= records) return LoadStatus::Reset;
    const auto at = static_cast<off_t>(record_of(pos) * r);
    if (pread_all(f.fd, record_.data(), r, at) != r) return LoadStatus::Reset;
    // The data file's own rule decides whether the trailer can be drawn (a time base above 23
    // is not a record of this program).
    const files::DatLoad d = files::decode_dat(std::span<const uint8_t>(record_.data(), r), buffer);
    if (d.status != files::DatStatus::Ok || d.entries != info_.samples_per_frame) return LoadStatus::Reset;
    settings = d.settings;
    return LoadStatus::Ok;
}

} // namespace orv::recorder
