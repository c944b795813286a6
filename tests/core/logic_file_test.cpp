// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "core/logic/logic_file.h"

using namespace orv;

namespace {

// Builds default settings with a rate index, zoom and fine offset away from their defaults, so a
// round trip shows which of them the file keeps. Only sample_count varies between callers, and it
// alone decides the body size.
LogicSettings header(int32_t samples) {
    LogicSettings s = default_logic_settings();
    s.rate_index = 3;
    s.zoom = 4.0;
    s.trigger_fine_offset = -7.5;
    s.sample_count = samples;
    return s;
}

// Entry i is (i * 37) & 0xFF, so every entry lies in 0..255, below the 256 that decoding clamps
// to, and neighbouring entries differ. For example, entry 7 is 259 & 0xFF = 3.
std::vector<uint16_t> record(uint32_t entries) {
    std::vector<uint16_t> r(entries);
    for (uint32_t i = 0; i < entries; ++i) r[i] = static_cast<uint16_t>((i * 37) & 0xFF);
    return r;
}

} // namespace

TEST(LogicFile, SizesFollowTheSampleCount) {
    const auto frame = record(6144);
    // The header is 48 bytes, and the body holds two-byte entries. 800 samples give a 400-byte
    // body (200 entries, as the round trip reads back), and the seven samples past 800 add
    // nothing.
    EXPECT_EQ(encode_logic_file(header(0), frame, 6144).size(), 48u) << "header only";
    EXPECT_EQ(encode_logic_file(header(800), frame, 6144).size(), 48u + 400u);
    EXPECT_EQ(encode_logic_file(header(807), frame, 6144).size(), 48u + 400u) << "whole bytes only";
    // Saving clamps the count into 0 .. 4F, and writes the clamped count.
    const auto negative = encode_logic_file(header(-16), frame, 6144);
    // 100000 is above the largest count, 4 * 6144 = 24576 samples, so the body holds all 6144
    // entries of the frame: 12288 bytes.
    const auto over = encode_logic_file(header(100000), frame, 6144);
    EXPECT_EQ(negative.size(), 48u);
    EXPECT_EQ(over.size(), 48u + 2u * 6144) << "F entries";
    int32_t written = 0;
    // sample_count sits as a four-byte integer at byte offset 40 of the header. Reading it back
    // shows that the clamped count was written, not the one asked for.
    std::memcpy(&written, negative.data() + 40, 4);
    EXPECT_EQ(written, 0);
    std::memcpy(&written, over.data() + 40, 4);
    EXPECT_EQ(written, 4 * 6144);
}

TEST(LogicFile, RoundTripThroughAFile) {
    // The process id in the folder name keeps concurrent runs of the suite from sharing the file.
    const auto dir = std::filesystem::temp_directory_path() / ("orv_gda_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "capture.gda").string();
    const auto frame = record(6144);
    ASSERT_EQ(write_logic_file(path, header(800), frame, 6144), LogicFileStatus::Ok);
    // 448 = 48 header bytes + 200 entries * 2 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 448u);

    LogicSettings loaded;
    // The buffer is prefilled with 999, a value no entry from record() can have, so any slot the
    // read did not write stays visible.
    std::vector<uint16_t> buffer(kLogicFileMaxEntries, 999);
    const LogicFileLoad r = read_logic_file(path, loaded, buffer);
    ASSERT_EQ(r.status, LogicFileStatus::Ok);
    EXPECT_EQ(r.entries, 200u);
    EXPECT_EQ(loaded.sample_count, 800);
    EXPECT_EQ(loaded.zoom, 4.0);
    // The header was written with a fine offset of -7.5, yet loading sets it to zero.
    EXPECT_EQ(loaded.trigger_fine_offset, 0.0) << "a loaded frame has no fine offset";
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 200, buffer.begin()));
    EXPECT_EQ(buffer[200], 999) << "nothing past the file's entries";

    // A header-only file is an empty frame.
    ASSERT_EQ(write_logic_file(path, header(0), frame, 6144), LogicFileStatus::Ok);
    // A file of only the 48-byte header still reads as Ok.
    EXPECT_EQ(read_logic_file(path, loaded, buffer).status, LogicFileStatus::Ok);
    // A file that is not there reports OpenFailed, which is kept apart from the FormatError given
    // for bad content.
    EXPECT_EQ(read_logic_file((dir / "missing.gda").string(), loaded, buffer).status, LogicFileStatus::OpenFailed);
    std::filesystem::remove_all(dir);
}

