// SPDX-License-Identifier: MIT
// The remote command layer on the real engine, the real device library and the simulated
// instrument: each command's effect in the settings and in the instrument's register log, its
// query reading back what was set, the waveform against the data file of the same frame, and
// the measurements against the measurement panel's texts.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/analysis/peak_pass.h"
#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/panel/mask_run.h"
#include "core/panel/autoset.h"
#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

class RemoteEngine : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_simulator("remote_engine", {}));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        scope->set_worker(WorkerKind::Peak, &peak);
        scope->controls.measure_panel_height = 200;
        control = std::make_unique<remote::EngineControl>(*scope);
        layer = std::make_unique<remote::CommandLayer>(*scope, *control, "2.10");
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        ASSERT_TRUE(run_until([&] { return scope->info_received && time.jobs >= 3; }));
    }
    void TearDown() override {
        layer.reset();
        control.reset();
        scope.reset();
    }

    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            time.finish();
            peak.finish();
            scope->ReadTimerTimer();
            control->autoset().tick();
            if (done()) return true;
            std::this_thread::sleep_for(40ms);
        }
        return false;
    }
    std::string run(std::string_view line) {
        std::string out;
        layer->execute(line, client, out);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // A frame of real samples on display, then Hold so it stays.
    void hold_a_frame() {
        ASSERT_TRUE(run_until([&] {
            return scope->frame_length() == scope->frame_count() && scope->frame_samples()[0] != kEndOfData;
        }));
        run(":STOP");
        // Hold keeps handing the held frame to the panel's pass.
        const int jobs = peak.jobs;
        ASSERT_TRUE(run_until([&] { return peak.jobs > jobs + 1; }));
    }

    RecordingUi ui;
    EngineHooks hooks;
    FakeWorker time, peak;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<remote::EngineControl> control;
    std::unique_ptr<remote::CommandLayer> layer;
    remote::ClientState client;
};

} // namespace

TEST_F(RemoteEngine, EachCommandActsLikeItsControlAndReadsBack) {
    // Hold sends nothing to the instrument; the rows run live and stop near the end.
    const Torv& s = ctx.current_settings;
    using Check = std::function<bool()>;
    using Expected = std::function<int()>; // the register value the command must write
    struct Row {
        const char* line;
        Check settings;
        int reg;           // -1: the command writes no register
        Expected value;    // empty: any value
        const char* query;
        const char* answer;
    };
    const auto code_low = [&] { return time_base_code(s.time_base, ctx.device_model) & 0xFF; };
    const Row rows[] = {
        {":CHAN1:SCAL 1", [&] { return s.a_volt_div == 4 && s.a_volts_per_div == 1.0; }, 160,
         [&] { return scope->relay_byte_a(); }, ":CHAN1:SCAL?", "1.000000E+00"},
        {":CHAN2:COUP AC", [&] { return s.b_coupling == kCouplingAC; }, 160, [&] { return scope->relay_byte_a(); },
         ":CHAN2:COUP?", "AC"},
        {":CHAN1:POS 0.4", [&] { return s.a_position == 10; }, 164, {}, ":CHAN1:POS?", "4.000000E-01"},
        {":TRIG:SOUR CHAN2", [&] { return s.trigger_source == 1; }, 155, [&] { return trigger_code(s); },
         ":TRIG:SOUR?", "CHAN2"},
        {":TRIG:SLOP NEG", [&] { return s.trigger_edge == kTriggerEdgeFalling; }, 155,
         [&] { return trigger_code(s); }, ":TRIG:SLOP?", "NEG"},
        {":TRIG:LEV 0.2", [&] { return s.trigger_level == 1; }, 152, [] { return 126; }, ":TRIG:LEV?",
         "2.000000E-01"}, // channel B at 5 V/div: 0.2 V is one count
        {":TRIG:POS 30", [&] { return s.trigger_x_percent == 30.0; }, 166, {}, ":TRIG:POS?", "3.000000E+01"},
        {":TIM:SCAL 10us", [&] { return s.time_base == 1 && s.time_per_div_ms == 0.01; }, 153, code_low,
         ":TIM:SCAL?", "1.000000E-05"},
        {":CHAN1:PROB 10", [&] { return ctx.user_prefs.probe_a == 1 && s.a_volts_per_div == 10.0; }, -1, {},
         ":CHAN1:PROB?;:CHAN1:SCAL?", "10;1.000000E+01"},
        {":CHAN1:DISP OFF", [&] { return !scope->controls.show_a; }, -1, {}, ":CHAN1:DISP?", "0"},
        {":TRIG:SWE NORM", [&] { return s.run_mode == RunMode::Normal; }, 15, [] { return 2; }, ":TRIG:SWE?",
         "NORM"},
        {":STOP", [&] { return s.run_mode == RunMode::Hold; }, 15, [] { return 0; }, ":TRIG:STAT?", "STOP"},
        {":RUN", [&] { return s.run_mode == RunMode::Normal; }, 15, [] { return 2; }, ":TRIG:SWE?", "NORM"},
        {"*RST", [&] { return s.run_mode == RunMode::Auto && s.a_volt_div == 6 && s.time_base == 7; }, 153,
         code_low, ":TIM:SCAL?;:CHAN1:SCAL?", "1.000000E-03;5.000000E+01"}, // the x10 probe stays
    };
    for (const Row& row : rows) {
        const std::size_t before = register_log().size();
        const int redraws = ui.knob_redraws + ui.label_refreshes;
        EXPECT_EQ(run(row.line), "") << row.line;
        EXPECT_TRUE(row.settings()) << row.line;
        if (row.reg >= 0) {
            // The service thread writes the log: give it a few ticks.
            bool seen = false;
            run_until([&] {
                const auto log_now = register_log();
                for (std::size_t i = before; i < log_now.size(); ++i)
                    if (log_now[i].first == row.reg && (!row.value || log_now[i].second == row.value()))
                        seen = true;
                return seen;
            }, 2000ms);
            EXPECT_TRUE(seen) << row.line << ": register " << row.reg;
        }
        if (row.reg >= 0 && row.reg != 15 && row.reg != 166) {
            EXPECT_GT(ui.knob_redraws + ui.label_refreshes, redraws) << row.line << ": the panel follows";
        }
        EXPECT_EQ(run(row.query), row.answer) << row.line;
        EXPECT_EQ(run(":SYST:ERR?"), "0,\"No error\"") << row.line;
    }
}

