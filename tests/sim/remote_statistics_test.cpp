// SPDX-License-Identifier: MIT
// :MEASure:STATistics? and :MEASure:STATistics:RESet on the real engine and the simulated
// instrument, fed after every tick as orv5800-cli serve feeds them: the figures of the feeder,
// the current value the measurement query of the same frame, the reset by the command and by a
// remote range change, and the arguments' checks.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/statistics_feeder.h"
#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

class RemoteStatistics : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_simulator("remote_stats", {}));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        control = std::make_unique<remote::EngineControl>(*scope);
        feeder = std::make_unique<panel::StatisticsFeeder>(*scope, control->panel());
        layer = std::make_unique<remote::CommandLayer>(*scope, *control, "2.10");
        layer->set_statistics(feeder.get());
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        run(":CHAN1:SCAL 1;:CHAN2:SCAL 1");
    }
    void TearDown() override {
        layer.reset();
        feeder.reset();
        control.reset();
        scope.reset();
    }

    // Ticks as serve does, feeding after each tick, until `frames` are counted for A:VPP.
    bool count_frames(long frames) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            scope->ReadTimerTimer();
            feeder->feed_display();
            if (figures("VPP,CHAN1").back() >= frames) return true;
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
    // The six fields of :MEAS:STAT? ARGS, and as numbers.
    std::vector<std::string> fields(const std::string& args) {
        std::istringstream in(run(":MEAS:STAT? " + args));
        std::vector<std::string> v;
        for (std::string field; std::getline(in, field, ',');) v.push_back(field);
        EXPECT_EQ(v.size(), 6u) << args;
        v.resize(6);
        return v;
    }
    std::vector<double> figures(const std::string& args) {
        std::vector<double> v;
        for (const std::string& f : fields(args)) v.push_back(std::strtod(f.c_str(), nullptr));
        return v;
    }

    RecordingUi ui;
    EngineHooks hooks;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<remote::EngineControl> control;
    std::unique_ptr<panel::StatisticsFeeder> feeder;
    std::unique_ptr<remote::CommandLayer> layer;
    remote::ClientState client;
};

TEST_F(RemoteStatistics, FiguresOfEachItemAndTheirResets) {
    ASSERT_TRUE(count_frames(10));
    run(":STOP");
    const long n = static_cast<long>(figures("VPP,CHAN1")[5]);
    // Each item in its long and short form, as :MEASure:<item>? names it, on either channel.
    // The simulator: A a 1 kHz sine of 3 V peak, B a 500 Hz square of 1.5 V, both at 1 V/div;
    // its uncalibrated zero moves the levels by up to a quarter of a volt.
    struct Row {
        const char* args;
        StatQuantity q;
        int channel;
        double mean, tolerance;
    };
    const Row rows[] = {
        {"VPP", StatQuantity::Vpp, 0, 6.0, 0.12},
        {"vpp,chan1", StatQuantity::Vpp, 0, 6.0, 0.12},
        {"VRMS,CHANnel1", StatQuantity::Vrms, 0, 3.0 / std::sqrt(2.0), 0.06},
        {"VAVerage,CHAN2", StatQuantity::Vavg, 1, 0.0, 0.3},
        {"VMAX,CHAN2", StatQuantity::Vmax, 1, 1.5, 0.3},
        {"VMIN,CHAN2", StatQuantity::Vmin, 1, -1.5, 0.3},
        {"FREQuency,CHAN1", StatQuantity::Freq, 0, 1000.0, 10.0},
        {"PER,CHAN2", StatQuantity::Period, 1, 2e-3, 2e-5},
        {"PWIDth,CHAN2", StatQuantity::PositiveWidth, 1, 1e-3, 2e-5},
        {"DUTYcycle,CHAN2", StatQuantity::Duty, 1, 50.0, 1.0},
    };
    for (const Row& row : rows) {
        const std::vector<double> v = figures(row.args);
        const RunningStatistics& s = feeder->statistics().item(stat_item(row.channel, row.q));
        // Answers carry seven digits.
        EXPECT_NEAR(v[0], s.current(), std::abs(s.current()) * 1e-6) << row.args;
        EXPECT_NEAR(v[3], s.mean(), std::abs(s.mean()) * 1e-6) << row.args;
        EXPECT_NEAR(v[3], row.mean, row.tolerance) << row.args;
        EXPECT_LE(v[1], v[3]) << row.args;
        EXPECT_GE(v[2], v[3]) << row.args;
        EXPECT_EQ(v[5], n) << row.args;
    }
    // The current value is the measurement of the frame on display.
    EXPECT_EQ(fields("VPP,CHAN1")[0], run(":MEAS:VPP? CHAN1"));
    EXPECT_EQ(fields("FREQ,CHAN1")[0], run(":MEAS:FREQ? CHAN1"));
    EXPECT_EQ(fields("DUTY,CHAN2")[0], run(":MEAS:DUTY? CHAN2"));
    EXPECT_EQ(run(":SYST:ERR?"), "0,\"No error\"");

    // The reset command, then a range changed over the remote port: nothing counted, no figures.
    const std::string empty = "9.910000E+37,9.910000E+37,9.910000E+37,9.910000E+37,9.910000E+37,0";
    run(":MEAS:STAT:RES");
    EXPECT_EQ(run(":MEAS:STAT? VPP,CHAN1"), empty);
    run(":RUN");
    ASSERT_TRUE(count_frames(3));
    run(":CHAN2:SCAL 2");
    EXPECT_EQ(run(":MEAS:STAT? PER,CHAN2"), empty) << "a range change resets";
    ASSERT_TRUE(count_frames(1));
    EXPECT_EQ(run(":SYST:ERR?"), "0,\"No error\"");
}

TEST_F(RemoteStatistics, ArgumentsAreChecked) {
    const struct {
        const char* line;
        const char* error;
    } rows[] = {
        {":MEAS:STAT?", "-109,\"Missing parameter\""},
        {":MEAS:STAT? VPP,CHAN1,CHAN2", "-108,\"Parameter not allowed\""},
        {":MEAS:STAT? VP,CHAN1", "-224,\"Illegal parameter value\""},
        {":MEAS:STAT? VPP,CHAN3", "-224,\"Illegal parameter value\""},
        {":MEAS:STAT:RES 1", "-108,\"Parameter not allowed\""},
        {":MEAS:STAT VPP", "-113,\"Undefined header\""},
        {":MEAS:STAT:RES?", "-113,\"Undefined header\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(run(row.line), "") << row.line;
        EXPECT_EQ(run(":SYST:ERR?"), row.error) << row.line;
    }
    // A front end that keeps no statistics says so.
    layer->set_statistics(nullptr);
    EXPECT_EQ(run(":MEAS:STAT? VPP"), "");
    EXPECT_EQ(run(":SYST:ERR?").rfind("-200,", 0), 0u);
}

} // namespace
