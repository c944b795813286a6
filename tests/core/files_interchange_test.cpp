// SPDX-License-Identifier: MIT
// Captures in the files other programs open: the sigrok session and CSV writers against their
// own readers, the metadata sigrok needs, and damaged files refused with a reason.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/files/csv_capture.h"
#include "core/files/sigrok_session.h"

using namespace orv;
using namespace orv::files;

namespace {

namespace fs = std::filesystem;

// One shared folder under the system temp directory, created on demand; the same name always gives
// the same path.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / "orv_files_interchange";
    fs::create_directories(dir);
    return dir / name;
}

std::vector<uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

// A zip archive of the entries, as bytes.
std::vector<uint8_t> zip_image(const std::vector<std::pair<std::string, std::string>>& entries) {
    // A fixed scratch path, removed first and opened with ZIP_TRUNCATE, so each image holds only
    // these entries.
    const fs::path p = scratch("image.zip");
    fs::remove(p);
    int code = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
    // zip_close writes the archive to disk and returns 0 on success.
    EXPECT_EQ(zip_close(z), 0);
    return slurp(p);
}

// A frame of four pairs, the end-of-data code in the fifth.
const std::vector<uint16_t> kFrame{127, 102, 152, 127, 0, 255, 126, 128, 256, 256};
const TextScaling kScaling{0, 25, 1.0, 0.5, 25.0};

Capture analog_example() { return analog_capture(kFrame, kScaling, {7, 1, 4, 3, 2}); }

Capture logic_example() {
    LogicSettings s = default_logic_settings();
    s.rate_index = 9; // 100 KS/s
    s.sample_count = 16;
    // A takes 0xF0 and 0x81, B takes 0x0F and 0x42, each read most significant bit first, as the
    // expected bits below show.
    const uint16_t entries[] = {0xF0, 0x0F, 0x81, 0x42};
    return logic_capture(s, entries, 8);
}

// Metadata for the hand-built archives: 1 kHz and two analog channels named A and B.
const std::string kAnalogMeta = "[device 1]\nsamplerate=1 kHz\ntotal analog=2\nanalog1=A\nanalog2=B\nunitsize=1\n";
// 16 bytes, four whole float32 values.
const std::string kFourFloats(16, '\0');

} // namespace

TEST(CaptureFromFrames, VoltsRatesAndLogicBits) {
    const Capture a = analog_example();
    EXPECT_EQ(a.samplerate_hz, 250'000u) << "1 ms/div: 2500 samples over ten divisions";
    // Four pairs come before the end-of-data pair, so each channel has four samples.
    ASSERT_EQ(a.samples(), 4u) << "the frame ends before the end-of-data pair";
    EXPECT_EQ(a.analog[0], (std::vector<float>{0.0f, -1.0f, 5.08f, 0.04f}));
    EXPECT_EQ(a.analog[1], (std::vector<float>{0.0f, -0.5f, -3.06f, -0.52f}));
    // The analog rate depends on the time-base index and the model.
    EXPECT_EQ(analog_samplerate_hz(17, 0), 200'000'000u) << "20 ns/div on the 200 MHz model";
    EXPECT_EQ(analog_samplerate_hz(16, 1), 250u) << "1 s/div";

    const Capture l = logic_example();
    EXPECT_EQ(l.samplerate_hz, 100'000u);
    // A: 1111 0000 1000 0001, B: 0000 1111 0100 0010, earliest bit first; A is bit 0.
    EXPECT_EQ(l.logic, (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 1, 2, 0, 0, 0, 0, 2, 1}));
    EXPECT_EQ(logic_samplerate_hz(14), 1'000'000u) << "external clock: one sample a microsecond";
}

TEST(SigrokSession, WrittenFilesReadBackWithTheMetadataSigrokNeeds) {
    for (const Capture& c : {analog_example(), logic_example()}) {
        const fs::path p = scratch(c.is_logic() ? "logic.sr" : "analog.sr");
        // An empty returned string means the write succeeded.
        ASSERT_EQ(write_sigrok_session(p.string(), c), "");
        const std::string meta = sigrok_metadata(c);
        // Only the logic capture names a capture file.
        EXPECT_EQ(meta.find("capturefile=logic-1") != std::string::npos, c.is_logic())
            << "an analog-only file naming a capture file is rejected by sigrok\n" << meta;
        EXPECT_NE(meta.find(c.is_logic() ? "probe2=B\n" : "analog2=B\n"), std::string::npos) << meta;

        // Reading back must give the same rate, names and values for both kinds.
        const SigrokRead r = read_sigrok_session(p.string());
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.capture.samplerate_hz, c.samplerate_hz);
        EXPECT_EQ(r.capture.analog_names, c.analog_names);
        EXPECT_EQ(r.capture.analog, c.analog);
        EXPECT_EQ(r.capture.logic_names, c.logic_names);
        EXPECT_EQ(r.capture.logic, c.logic);
    }
    // Chunks split as sigrok splits long captures are joined.
    const SigrokRead split = decode_sigrok_session(
        zip_image({{"version", "2"}, {"metadata", kAnalogMeta}, {"analog-1-1-1", std::string(8, '\0')},
                   {"analog-1-1-2", std::string(8, '\0')}, {"analog-1-2-1", kFourFloats}}));
    ASSERT_TRUE(split.ok) << split.message;
    EXPECT_EQ(split.capture.samplerate_hz, 1000u);
    EXPECT_EQ(split.capture.analog[0].size(), 4u);
}

