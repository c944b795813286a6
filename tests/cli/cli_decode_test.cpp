// SPDX-License-Identifier: MIT
// Protocol decoding from the command line, judged by sigrok-cli: captures of the simulator's bus
// patterns decoded by "decode --pd" give the annotations sigrok-cli prints for the same samples
// (the logic VCD export, or a VCD of the thresholded analog inputs), sample numbers within one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/decode/decode_feed.h"
#include "core/files/dat_file.h"
#include "core/logic/vcd_writer.h"
#include "core/scope/scope_context.h"
#include "core/scope/tables.h"
#include "tests/cli/cli_fixture.h"

namespace {

namespace fs = std::filesystem;

// One annotation as both programs print it with sample numbers: first sample, last sample, then
// the text.
struct Line {
    long long start = 0, end = 0;
    std::string text; // "uart-1: 48"
};

// Keeps only lines that start with "START-END", so warnings mixed in from stderr are skipped.
// "120-450 uart-1: 48" gives 120, 450 and "uart-1: 48".
std::vector<Line> annotation_lines(const std::string& out) {
    std::vector<Line> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        Line x;
        char dash = 0;
        std::istringstream f(l);
        if (!(f >> x.start >> dash >> x.end) || dash != '-') continue;
        // The text is the rest of the line after the spaces that follow the range.
        std::getline(f >> std::ws, x.text);
        lines.push_back(x);
    }
    return lines;
}

class CliDecode : public orv::test::CliFixture {
protected:
    // Runs cmd through the shell and replaces out with its output, with stderr merged or
    // discarded. It returns the exit code, or -1 when popen fails.
    static int shell(const std::string& cmd, std::string* out, bool with_stderr = false) {
        std::FILE* p = ::popen((cmd + (with_stderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        std::size_t n;
        out->clear();
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
        return orv::test::exit_code(::pclose(p));
    }
    int cli(const std::string& args, std::string* out, bool with_stderr = false) const {
        return shell(cli_command() + args, out, with_stderr);
    }
    // A file in the fixture's temporary directory, which each test writes its captures into.
    std::string path(const char* name) const { return (tmp_ / name).string(); }
    // Every test here compares with sigrok-cli, so without it the test is skipped. The IsSkipped
    // check avoids running the shell when the base fixture has already skipped.
    void SetUp() override {
        CliFixture::SetUp();
        std::string out;
        if (!IsSkipped() && shell("command -v sigrok-cli", &out) != 0) GTEST_SKIP() << "sigrok-cli is not installed";
    }

    // Ours against sigrok-cli's, row by row.
    void expect_same(const std::string& file, const std::string& vcd, long long downsample, const std::string& stack,
                     const std::string& decoder, const std::string& row, std::size_t at_least) {
        // Decodes file with our CLI and vcd with sigrok-cli, showing only the given decoder row.
        // downsample turns VCD time steps back into capture samples, so both count the same
        // samples. It requires at least at_least annotations, the same count, equal texts, and
        // ends within one sample.
        SCOPED_TRACE(stack + " " + row);
        std::string ours, theirs;
        ASSERT_EQ(cli("decode " + file + " --pd " + stack + " --rows " + decoder + "=" + row + " --samplenum", &ours, true), 0)
            << ours;
        // Both outputs carry the START-END prefix, so annotation_lines parses them alike.
        ASSERT_EQ(shell("sigrok-cli -i " + vcd + " -I vcd:downsample=" + std::to_string(downsample) + " -P " + stack +
                            " -A " + decoder + "=" + row + " --protocol-decoder-samplenum",
                        &theirs),
                  0);
        const auto a = annotation_lines(ours), b = annotation_lines(theirs);
        ASSERT_GE(a.size(), at_least) << ours;
        ASSERT_EQ(a.size(), b.size()) << "ours:\n" << ours << "sigrok-cli:\n" << theirs;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].text, b[i].text) << i;
            EXPECT_LE(std::llabs(a[i].start - b[i].start), 1) << i << " " << a[i].text;
            EXPECT_LE(std::llabs(a[i].end - b[i].end), 1) << i << " " << a[i].text;
        }
    }
};

} // namespace

// For each bus, a logic capture of the simulator's pattern is converted to VCD, and each listed
// row is decoded by both programs; each row needs at least 10 annotations.
TEST_F(CliDecode, LogicCapturesDecodeAsSigrokDecodesTheirVcd) {
    struct Case {
        const char* name;
        int rate;
        const char* pattern;
        const char* stack;
        const char* decoder;
        std::vector<const char*> rows;
    };
    const Case cases[] = {
        {"uart", 7, "--sim-logic-b uart:19200:Hello", "uart:baudrate=19200:rx=B", "uart", {"rx-data"}},
        {"i2c", 5, "--sim-bus i2c:0x50:A1B2C3", "i2c:scl=A:sda=B", "i2c", {"addr-data", "bits"}},
        {"spi", 6, "--sim-bus spi:A55A01", "spi:clk=A:mosi=B", "spi", {"mosi-data", "mosi-bits"}},
    };
    for (const Case& c : cases) {
        const std::string gda = path(c.name) + ".gda", vcd = path(c.name) + ".vcd";
        std::string out;
        ASSERT_EQ(cli("capture --simulate --logic --rate " + std::to_string(c.rate) + " " + c.pattern + " --out " + gda, &out, true), 0)
            << out;
        ASSERT_EQ(cli("convert " + gda + " --to-vcd " + vcd, &out, true), 0) << out;
        // steps_per_sample is the number of VCD time steps per capture sample at this rate, which
        // is the downsample that maps sigrok-cli's samples back to ours.
        for (const char* row : c.rows)
            expect_same(gda, vcd, orv::vcd_timescale(c.rate).steps_per_sample, c.stack, c.decoder, row, 10);
    }
}

