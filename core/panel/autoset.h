// SPDX-License-Identifier: MIT
// Autoset: one key that frames an unknown signal. From any state it runs Auto, centres the
// positions, finds each channel's range (from the largest down, until the trace fills about 3 to
// 6 divisions without a clipped code), the frequency of the larger periodic signal (rising edges
// through a hysteresis band, stepping to slower time bases for slow signals), the time base that
// shows 2 to 5 of its periods and a rising-edge trigger at the middle of its swing. Without a
// periodic signal the time base is 1 ms/div. Every change goes through the front-panel
// controller; the settings it found stay for undo().
//
// It is a state machine driven by the engine's tick (tick() after each Scope::ReadTimerTimer, on
// the engine's thread) and never waits: each step judges one whole frame taken after its last
// change, once. A change made by anyone else (a knob, a reconnection) ends it.
#pragma once

#include <array>
#include <cstdint>

#include "core/panel/settings_change.h"
#include "core/scope/torv.h"

namespace orv {
class Scope;
}

namespace orv::panel {

class PanelController;

enum class AutosetState : uint8_t {
    Idle,      // never started
    Running,
    Done,
    Cancelled, // someone else changed a setting, or cancel()
    Failed,    // the instrument stopped delivering frames
};

// What a channel carries, as Autoset judged it.
enum class SignalFound : uint8_t {
    None,     // noise near zero
    Dc,       // a level at least a division away from zero, without periods
    Periodic, // regular rising edges
};

struct AutosetChannel {
    SignalFound found = SignalFound::None;
    bool clipped = false;     // clipped even at the largest range
    int volt_div = 6;         // the range index chosen
    double frequency_hz = 0;  // of a periodic signal
    double low_v = 0;         // the trace's robust extremes, volts at the input (probe included)
    double high_v = 0;
};

struct AutosetResult {
    std::array<AutosetChannel, 2> channels{};
    int time_base = 7;
    int trigger_source = 0;  // 0 A, 1 B
    int trigger_level = 0;   // counts, as CurrentSettings holds it
    double trigger_level_v = 0;
    bool periodic = false;   // the time base was chosen for a periodic signal on trigger_source
    double frequency_hz = 0; // of trigger_source when periodic
};

class Autoset {
public:
    Autoset(Scope& scope, PanelController& panel);
    ~Autoset();
    Autoset(const Autoset&) = delete;
    Autoset& operator=(const Autoset&) = delete;

    // Starts from the present settings, which undo() puts back. False, with nothing changed,
    // while it runs, in logic mode, without an instrument, in Demo, and in a playback only the
    // window's player can end. `view_width`: the trace view's, for the trigger marker.
    bool start(int view_width);
    // Once per engine tick, after Scope::ReadTimerTimer.
    void tick();
    // Stops where it is; the settings stay as they are.
    void cancel();

    bool running() const { return state_ == AutosetState::Running; }
    AutosetState state() const { return state_; }
    // 0..1, for the key's progress.
    double progress() const;
    // The engine ticks the last run took (40 ms each in the programs).
    int ticks() const { return ticks_; }
    // What the last run that ended Done chose.
    const AutosetResult& result() const { return result_; }

    // The settings the last start() found, put back through the controller (not while running).
    bool can_undo() const { return has_undo_ && !running(); }
    bool undo(int view_width);

private:
    enum class Phase : uint8_t { Ranges, Sweep, Verify, Final };
    enum class Step : uint8_t { Wait, Next };
    // One channel of the frame judged, in ADC counts from the channel's zero (up is positive).
    struct Trace {
        int lowest = 0, highest = 0; // every sample
        int low = 0, high = 0;       // without the outer 1 % (glitches, a spike of noise)
        bool clipped = false;        // a code 0 or 255
        int rises = 0;               // rising edges through the band between low and high
        int first_rise = 0, last_rise = 0;
        bool regular = false;        // the edges come at even intervals
    };

    template <class F>
    void act(F&& change);
    void begin_wait();
    bool fresh_frame();
    void judge();
    Step ranges();
    Step sweep();
    Step verify();
    Step final_ranges();
    void finish(AutosetState state);

    // Range index the trace of `ch` asks for; `allow_down`: may it go to a more sensitive range.
    int fit_range(int ch, bool allow_down);
    // Each channel named goes to the range its trace asks for (a few rounds at most in a phase);
    // true when one moved.
    bool refit(std::array<bool, 2> channels, bool allow_down);
    bool set_range(int ch, int index);
    bool set_time_base(int index);
    void set_trigger(int ch);
    static double frequency_of(const Trace& t, double pair_ms);
    int target_time_base(double frequency_hz, bool keep_current) const;
    int larger_channel(const std::array<bool, 2>& among) const;
    static bool dc_level(const Trace& t);
    // One channel of `pairs` interleaved pairs (an end-of-data code ends them); `zero`: the code
    // of the channel's zero.
    static Trace read_trace(const uint16_t* samples, uint32_t pairs, int ch, int zero);

    Scope& scope_;
    PanelController& panel_;
    int listener_ = -1;

    AutosetState state_ = AutosetState::Idle;
    Phase phase_ = Phase::Ranges;
    int view_width_ = 0;
    int ticks_ = 0;
    int deadline_ = 0;

    // The frame being waited for: whole, newer than `consumed_`, and after `min_tick_` when the
    // last change did not restart the instrument's stream.
    bool acting_ = false;
    Change noticed_ = Change::None;
    uint64_t consumed_ = 0;
    int min_tick_ = 0;

    int rounds_ = 0;
    int sweep_index_ = 0;
    int retargets_ = 0;
    int trigger_channel_ = -1;
    double frequency_hz_ = 0;
    std::array<int, 2> most_sensitive_{};  // position in kVoltDivChoices a clip still allows
    std::array<bool, 2> periodic_{};
    std::array<Trace, 2> sweep_traces_{}; // the frame the sweep found the periods in
    double sweep_pair_ms_ = 0;
    std::array<Trace, 2> traces_{};
    double pair_ms_ = 0; // milliseconds between two samples of the frame judged

    Torv saved_;
    bool has_undo_ = false;
    AutosetResult result_;
};

} // namespace orv::panel
