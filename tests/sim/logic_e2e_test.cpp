// SPDX-License-Identifier: MIT
// The logic analyser against the simulated instrument through the real device library.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/engine_fakes.h"
#include "core/logic/logic_acquisition.h"
#include "core/logic/logic_rates.h"
#include "core/logic/trigger_byte.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Keeps every full logic frame the engine commits.
struct FrameKeeper : EngineHooks {
    const Scope* scope = nullptr;
    int frames = 0;
    std::vector<uint16_t> last;
    void record_frame(const Sample* frame, uint32_t length) override {
        if (!scope || length != scope->frame_count()) return;
        ++frames;
        last.assign(frame, frame + length);
    }
};

int bit(const std::vector<uint16_t>& record, int ch, std::size_t i) {
    return (record[2 * (i / 8) + static_cast<std::size_t>(ch)] >> (7 - i % 8)) & 1;
}

// 8N1, idle high, LSB first: every character found in the samples of channel `ch`.
std::string decode_uart(const std::vector<uint16_t>& record, int ch, double samples_per_bit) {
    std::string out;
    const std::size_t n = 4 * record.size();
    std::size_t i = 1;
    while (i + static_cast<std::size_t>(10 * samples_per_bit) < n) {
        if (!(bit(record, ch, i - 1) == 1 && bit(record, ch, i) == 0)) {
            ++i;
            continue;
        }
        int byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= bit(record, ch, i + static_cast<std::size_t>((1.5 + b) * samples_per_bit)) << b;
        out.push_back(static_cast<char>(byte));
        i += static_cast<std::size_t>(9.5 * samples_per_bit);
    }
    return out;
}

class LogicE2e : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    virtual void configure(sim::SimulatorOptions&) {}
    void SetUp() override {
        sim::SimulatorOptions options;
        options.devices[0].instrument.model = 1;
        // Channel A: a counter, one bit per microsecond; channel B: "Hi" at 9600 baud.
        options.devices[0].instrument.logic[0] = *sim::parse_logic("counter:1000000");
        options.devices[0].instrument.logic[1] = *sim::parse_logic("uart:9600:Hi");
        configure(options);
        ASSERT_NO_FATAL_FAILURE(start_simulator("logic_e2e", options));
        ctx.logic_settings = default_logic_settings();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        hooks.scope = scope.get();
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        ASSERT_TRUE(scope->logic().enter_logic_mode());
    }
    void TearDown() override { scope.reset(); }
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit = 8000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            scope->ReadTimerTimer();
            if (done()) return true;
            std::this_thread::sleep_for(40ms);
        }
        return false;
    }
    // A new rate and run mode, as the knob and the run keys set them.
    void select(int rate, RunMode mode) {
        ctx.logic_settings.rate_index = static_cast<int16_t>(rate);
        ASSERT_TRUE(scope->logic().run_key(mode, 50.0));
        hooks.frames = 0;
    }

    RecordingUi ui;
    FrameKeeper hooks;
    std::unique_ptr<Scope> scope;
};

} // namespace

TEST_F(LogicE2e, UartBytesOnChannelBDecode) {
    select(9, RunMode::Auto); // 100KS/S: 10.4 samples a bit
    ASSERT_TRUE(run_until([&] { return hooks.frames >= 2; }));
    const std::string text = decode_uart(hooks.last, 1, 100e3 / 9600);
    ASSERT_GE(text.size(), 10u) << "245 ms of 9600 baud";
    // The frame starts anywhere in the repeated text: every character after the first is H or i
    // in turn.
    for (std::size_t k = 2; k < text.size(); ++k) EXPECT_NE(text[k], text[k - 1]) << text;
    EXPECT_NE(text.find("HiHi"), std::string::npos) << text;
}

TEST_F(LogicE2e, CounterPatternTriggeredByATriggerByte) {
    const TriggerPattern p = *parse_trigger_byte("00101010");
    ctx.logic_settings.trigger_mode = kLogicTriggerByte;
    ctx.logic_settings.trigger_mask = p.mask;
    ctx.logic_settings.trigger_value = p.value;

    // The instrument's trigger at a block rate: the matching window fills byte m - 2.
    select(6, RunMode::Normal); // 1MS/S: one sample per counter bit; 0x2A comes every 2 ms
    ASSERT_TRUE(run_until([&] { return hooks.frames >= 2; }));
    const int32_t m = scope->logic().pretrigger_bytes();
    ASSERT_EQ(m, 1538);
    EXPECT_EQ(hooks.last[2 * static_cast<std::size_t>(m - 2)], 0x2A);
}

TEST_F(LogicE2e, StreamFramesTriggerOnAPatternFoundByTheProgram) {
    // At 50KS/S the kept samples read every 20th counter bit; a 0 followed by a 1 comes soon.
    const TriggerPattern p = *parse_trigger_byte("01XXXXXX");
    ctx.logic_settings.trigger_mode = kLogicTriggerByte;
    ctx.logic_settings.trigger_mask = p.mask;
    ctx.logic_settings.trigger_value = p.value;
    select(10, RunMode::Normal); // every 8th sample of the 400 kS/s stream
    ASSERT_TRUE(run_until([&] { return hooks.frames >= 1; }));
    ASSERT_EQ(hooks.last.size(), 6144u);
    // The pattern lies within the window of the three bytes before byte m, where the view and
    // the byte decoding expect it.
    const int32_t m = scope->logic().pretrigger_bytes();
    const auto byte = [&](int32_t k) { return static_cast<uint32_t>(hooks.last[2 * static_cast<std::size_t>(k)]); };
    const uint32_t w = byte(m - 1) + 256 * byte(m - 2) + 65536 * byte(m - 3);
    EXPECT_GE(logic_pattern_shift(w, p.mask, p.value), 0) << std::hex << w;
    EXPECT_EQ(ctx.logic_frame_settings.sample_count, 24576);
}

class LogicExternalClock : public LogicE2e {
protected:
    // Channel A: a 20 kHz clock; channel B: a serial counter that changes on its falling edges.
    void configure(sim::SimulatorOptions& o) override {
        o.devices[0].instrument.logic[0] = *sim::parse_logic("clock:20000");
        o.devices[0].instrument.logic[1] = *sim::parse_logic("counter:20000");
    }
};

// "Low Ext.": the program takes one sample of B on every enabling edge of A in the 500 kS/s
// stream, so a whole frame reads the counter value after value: 3070 steps of one, or 3071 when
// the frame happens to start on a counter byte.
TEST_F(LogicExternalClock, LowExtReadsTheCounterValueAfterValue) {
    for (const uint8_t edge : {0, 1}) {
        SCOPED_TRACE(int(edge));
        ctx.logic_settings.clock_edge = edge;
        select(kLowExtLogicRate, RunMode::Auto);
        ASSERT_TRUE(run_until([&] { return hooks.frames >= 1; }));
        const auto b = [&](int i) { return bit(hooks.last, 1, static_cast<std::size_t>(i)); };
        EXPECT_GE(sim::testing::counter_steps(b, 24576), 3070);
    }
}