TEST_F(RemoteEngine, PreambleAndBlockReproduceTheDataFileOfTheFrame) {
    run(":CHAN1:SCAL 1;:CHAN1:POS -0.4;:CHAN2:SCAL 2;:CHAN2:POS 0.2");
    hold_a_frame();
    run(":SAVE:WAV frame1");
    ASSERT_EQ(run(":SYST:ERR?"), "0,\"No error\"");
    std::vector<uint16_t> file(files::kDatLoadBufferEntries);
    const files::DatLoad load = files::read_dat_file(
        (home / "user_data" / "frame1.dat").string(),
        std::span<uint16_t, files::kDatLoadBufferEntries>(file.data(), file.size()));
    ASSERT_EQ(load.status, files::DatStatus::Ok);
    ASSERT_EQ(load.entries, 6144u);

    for (int ch = 0; ch < 2; ++ch) {
        const bool word = ch == 1;
        run(ch == 0 ? ":WAV:SOUR CHAN1;:WAV:FORM BYTE" : ":WAV:SOUR CHAN2;:WAV:FORM WORD");
        EXPECT_EQ(run(":WAV:POIN?"), "3072");
        std::istringstream pre(run(":WAV:PRE?"));
        double v[7];
        char comma;
        for (int i = 0; i < 7; ++i) pre >> v[i] >> (i < 6 ? comma : comma);
        EXPECT_EQ(v[0], word ? 1 : 0);
        EXPECT_EQ(v[1], 3072);
        EXPECT_DOUBLE_EQ(v[2], 1e-3 * 10 / trigger_span(7, ctx.device_model)); // 1 ms/div over the span
        const int position = ch == 0 ? load.settings.a_position : load.settings.b_position;
        const double vpd = volts_per_div(ch == 0 ? load.settings.a_volt_div : load.settings.b_volt_div);
        EXPECT_EQ(v[6], 127 - position);
        EXPECT_NEAR(v[4], -vpd / ctx.counts_per_div, 1e-9);
        EXPECT_EQ(v[5], 0);

        const std::string block = run(":WAV:DATA?");
        const std::size_t bytes = 3072u * (word ? 2 : 1);
        ASSERT_EQ(block.substr(0, 6), "#" + std::to_string(std::to_string(bytes).size()) + std::to_string(bytes));
        ASSERT_EQ(block.size(), 6 + bytes);
        for (std::size_t i = 0; i < 3072; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(block.data() + 6);
            const int code = word ? p[2 * i] | p[2 * i + 1] << 8 : p[i];
            ASSERT_EQ(code, file[2 * i + static_cast<std::size_t>(ch)]) << ch << " at " << i;
            // The preamble's conversion is the program's own.
            EXPECT_NEAR((code - v[6]) * v[4] + v[5],
                        calibration::raw_to_volts(code, position, vpd, ctx.counts_per_div), 1e-9);
        }
    }
}