// The analog inputs thresholded as the decoders see them, written as a VCD at the time base's
// rate (one nanosecond a step).
long long write_threshold_vcd(const std::string& dat, const std::string& vcd, int model) {
    // Returns the nanoseconds per sample, or 0 when the file does not load or the sample period is
    // not a whole number of nanoseconds, since VCD times are integers. Each entry of bits holds A
    // in bit 0 and B in bit 1; e.g. 1 MS/s gives a step of 1000.
    std::vector<uint16_t> buffer(orv::files::kDatLoadBufferEntries);
    const auto r = orv::files::read_dat_file(dat, std::span<uint16_t, orv::files::kDatLoadBufferEntries>(buffer));
    if (r.status != orv::files::DatStatus::Ok) return 0;
    orv::decode::AnalogScaling sc;
    sc.position = {r.settings.a_position, r.settings.b_position};
    sc.volts_per_div = {orv::volts_per_div(r.settings.a_volt_div), orv::volts_per_div(r.settings.b_volt_div)};
    sc.counts_per_div = orv::kCountsPerDivNeutral;
    std::vector<uint8_t> bits;
    orv::decode::Thresholder t;
    t.convert(std::span<const uint16_t>(buffer.data(), r.entries), sc, {}, true, bits);
    const double ns = 1e9 / orv::decode::analog_samplerate(r.settings.time_base, model);
    if (std::fabs(ns - std::round(ns)) > 1e-6) return 0;
    const auto step = static_cast<long long>(std::round(ns));
    std::ofstream f(vcd);
    f << "$timescale 1 ns $end\n$scope module orv $end\n$var wire 1 ! A $end\n$var wire 1 \" B $end\n"
         "$upscope $end\n$enddefinitions $end\n";
    // -1 matches no sample, so the first sample is always written.
    int last = -1;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Only changes are written, each as a timestamp followed by both wires.
        if (bits[i] == last) continue;
        f << "#" << static_cast<long long>(i) * step << "\n" << (bits[i] & 1) << "!\n" << ((bits[i] >> 1) & 1) << "\"\n";
        last = bits[i];
    }
    // A closing timestamp marks the end of the last sample, so the final level keeps its length.
    f << "#" << static_cast<long long>(bits.size()) * step << "\n";
    return step;
}

TEST_F(CliDecode, AnalogCapturesDecodeAsSigrokDecodesTheirThresholdedBits) {
    struct Case {
        const char* name;
        int time_base;
        const char* pattern;
        const char* stack;
        const char* decoder;
        const char* row;
        std::size_t at_least;
    };
    const Case cases[] = {
        {"uart", 6, "--sim-signal-b uart:19200:Hi", "uart:baudrate=19200:rx=B", "uart", "rx-data", 5},
        {"i2c", 4, "--sim-bus i2c:0x50:A1B2", "i2c:scl=A:sda=B", "i2c", "addr-data", 15},
    };
    for (const Case& c : cases) {
        const std::string dat = path(c.name) + ".dat", vcd = path(c.name) + ".vcd";
        std::string out;
        ASSERT_EQ(cli("capture --simulate --timebase " + std::to_string(c.time_base) + " --volts-a 4 --volts-b 4 " +
                          c.pattern + " --out " + dat,
                      &out, true),
                  0)
            << out;
        // The step follows from the capture's time base, so using it as the downsample numbers
        // sigrok-cli's samples as the capture does.
        const long long step = write_threshold_vcd(dat, vcd, orv::kDefaultDeviceModel);
        ASSERT_GT(step, 0);
        expect_same(dat, vcd, step, c.stack, c.decoder, c.row, c.at_least);
    }
}

