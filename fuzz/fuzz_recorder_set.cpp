// SPDX-License-Identifier: MIT
// Arbitrary recorder file sets through the header check and the record reader: the first bytes
// become the header, the rest segments 0 and 1 (split where the input says). Whatever the files
// hold, the set counts no more records than the two segments can hold, and a record is only
// accepted with samples within 0..256 and its frame size from the header.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "core/recorder/recorder_set.h"

namespace {

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

const std::string& folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/orv_fuzz_recorder_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::recorder;
    if (size < 2) return 0;
    const size_t header_size = data[0] % 101;
    const std::string header = folder() + "/set.orv";
    data += 1;
    size -= 1;
    const size_t h = header_size < size ? header_size : size;
    put(header, data, h);
    data += h;
    size -= h;
    const size_t split = size ? (size * data[0]) / 256 : 0;
    put(header + "0", data, split);
    put(header + "1", data + split, size - split);

    SetInfo info;
    if (read_set_info(header, info) != OpenStatus::Ok) return 0;
    if (info.total_frames == 0 || info.samples_per_frame == 0 || info.samples_per_frame > kMaxSamplesPerFrame)
        std::abort();
    // The frames are counted in the segments, and only two exist.
    if (info.total_frames > 2 * kRecordsPerSegment) std::abort();
    static std::array<uint16_t, orv::files::kDatLoadBufferEntries> buffer;
    SetReader reader;
    reader.attach(header, info);
    const int32_t last = static_cast<int32_t>(info.total_frames > INT32_MAX ? INT32_MAX : info.total_frames - 1);
    for (int32_t position : {0, 1, 99, 100, 101, last, -5}) {
        orv::files::DatSettings s;
        if (reader.load(position, buffer, s) != SetReader::LoadStatus::Ok) continue;
        if (s.time_base > orv::files::kDatMaxTimeBase) std::abort();
        for (uint32_t i = 0; i < info.samples_per_frame; ++i)
            if (buffer[i] > 256) std::abort();
    }
    return 0;
}