// "A: Vpp= 3.920 V" -> 3.92; "B: Freq= 1.000 kHz" -> 1000; "-- Hz" -> the not-a-number value. The
// panel rounds to the last digit shown: half of it is the tolerance.
static std::pair<double, double> panel_value(std::string_view text) {
    const std::size_t eq = text.find("= ");
    std::istringstream in{std::string(text.substr(eq + 2))};
    std::string number, unit;
    in >> number >> unit;
    if (number == "--") return {remote::kNotANumber, 0};
    const double scale = unit == "mV" ? 1e-3 : unit == "kHz" ? 1e3 : unit == "MHz" ? 1e6 : 1.0;
    const std::size_t decimals = number.size() - number.find('.') - 1;
    return {std::stod(number) * scale, 0.5 * std::pow(10.0, -static_cast<double>(decimals)) * scale};
}

TEST_F(RemoteEngine, MeasurementsAreThePanelsReadingsOfTheFrameOnDisplay) {
    run(":CHAN1:SCAL 1;:CHAN2:SCAL 0.5;:TIM:SCAL 0.5ms");
    hold_a_frame();
    PeakPassOutput panel;
    run_peak_pass(peak.last(), PeakPassOptions{}, panel);
    ASSERT_TRUE(panel.measure.measured);
    const char* items[] = {"VAV", "VRMS", "VMAX", "VMIN", "VPP", "FREQ"};
    int with_value = 0;
    for (int i = 0; i < kMeasureTexts; ++i) {
        const std::string line = std::string(":MEAS:") + items[i % 6] + "? CHAN" + (i < 6 ? "1" : "2");
        const double value = std::stod(run(line));
        const auto [expected, tolerance] = panel_value(panel.measure.texts[static_cast<std::size_t>(i)].view());
        EXPECT_NEAR(value, expected, tolerance + 1e-12) << line << " vs " << panel.measure.texts[i].view();
        with_value += value != remote::kNotANumber;
    }
    EXPECT_GE(with_value, 10) << "the simulator's signals have a frequency";
}

// The simulator's 3 V sine on A at 0.5 V/div spans twelve divisions, beyond both ends of the
// converter; B's 1.5 V square at 1 V/div fits. A's readings are answered and questioned.
TEST_F(RemoteEngine, AClippingSignalIsMeasuredAndQuestioned) {
    run(":CHAN1:SCAL 0.5;:CHAN2:SCAL 1;:TIM:SCAL 0.5ms");
    hold_a_frame();
    PeakPassOutput panel;
    run_peak_pass(peak.last(), PeakPassOptions{}, panel);
    ASSERT_TRUE(panel.measure.measured);
    EXPECT_TRUE(panel.measure.channel[0].clipped);
    EXPECT_FALSE(panel.measure.channel[1].clipped);
    const double vpp = std::stod(run(":MEAS:VPP? CHAN1"));
    EXPECT_EQ(run(":SYST:ERR?"), "-231,\"Data questionable\"");
    EXPECT_LT(vpp, 6.0) << "short of the signal's 6 V";
    EXPECT_GT(vpp, 4.5) << "about the ten divisions the converter spans";
    EXPECT_LT(std::stod(run(":MEAS:VPP? CHAN2")), 1e37);
    EXPECT_EQ(run(":SYST:ERR?"), "0,\"No error\"");
}