// Bad decoder arguments exit with code 2 and a message that starts with the program's name; the
// remaining checks expect exit code 0.
TEST_F(CliDecode, ProblemsAreSaidInTheProgramsWords) {
    std::string out;
    ASSERT_EQ(cli("capture --simulate --logic --rate 7 --sim-logic-b uart:19200:Hi --out " + path("u.gda"), &out, true), 0) << out;
    struct Case {
        const char* args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {" --pd nosuch:rx=A", 2, "orv5800-cli decode: no decoder \"nosuch\" in the decoder library"},
        {" --pd uart:rx=Q", 2, "orv5800-cli decode: decoder uart: rx=Q: a channel is A or B"},
        {" --pd uart:rx=B:baudrate=x", 2, "orv5800-cli decode: decoder uart: baudrate=x: not a whole number"},
        {" --pd i2c:sda=B", 2, "orv5800-cli decode: decoder i2c: channel scl is not mapped (scl=A or scl=B)"},
        {" --pd uart:rx=B --rows uart=nosuchrow", 2, "orv5800-cli decode: decoder uart has no row or class \"nosuchrow\""},
        {" --pd 'uart:rx=B:baudrate=19200' --threshold C=1", 2, "orv5800-cli decode: --threshold needs A=VOLTS"},
    };
    // Only the start of the output is compared, so text after the message may vary.
    for (const Case& c : cases) {
        EXPECT_EQ(cli("decode " + path("u.gda") + c.args, &out, true), c.code) << c.args;
        EXPECT_EQ(out.substr(0, std::string(c.message).size()), c.message) << c.args << "\n" << out;
    }
    // An analog input that never crosses its threshold says so.
    ASSERT_EQ(cli("capture --simulate --timebase 7 --sim-signal-b dc::2 --out " + path("flat.dat"), &out, true), 0) << out;
    // A steady 2 V on B never crosses the threshold; this is reported but still exits 0.
    EXPECT_EQ(cli("decode " + path("flat.dat") + " --pd uart:rx=B", &out, true), 0);
    EXPECT_NE(out.find("orv5800-cli decode: input B: no transitions\n"), std::string::npos) << out;
    // Without --pd the bytes, as always.
    ASSERT_EQ(cli("decode " + path("u.gda"), &out, true), 0);
    // Without --pd the output starts with channel A's bytes.
    EXPECT_EQ(out.substr(0, 3), "A: ");
    // The list: the id first, then the long name.
    ASSERT_EQ(cli("decode --list-decoders", &out), 0);
    // The search includes both newlines, so the id and long name must form a whole line.
    EXPECT_NE(out.find("\nuart Universal Asynchronous Receiver/Transmitter\n"), std::string::npos);
}

// Streamed sources are decoded from the packets as they arrive: every byte whole across the
// frames' boundaries (a frame decoded on its own would cut one at each end). Where the engine
// drops packets (it sets the instrument up anew after the first frame) the stream restarts: a
// gap in the sample numbers, after which the first byte may be cut.
TEST_F(CliDecode, LiveStreamsDecodeEveryByteWholeAcrossFrames) {
    struct Case {
        const char* source;
        const char* stack;
        std::size_t bytes_in_one_frame;
    };
    // bytes_in_one_frame is how many characters a single frame holds; the longest unbroken run
    // must exceed twice that.
    const Case cases[] = {
        // 50KS/S: 24576 samples a frame, 0.49 s, about 235 characters at 9600 baud.
        {"--logic --rate 10 --sim-logic-b uart:9600:Hello", "uart:baudrate=9600:rx=B", 235},
        // 20mS/Div: 12.5 kS/s in the packets, a frame of 200 ms, 12 characters at 1200 baud.
        {"--timebase 11 --volts-b 4 --sim-signal-b uart:1200:Hello", "uart:baudrate=1200:rx=B", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string out;
        ASSERT_EQ(cli(std::string("capture --simulate ") + c.source + " --frames 4 --pd " + c.stack +
                          " --rows uart=rx-data --samplenum",
                      &out, true),
                  0)
            << out;
        // Four frames are captured and decoded live, and the rx-data annotations are collected in
        // order.
        const auto lines = annotation_lines(out);
        ASSERT_GT(lines.size(), 2u);
        // The smallest start-to-start gap stands for one character time.
        long long spacing = lines[1].start - lines[0].start;
        for (std::size_t i = 1; i < lines.size(); ++i) spacing = std::min(spacing, lines[i].start - lines[i - 1].start);
        // Runs of bytes without a gap; each after its first byte is the text, repeated.
        std::vector<std::string> runs(1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A gap of more than two character times marks a restart of the stream, which begins a
            // new run.
            if (i > 0 && lines[i].start - lines[i - 1].start > 2 * spacing) runs.emplace_back();
            // substr(8) skips "uart-1: ", and the rest is the byte in hex.
            runs.back() += static_cast<char>(std::stoi(lines[i].text.substr(8), nullptr, 16));
        }
        std::size_t longest = 0;
        for (const std::string& run : runs) {
            longest = std::max(longest, run.size());
            // The first byte of a run may be cut, so only the rest must be a piece of the repeated
            // text.
            const std::string after_first = run.substr(1);
            // The text is repeated to one "Hello" longer than the run, so a run that starts
            // anywhere within the word still fits.
            std::string repeated;
            while (repeated.size() < after_first.size() + 5) repeated += "Hello";
            EXPECT_NE(repeated.find(after_first), std::string::npos) << run;
        }
        // A run longer than two frames' worth must cover at least two frame boundaries, so bytes
        // were decoded whole across them.
        EXPECT_GT(longest, 2 * c.bytes_in_one_frame) << out;
    }
}