TEST(LogicFile, BadHeadersAreRejectedWithoutTouchingAnything) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each case names one header field and holds a captureless function that puts it out of range.
    struct Case {
        const char* what;
        void (*bend)(LogicSettings&);
    } cases[] = {
        {"sample_count above the record", [](LogicSettings& s) { s.sample_count = kLogicFileMaxSamples + 8; }},
        {"negative sample_count", [](LogicSettings& s) { s.sample_count = -8; }},
        {"rate_index 15", [](LogicSettings& s) { s.rate_index = 15; }},
        {"rate_index -1", [](LogicSettings& s) { s.rate_index = -1; }},
        {"clock_edge 3", [](LogicSettings& s) { s.clock_edge = 3; }},
        {"zoom 0", [](LogicSettings& s) { s.zoom = 0.0; }},
        {"negative zoom", [](LogicSettings& s) { s.zoom = -1.0; }},
    };
    const auto frame = record(6144);
    // before holds a sample count of 64, not the 800 in the images, so any write by the decoder
    // into the target would show in the byte compare.
    const LogicSettings before = header(64);
    // A rejected image must return FormatError and leave the target settings byte for byte as they
    // were, with buffer[0] still 999. Decoding may only write once the whole header and body have
    // been checked.
    auto check = [&](std::vector<uint8_t> image, const char* what) {
        LogicSettings target = before;
        std::vector<uint16_t> buffer(kLogicFileMaxEntries, 999);
        const LogicFileLoad r = decode_logic_file(image, target, buffer);
        EXPECT_EQ(r.status, LogicFileStatus::FormatError) << what;
        EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0) << what << ": settings untouched";
        EXPECT_EQ(buffer[0], 999) << what << ": buffer untouched";
    };
    for (const auto& c : cases) {
        LogicSettings h = header(800);
        // A valid image is encoded first, then its first bytes are overwritten with the bent
        // settings. This relies on LogicSettings having the same layout as the file header.
        std::vector<uint8_t> image = encode_logic_file(h, frame, 6144);
        c.bend(h);
        std::memcpy(image.data(), &h, sizeof h);
        // 48 + 24576 / 4 * 2 * 2 = 48 + 24576 bytes is more body than any count needs. That way
        // the refusal comes from the bent field, not from a short body.
        image.resize(48 + 24576 / 4 * 2 * 2); // enough entries for any count
        check(image, c.what);
    }
    // A NaN or infinite zoom must be refused like a zero one. Only the header bytes change; the
    // body stays that of 800 samples.
    for (double z : {nan, inf}) {
        LogicSettings h = header(800);
        h.zoom = z;
        std::vector<uint8_t> image = encode_logic_file(header(800), frame, 6144);
        std::memcpy(image.data(), &h, sizeof h);
        check(image, "zoom not finite");
    }
    std::vector<uint8_t> short_body = encode_logic_file(header(800), frame, 6144);
    // With the body one byte short of its 400 bytes, the whole file is refused rather than read in
    // part.
    short_body.pop_back();
    check(short_body, "one byte short");
    // 47 bytes is one byte short of the 48-byte header.
    check(std::vector<uint8_t>(47, 0), "short header");
}

TEST(LogicFile, EntriesAreClampedToTheEndCode) {
    // 16 samples give 4 entries, so the body is bytes 48..55 and entry 0 is bytes 48 and 49.
    std::vector<uint8_t> image = encode_logic_file(header(16), record(4), 6144);
    image[48] = 0xFF;
    image[49] = 0xFF; // entry 0 = 65535
    LogicSettings s;
    std::vector<uint16_t> buffer(kLogicFileMaxEntries);
    ASSERT_EQ(decode_logic_file(image, s, buffer).status, LogicFileStatus::Ok);
    // Any entry above 256 is stored as 256, so the 65535 written above reads back as the end code.
    EXPECT_EQ(buffer[0], 256);
}

TEST(LogicFile, DefaultExtension) {
    // The extension is added only when the name lacks it, and a dot in a folder name does not
    // count as one.
    EXPECT_EQ(with_logic_file_extension("/tmp/run1"), "/tmp/run1.gda");
    EXPECT_EQ(with_logic_file_extension("/tmp/run1.gda"), "/tmp/run1.gda");
    EXPECT_EQ(with_logic_file_extension("/tmp/a.b/run1"), "/tmp/a.b/run1.gda");
}