TEST_F(RemoteEngine, SinglePressedWhileRunningAutoStillCapturesAFrame) {
    // The Auto frames still on their way are not the capture, and do not hide it.
    EXPECT_EQ(run(":SING;:TRIG:STAT?"), "WAIT");
    ASSERT_TRUE(run_until([&] { return run(":TRIG:STAT?") == "STOP"; }));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Single);
    EXPECT_EQ(run(":WAV:POIN?"), "3072");
    EXPECT_LT(std::stod(run(":MEAS:VPP?")), 1e37);
}

// :AUToscale frames the simulator's inputs (1 kHz, 3 V on A; 500 Hz, 1.5 V on B) as the key does;
// *OPC? on the same line answers once it has finished.
TEST_F(RemoteEngine, AutoscaleFramesTheInputsAndOpcWaitsForIt) {
    run(":CHAN1:SCAL 10mV;:CHAN2:SCAL 5;:TIM:SCAL 50ms;:STOP");
    std::string out;
    ASSERT_FALSE(layer->execute(":AUToscale;*OPC?", client, out));
    EXPECT_TRUE(control->autoset_running());
    ASSERT_TRUE(run_until([&] { return layer->execute(":AUToscale;*OPC?", client, out); }));
    EXPECT_EQ(out, "1\n");
    EXPECT_EQ(control->autoset().state(), panel::AutosetState::Done);
    EXPECT_EQ(run(":CHAN1:SCAL?;:CHAN2:SCAL?;:TRIG:SOUR?;:TRIG:SLOP?;:TRIG:SWE?"), "1.000000E+00;5.000000E-01;CHAN1;POS;AUTO");
    const double periods = 1000.0 * 10 * std::stod(run(":TIM:SCAL?"));
    EXPECT_GE(periods, 2.0 - 1e-9);
    EXPECT_LE(periods, 5.0 + 1e-9);
}

// The mask commands drive the mask test serve feeds after each tick; the frame on display is
// saved as a sigrok session and a CSV file with the same volts.
TEST_F(RemoteEngine, MaskCommandsCountWholeFramesAndTheFrameSavesForOtherPrograms) {
    panel::MaskRun masks(*scope);
    EXPECT_EQ(run(":MASK:COUN?"), "");
    EXPECT_EQ(run(":SYST:ERR?"), "-200,\"Execution error;no mask test here\"");
    layer->set_mask_run(&masks);
    EXPECT_EQ(run(":MASK:TOL 0.05,0.3;:MASK:TOL?;:MASK:SOUR CHAN2;:MASK:SOUR?;:MASK:ENAB?"), "5.000000E-02,3.000000E-01;CHAN2;0");
    EXPECT_EQ(run(":MASK:TOL 11,0;:SYST:ERR?"), "-222,\"Data out of range;0..10,0..8 divisions\"");
    run(":MASK:SOUR CHAN1");
    ASSERT_TRUE(run_until([&] { return scope->frame_serial() != 0; }));
    EXPECT_EQ(run(":MASK:ENAB ON;:MASK:ENAB?"), "1") << "the mask made from the frame on display";
    EXPECT_EQ(masks.tester().mask().channel, 0);
    uint64_t tested = 0;
    ASSERT_TRUE(run_until([&] {
        tested += masks.feed_display().tested;
        return masks.tester().tested() >= 5;
    }));
    const mask::MaskTester& t = masks.tester();
    EXPECT_EQ(tested, t.tested());
    EXPECT_EQ(run(":MASK:COUN?"), std::to_string(t.tested()) + "," + std::to_string(t.passed()) + "," +
                                      std::to_string(t.failed()));
    EXPECT_EQ(run(":MASK:RES;:MASK:COUN?;:MASK:RATE?"), "0,0,0;0.000000E+00");

    hold_a_frame();
    EXPECT_EQ(run(":SAVE:SESS \"cap\";:SAVE:CSV 'cap.CSV';:SYST:ERR?"), "0,\"No error\"");
    const auto sr = files::read_sigrok_session((home / "user_data" / "cap.sr").string());
    ASSERT_TRUE(sr.ok) << sr.message;
    const auto csv = files::read_capture_csv_file((home / "user_data" / "cap.CSV").string());
    ASSERT_TRUE(csv.ok) << csv.message;
    EXPECT_EQ(sr.capture.samples(), scope->frame_length() / 2);
    EXPECT_EQ(csv.capture.analog, sr.capture.analog);
    EXPECT_EQ(csv.capture.trigger_sample, scope->trigger_position());
}