TEST(SigrokSession, DamagedFilesAreRefusedWithTheReason) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Valid version and chunks, so only the metadata is at fault.
    const auto with_meta = [](const std::string& meta) {
        return Entries{{"version", "2"}, {"metadata", meta}, {"analog-1-1-1", kFourFloats}, {"analog-1-2-1", kFourFloats}};
    };
    const struct {
        const char* name;
        Entries entries;
        const char* reason;
    } cases[] = {
        {"no version", {{"metadata", kAnalogMeta}}, "no version entry"},
        {"version 3", {{"version", "3"}, {"metadata", kAnalogMeta}}, "version \"3\""},
        {"no metadata", {{"version", "2"}}, "no metadata"},
        {"no device", with_meta("[global]\nx=1\n"), "no [device 1]"},
        {"no rate", with_meta("[device 1]\ntotal analog=2\n"), "no samplerate"},
        {"bad rate", with_meta("[device 1]\nsamplerate=fast\ntotal analog=2\n"), "\"fast\" is not a rate"},
        {"no key", with_meta("[device 1]\nsamplerate\n"), "line 2: no key=value"},
        {"too many", with_meta("[device 1]\nsamplerate=1\ntotal analog=65\n"), "not 0..64"},
        {"empty", with_meta("[device 1]\nsamplerate=1\n"), "no channels"},
        {"missing chunk", with_meta("[device 1]\nsamplerate=1\ntotal analog=3\n"), "analog channel 3"},
        {"probes without data", with_meta("[device 1]\nsamplerate=1\ntotal probes=2\ncapturefile=logic-1\n"),
         "no logic chunks"},
        {"ragged floats",
         {{"version", "2"}, {"metadata", kAnalogMeta}, {"analog-1-1-1", "abcde"}, {"analog-1-2-1", kFourFloats}},
         "whole float32"},
        {"lengths differ",
         {{"version", "2"}, {"metadata", kAnalogMeta}, {"analog-1-1-1", kFourFloats}, {"analog-1-2-1", "abcd"}},
         "different lengths"},
    };
    for (const auto& c : cases) {
        const SigrokRead r = decode_sigrok_session(zip_image(c.entries));
        EXPECT_FALSE(r.ok) << c.name;
        // The reason is matched as a substring of the message.
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.name << ": " << r.message;
    }
    const std::string text = "not a zip";
    const SigrokRead r = decode_sigrok_session(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(r.message, "not a sigrok session (no zip archive)");
}

