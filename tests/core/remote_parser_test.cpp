// SPDX-License-Identifier: MIT
// The remote command layer on its own: header and number parsing, what each setting command
// asks of the front panel (with its range checks), the error queue and the per-client buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/remote/client_session.h"
#include "core/remote/scpi_parser.h"
#include "core/remote_fakes.h"

using namespace orv;
using namespace orv::remote;
using orv::test::RemoteRig;

TEST(RemoteParser, HeadersMatchLongAndShortFormsWithSuffixes) {
    struct Case {
        const char* header;
        const char* pattern;
        bool match;
        int suffix;
    };
    const Case cases[] = {
        {"CHAN1:SCAL", "CHANnel#:SCALe", true, 1},
        {"channel2:scale", "CHANnel#:SCALe", true, 2},
        {"Chan:Scal", "CHANnel#:SCALe", true, 1},   // no suffix reads as 1
        {"CHANN1:SCAL", "CHANnel#:SCALe", false, 0}, // neither short nor long
        {"CHAN1:SCAL:X", "CHANnel#:SCALe", false, 0},
        {"CHAN1", "CHANnel#:SCALe", false, 0},
        {"TRIG1:SWE", "TRIGger:SWEep", false, 0},   // no suffix where none is taken
        {"syst:err:next", "SYSTem:ERRor:NEXT", true, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> suffixes;
        EXPECT_EQ(match_header(c.header, c.pattern, &suffixes), c.match) << c.header;
        if (c.match && c.suffix) {
            EXPECT_EQ(suffixes.at(0), c.suffix) << c.header;
        }
    }
}

TEST(RemoteParser, NumbersTakeSiMultipliersAndTheirOwnUnitOnly) {
    struct Case {
        const char* text;
        const char* unit;
        double value; // NAN: rejected
    };
    const Case cases[] = {
        {"1mV", "V", 1e-3},     {"2E-3", "V", 2e-3},   {" 500 mv ", "V", 0.5},  {"+5", "V", 5},
        {"-1.5V", "V", -1.5},   {"10us", "S", 10e-6},  {"1MS", "S", 1e-3},      {"1MAHZ", "HZ", 1e6},
        {"1MHZ", "HZ", 1e6},    {"30%", "PCT", 30},    {"1kV", "V", 1e3},       {"1mS", "V", NAN},
        {"", "V", NAN},         {"V", "V", NAN},       {"1e999", "V", NAN},     {"nan", "V", NAN},
        {"--1", "V", NAN},      {"1 2", "V", NAN},     {"0x10", "", NAN},       {"1E", "V", NAN},
    };
    for (const Case& c : cases) {
        const auto v = parse_number(c.text, c.unit);
        if (std::isnan(c.value)) {
            EXPECT_FALSE(v) << c.text;
        } else {
            ASSERT_TRUE(v) << c.text;
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(RemoteParser, LinesSplitAtSemicolonsOutsideQuotes) {
    std::vector<ParsedCommand> cmds;
    split_line(" *IDN? ;:chan1:scal 1 ; ;SAVE:WAV \"a;b\", 2", cmds);
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_TRUE(cmds[0].common && cmds[0].query);
    EXPECT_EQ(cmds[0].header, "IDN");
    EXPECT_EQ(cmds[1].header, "chan1:scal");
    ASSERT_EQ(cmds[1].args.size(), 1u);
    EXPECT_EQ(cmds[1].args[0], "1");
    ASSERT_EQ(cmds[2].args.size(), 2u);
    EXPECT_EQ(cmds[2].args[0], "\"a;b\"");
    for (const char* bad : {"CHAN1::SCAL 1", "CHAN1:SCAL,1", "CHAN1:SCAL 1,", "SAVE:WAV \"x", ":", "1abc", "*A:B"}) {
        split_line(bad, cmds);
        ASSERT_EQ(cmds.size(), 1u) << bad;
        EXPECT_TRUE(cmds[0].syntax_error) << bad;
    }
}

// What each setting command asks of the front panel, and what it refuses, with the start-up
// settings (5 V/div, probe x1, counts_per_div 25, 100 MHz model).
TEST(RemoteCommands, SettingsReachThePanelWithinTheControlsRanges) {
    struct Case {
        const char* line;
        const char* call;  // expected port call, "" for none
        int error;         // expected first error, 0 for none
    };
    const Case cases[] = {
        {":CHAN1:SCAL 1", "volt_div 0 4", 0},        // 1 V is index 4
        {":CHAN2:SCAL 0.3", "volt_div 1 3", 0},      // nearest at or above: 0.5 V
        {":CHAN1:SCAL 1mV", "volt_div 0 8", 0},      // below every range: the smallest, 10 mV
        {":CHAN1:SCAL 2.0001", "volt_div 0 6", 0},   // just above 2 V: 5 V, never the unused 7
        {":CHAN1:SCAL 6", "", -222},
        {":CHAN1:SCAL 0", "", -222},
        {":CHAN3:SCAL 1", "", -114},
        {":CHAN1:SCAL", "", -109},
        {":CHAN1:SCAL 1,2", "", -108},
        {":CHAN1:SCAL fast", "", -102},
        {":CHAN1:POS 1", "position 0 25", 0},
        {":CHAN2:POS -5.04", "position 1 -126", 0},
        {":CHAN2:POS 5.1", "", -222},
        {":CHAN1:COUP ac", "coupling 0 2", 0},
        {":CHAN2:COUPLING GND", "coupling 1 1", 0},
        {":CHAN2:COUP XYZ", "", -224},
        {":CHAN1:PROB 10", "probe 0 1", 0},
        {":CHAN1:PROB 3", "", -222},
        {":TRIG:SOUR CHAN2", "source 1", 0},
        {":TRIG:SOUR CHAN3", "", -224},
        {":TRIG:SLOP NEG", "edge 0", 0},
        {":TRIG:SLOP LEVEL", "edge 4", 0},
        {":TRIG:LEV 1", "level 5", 0},               // 1 V at 5 V/div = 5 counts
        {":TRIG:LEV 26", "", -222},
        {":TRIG:POS 30", "percent 30", 0},
        {":TRIG:POS 95", "", -222},                  // the placement slider stops at 90
        {":TIM:SCAL 1ms", "time_base 7", 0},
        {":TIM:SCAL 3e-3", "time_base 8", 0},        // 2 ms is nearer than 5 ms
        {":TIM:SCAL 1e-9", "time_base 17", 0},       // 20 ns, the fastest of a 100 MHz model
        {":TIM:SCAL -1", "", -222},
        {":STOP", "run 0", 0},
        {":RUN", "run 1", 0},
        {":TRIG:SWE NORM", "run 2", 0},
        {"*RST", "reset", 0},
        {":CHAN1:FOO 1", "", -113},
        {"*IDN", "", -113},
        {":MEAS:VPP CHAN1", "", -113},               // measurements are queries only
    };
    for (const Case& c : cases) {
        RemoteRig rig;
        EXPECT_EQ(rig.run(c.line), "") << c.line;
        const std::string call = rig.port.calls.empty() ? "" : rig.port.calls.back();
        EXPECT_EQ(call, c.call) << c.line;
        const std::string error = rig.run(":SYST:ERR?");
        EXPECT_EQ(std::stoi(error), c.error) << c.line << " -> " << error;
    }
}

TEST(RemoteCommands, SlowerModelsAreNeverGivenTheTimeBasesTheirKnobRefuses) {
    RemoteRig rig;
    rig.ctx.device_model = 3; // 20 MHz: no 20 ns or 50 ns
    rig.run(":TIM:SCAL 20ns");
    EXPECT_EQ(rig.port.calls.back(), "time_base 19");
    rig.ctx.device_model = 2; // 60 MHz: no 20 ns
    rig.run(":TIM:SCAL 20ns");
    EXPECT_EQ(rig.port.calls.back(), "time_base 18");
}

TEST(RemoteCommands, QueriesAnswerInOneLineAndNoFrameMeasuresAsNotANumber) {
    RemoteRig rig;
    EXPECT_EQ(rig.run("*IDN?"), "Talvor,RTM5800,0,2.10");
    EXPECT_EQ(rig.run(":CHAN1:SCAL?;:TIM:SCAL?;:CHAN2:COUP?;:TRIG:SLOP?;:TRIG:SOUR?;*OPC?"),
              "5.000000E+00;1.000000E-03;DC;POS;CHAN1;1");
    EXPECT_EQ(rig.run(":CHAN1:SCAL 1"), "");
    EXPECT_EQ(rig.run(":MEAS:VPP? CHAN1;:MEAS:FREQ? CHAN2"), "9.910000E+37;9.910000E+37");
    EXPECT_EQ(rig.run(":WAV:POIN?"), "0");
    EXPECT_EQ(rig.run(":CHAN2:DISP OFF;:CHAN2:DISP?;:CHAN1:DISP?"), "0;1");
    EXPECT_EQ(rig.run(":WAV:FORM WORD;:WAV:FORM?;:WAV:SOUR CHAN2;:WAV:SOUR?"), "WORD;CHAN2");
}

// A reading of a clipped trace is answered and queues "Data questionable"; the other channel's
// are not.
TEST(RemoteCommands, MeasurementOfAClippedTraceQueuesDataQuestionable) {
    RemoteRig rig;
    Sample* f = rig.scope.load_buffer();
    for (uint32_t i = 0; i < 3072; ++i) {
        f[2 * i] = (i / 100) % 2 ? 0 : 177; // A clipped at code 0
        f[2 * i + 1] = (i / 100) % 2 ? 1 : 254;
    }
    rig.scope.show_loaded_frame(6144);
    for (const char* item : {"VAV", "VRMS", "VMAX", "VMIN", "VPP", "FREQ"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(rig.run(std::string(":MEAS:") + item + "? CHAN1").empty());
        EXPECT_EQ(rig.run(":SYST:ERR?"), "-231,\"Data questionable\"");
        EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");
        rig.run(std::string(":MEAS:") + item + "? CHAN2");
        EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");
    }
    // The value itself: code 0 reads 127 counts above the zero.
    const double vpd = rig.ctx.frame_settings.a_volts_per_div;
    const double counts = 127.0 - rig.ctx.frame_settings.a_position;
    EXPECT_NEAR(std::stod(rig.run(":MEAS:VMAX? CHAN1")), counts * vpd / rig.ctx.counts_per_div, 1e-5 * vpd);
    EXPECT_EQ(rig.run("*ESR?"), "16") << "an execution error";
}

TEST(RemoteCommands, PicturesComeAsBlocksInTheAskedFormat) {
    RemoteRig rig;
    rig.port.png = {0x89, 'P', 'N', 'G'};
    rig.port.jpg = {0xFF, 0xD8, 0xFF};
    EXPECT_EQ(rig.run(":DISP:DATA? PNG"), std::string("#14\x89PNG", 7));
    EXPECT_EQ(rig.run(":DISP:DATA? JPEG"), std::string("#13\xFF\xD8\xFF", 6));
    rig.port.jpg.clear();
    EXPECT_EQ(rig.run(":DISP:DATA? JPG"), "");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-200,\"Execution error;no trace picture\"");
}

TEST(RemoteCommands, SaveAcceptsOnlyPlainNamesInsideTheDataFolder) {
    RemoteRig rig;
    for (const char* name : {"../x", "/tmp/x", "a/b", ".hidden", "\"..\"", "a\\b"}) {
        rig.run(std::string(":SAVE:WAV ") + name);
        EXPECT_EQ(rig.run(":SYST:ERR?"), "-224,\"Illegal parameter value;file name\"") << name;
    }
}

TEST(RemoteErrorQueue, OldestFirstBoundedAndClearedByCls) {
    RemoteRig rig;
    rig.run(":BOGUS;:CHAN1:SCAL 99;:CHAN1:SCAL 1,,");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-113,\"Undefined header\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-222,\"Data out of range\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-102,\"Syntax error\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");

    for (int i = 0; i < 40; ++i) rig.run(":BOGUS");
    EXPECT_EQ(rig.run("*ESR?"), "48"); // command and execution error bits, cleared by the read
    EXPECT_EQ(rig.run("*ESR?"), "0");
    for (std::size_t i = 0; i + 1 < ErrorQueue::kCapacity; ++i) EXPECT_EQ(rig.run(":SYST:ERR?").substr(0, 4), "-113");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-350,\"Queue overflow\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");

    rig.run(":BOGUS");
    rig.run("*CLS");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");

    // Each client has its own queue.
    remote::ClientState other;
    rig.run(":BOGUS", other);
    EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(rig.run(":SYST:ERR?", other), "-113,\"Undefined header\"");
}

TEST(RemoteSession, OverlongLinesAreDroppedAndTheConnectionGoesOn) {
    RemoteRig rig;
    ClientSession s;
    const std::string big(ClientSession::kMaxLine + 10, 'A');
    std::size_t fed = 0;
    // Fed as a socket would, never more than the session takes.
    while (fed < big.size()) {
        const std::size_t n = std::min(s.input_room(), big.size() - fed);
        ASSERT_GT(n, 0u);
        s.receive(std::string_view(big).substr(fed, n));
        fed += n;
    }
    s.receive("tail of the long line\n*IDN?\n:SYST:ERR?\n");
    EXPECT_EQ(s.run_lines(rig.layer, 10), 2u);
    EXPECT_EQ(s.pending_output(), "Talvor,RTM5800,0,2.10\n-223,\"Too much data;line longer than 64 KiB\"\n");

    // A line of exactly the limit is still a line.
    ClientSession t;
    const std::string exact = ":SYST:ERR?" + std::string(ClientSession::kMaxLine - 10, ' ');
    t.receive(exact);
    t.receive("\n");
    EXPECT_EQ(t.run_lines(rig.layer, 10), 1u);
    EXPECT_EQ(t.pending_output(), "0,\"No error\"\n");
}

TEST(RemoteSession, AClientThatDoesNotReadIsPausedAndAnOversizedAnswerDropped) {
    RemoteRig rig;
    rig.port.png.assign(300 * 1024, 0x55);
    ClientSession s;
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += ":DISP:DATA? PNG\n";
    s.receive(lines);
    // Answers stop being made once a megabyte waits; the rest of the lines wait with it and no
    // more input is taken.
    EXPECT_EQ(s.run_lines(rig.layer, 100), 4u);
    EXPECT_GE(s.pending_output().size(), ClientSession::kPauseOutput);
    EXPECT_FALSE(s.ready(rig.layer));
    EXPECT_EQ(s.input_room(), 0u);
    s.consume_output(s.pending_output().size());
    EXPECT_TRUE(s.ready(rig.layer));
    EXPECT_EQ(s.run_lines(rig.layer, 100), 4u);

    // One answer larger than the whole bound is never queued.
    ClientSession t;
    rig.port.png.assign(ClientSession::kMaxPendingOutput, 0x55);
    t.receive(":DISP:DATA? PNG\n:SYST:ERR?\n");
    EXPECT_EQ(t.run_lines(rig.layer, 10), 2u);
    EXPECT_EQ(t.pending_output(), "-410,\"Query INTERRUPTED\"\n");
}

// While a single capture is pending or Autoset runs, *OPC? and *WAI hold the rest of their
// client's line and its later lines (the answers before them kept), and let them go on once the
// capture is on display, another mode ends the wait or Autoset has finished; another client is
// served meanwhile. Without a frame, :WAV:DATA? answers nothing and queues -230.
TEST(RemoteSession, OpcAndWaiWaitForThePendingSingleCaptureAndAutoset) {
    RemoteRig rig;
    EXPECT_EQ(rig.run("*OPC?"), "1") << "nothing pending";
    EXPECT_EQ(rig.run(":WAV:DATA?;*IDN?"), "Talvor,RTM5800,0,2.10");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-230,\"Data corrupt or stale;no captured frame\"");

    Torv& s = rig.ctx.current_settings;
    s.run_mode = RunMode::Single; // pressed, nothing captured yet
    ClientSession client, other;
    client.receive(":WAV:POIN?;*OPC?;:WAV:POIN?\n:TRIG:STAT?\n");
    other.receive("*IDN?\n");
    EXPECT_EQ(client.run_lines(rig.layer, 10), 0u);
    EXPECT_FALSE(client.ready(rig.layer));
    EXPECT_EQ(client.pending_output(), "");
    EXPECT_EQ(other.run_lines(rig.layer, 10), 1u);
    EXPECT_EQ(client.run_lines(rig.layer, 10), 0u) << "still pending";

    std::fill_n(rig.scope.load_buffer(), kDisplayCount, Sample{100});
    rig.scope.show_loaded_frame(kDisplayCount);
    EXPECT_TRUE(client.ready(rig.layer));
    EXPECT_EQ(client.run_lines(rig.layer, 10), 2u);
    EXPECT_EQ(client.pending_output(), "0;1;3072\nSTOP\n");
    client.consume_output(client.pending_output().size());

    rig.scope.set_frame_length(0); // pressed again
    client.receive("*WAI;:TRIG:STAT?\n");
    EXPECT_EQ(client.run_lines(rig.layer, 10), 0u);
    s.run_mode = RunMode::Hold;
    EXPECT_EQ(client.run_lines(rig.layer, 10), 1u);
    EXPECT_EQ(client.pending_output(), "STOP\n");
    client.consume_output(client.pending_output().size());

    client.receive(":AUToscale;*OPC?;:TRIG:STAT?\n");
    EXPECT_EQ(client.run_lines(rig.layer, 10), 0u);
    EXPECT_EQ(client.run_lines(rig.layer, 10), 0u) << "Autoset still runs";
    rig.port.autoset_runs = false;
    EXPECT_EQ(client.run_lines(rig.layer, 10), 1u);
    EXPECT_EQ(client.pending_output(), "1;STOP\n");
    EXPECT_EQ(std::count(rig.port.calls.begin(), rig.port.calls.end(), "autoset"), 1) << "started once";
    rig.port.autoset_possible = false;
    EXPECT_EQ(rig.run(":AUT;*OPC?;:SYST:ERR?"),
              "1;-221,\"Settings conflict;Autoset needs an instrument in oscilloscope mode\"");
}

namespace {
// The decoding a front end offers, reduced to what the commands hand over and read back.
struct FakeDecoding : remote::DecodePort {
    std::vector<std::string> added;
    std::vector<remote::DecodedLine> lines;
    std::string add_stack(std::string_view text) override {
        if (text.starts_with("bad")) return "no decoder \"bad\" in the decoder library";
        added.emplace_back(text);
        return {};
    }
    void clear_stacks() override { added.clear(); }
    std::vector<std::string> stacks() const override { return added; }
    std::vector<remote::DecodedLine> last_frame() override { return lines; }
};
} // namespace

TEST(RemoteCommands, DecodeCommandsReachTheDecodingAndDataComesAsOneBlock) {
    RemoteRig rig;
    EXPECT_EQ(rig.run(":DEC:LIST?"), "");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-200,\"Execution error;no protocol decoding here\"");
    FakeDecoding decoding;
    rig.layer.set_decoding(&decoding);
    EXPECT_EQ(rig.run(":DECode:LIST?"), "\"\"");
    rig.run(":DECode:ADD \"uart:baudrate=9600:rx=A\";:DEC:ADD 'i2c:scl=A:sda=B'");
    EXPECT_EQ(rig.run(":DECode:LIST?"), "\"uart:baudrate=9600:rx=A\",\"i2c:scl=A:sda=B\"");
    rig.run(":DECode:ADD \"bad:rx=A\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "-224,\"Illegal parameter value;no decoder 'bad' in the decoder library\"");
    decoding.lines = {{0.00125, "uart-1:rx-data", "48"}, {0.0025, "uart-1:rx-data", "69"}};
    EXPECT_EQ(rig.run(":DECode:DATA?"), "#2621.250000E-03,uart-1:rx-data,48\n2.500000E-03,uart-1:rx-data,69\n");
    rig.run(":DECode:CLEar");
    EXPECT_EQ(rig.run(":DEC:LIST?"), "\"\"");
    EXPECT_EQ(rig.run(":SYST:ERR?"), "0,\"No error\"");
}