// Plain numbers and k, M and G suffixes, with or without a space and Hz, are accepted; "1.5" gives
// 1 Hz; an empty text, a lone suffix, trailing characters, a value past the 64-bit range and a
// trailing point are refused.
TEST(SigrokSession, SampleRateTexts) {
    const struct {
        const char* text;
        bool ok;
        uint64_t hz;
    } cases[] = {
        {"250000", true, 250'000}, {"250 kHz", true, 250'000}, {"2.5 MHz", true, 2'500'000},
        {"1G", true, 1'000'000'000}, {"10 Hz", true, 10}, {"1.5", true, 1}, {"", false, 0},
        {"k", false, 0}, {"5 MHz!", false, 0}, {"99999999999999999999", false, 0}, {"1.", false, 0},
    };
    for (const auto& c : cases) {
        uint64_t hz = 0;
        EXPECT_EQ(parse_sigrok_samplerate(c.text, hz), c.ok) << c.text;
        // hz is compared only for accepted texts.
        if (c.ok) {
            EXPECT_EQ(hz, c.hz) << c.text;
        }
    }
}

TEST(CaptureCsv, ReadsBackWhatItWrote) {
    const Capture c = analog_example();
    const std::string text = capture_csv(c);
    // The first line is a note giving the rate.
    EXPECT_EQ(text.substr(0, text.find('\n')), "# sample rate: 250000 Hz");
    // At 250000 Hz one step is 4e-06 s and the trigger is sample 2, so sample 0 is at (0 - 2) /
    // 250000 = -8e-06 s.
    EXPECT_NE(text.find("\ntime (s),A (V),B (V)\n-8e-06,0,0\n-4e-06,-1,-0.5\n0,5.08,-3.06\n"), std::string::npos)
        << "the time from the trigger sample, decimal points\n" << text;
    const CsvRead r = read_capture_csv(text);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.capture.samplerate_hz, c.samplerate_hz);
    EXPECT_EQ(r.capture.trigger_sample, c.trigger_sample);
    EXPECT_EQ(r.capture.analog, c.analog);
    EXPECT_EQ(r.capture.analog_names, c.analog_names);
    EXPECT_EQ(r.capture.notes, c.notes);

    // Without the notes the rate comes from the rows.
    const CsvRead bare = read_capture_csv("time,A\r\n-0.002,1\r\n-0.001,2\r\n0,3\r\n");
    ASSERT_TRUE(bare.ok) << bare.message;
    EXPECT_EQ(bare.capture.samplerate_hz, 1000u);
    EXPECT_EQ(bare.capture.trigger_sample, 2);
}

// A decimal comma splits "-0,001,0,5,1" into five columns; steps of 1 ms then 1.5 ms break even
// spacing; rows 90 s apart give a rate below 1 Hz.
TEST(CaptureCsv, DamagedFilesAreRefusedWithTheLine) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "no heading line"},
        {"0,1,2\n", "line 1: a row before the heading"},
        {"time\n", "line 1: the heading needs the time"},
        {"t,A,B\n0,1,2\n", "fewer than two rows"},
        {"t,A,B\n-0,001,0,5,1\n", "line 2: 5 columns where the heading has 3"},
        {"t,A,B\n0,1,2\n0.001,x,2\n", "line 3: column 2 is not a number"},
        {"t,A\n0,1\n# late\n0.001,1\n", "line 3: a comment among the rows"},
        {"t,A\n0,1\n0,1\n", "second row does not follow"},
        {"t,A\n0,1\n0.001,1\n0.0025,1\n", "row 3 is not evenly spaced at 1000 Hz"},
        {"# sample rate: none\nt,A\n0,1\n0.001,1\n", "\"none\" is not a rate"},
        {"t,A\nnan,1\n0.001,1\n", "line 2: the time is not a number"},
        {"t,A\n0,1\n90,1\n", "sample rate out of 1 Hz"},
    };
    for (const auto& c : cases) {
        // Every damaged text is refused.
        const CsvRead r = read_capture_csv(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.text << " -> " << r.message;
    }
}
