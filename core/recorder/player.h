// SPDX-License-Identifier: MIT
// The player's arithmetic: position, the paused / playing state, the dispatch counter and what
// each button does; and what a played record does to the settings. The windows mirror the
// position in their two track bars (bkplaybar while paused, playprogressbar while playing).
#pragma once

#include <chrono>
#include <cstdint>

#include "core/files/dat_file.h"
#include "core/scope/scope_context.h"

namespace orv::recorder {

class Player {
public:
    enum State { Closed = 0, Paused = 1, Playing = 2 };
    using Clock = std::chrono::steady_clock;

    // A set of `total` records is open, paused at 0.
    void open(uint32_t total);
    void close();
    // Paused at 0 with the counter cleared (also after a record could not be loaded).
    void reset();

    // Each returns true when the frame at the position must be loaded.
    bool play();
    void pause() { state_ = Paused; }
    bool step();
    bool back();
    bool eject();
    // Once per dispatch while playing. `interval` is the number of dispatches between frames
    // (0 and 1 both mean every dispatch).
    bool advance(int interval, bool repetitive);
    // Once per dispatch while playing at the rate the frames were recorded, one every
    // `frame_period`. The first call after Play anchors the frame shown to `now`; later calls move
    // to the frame recorded the time since then after it, skipping the frames that came between
    // two dispatches. The end of the set is handled as by advance().
    bool advance_real_time(Clock::time_point now, Clock::duration frame_period, bool repetitive);
    // The user dragged the position bar.
    void set_position(int32_t position);

    State state() const { return state_; }
    int32_t position() const { return position_; }
    int32_t maximum() const { return maximum_; }
    int tick() const { return tick_; }

private:
    State state_ = Closed;
    int32_t position_ = 0;
    int32_t maximum_ = 0;
    int tick_ = 0;
    // The real-time pace: the position and the time it was anchored at. Play and the interval's
    // pace drop the anchor.
    bool paced_ = false;
    int32_t pace_position_ = 0;
    Clock::time_point pace_start_{};
};

// A played record into FrameSettings, and into CurrentSettings except the time base when
// `solid_time_base` keeps the knob where the user set it. The record holds volts/div indices:
// the probe factors in force scale them, as for a data file opened, so the panel, the
// measurements, the exports and the remote answers read alike, and the live settings keep no
// unscaled volts once playback ends.
void apply_played_frame(ScopeContext& ctx, const files::DatSettings& record, bool solid_time_base);

// The elapsed time of a recording, shown as "00:00:07".
struct ElapsedTime {
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    void advance();
    void reset() { seconds = minutes = hours = 0; }
    // Hours above 99 are written in full. `out` holds at least 24 characters.
    void text(char* out, std::size_t size) const;
};

// Real-time record in standard format: the rate index of "Standard DAQ Setting" chooses the
// time base (25, 50, 125, 250 KS/S at 10, 9, 8, 7).
inline constexpr int kStandardDaqRates = 4;
constexpr int standard_daq_time_base(int rate_index) { return 10 - rate_index; }
inline constexpr uint8_t kStreamRunCode = 5;
// Such a record holds the instrument's stream frames (2500 sample pairs) at those time bases,
// where any other recording holds whole frames of 3072 pairs. Its frames follow each other
// without a gap, each 10 divisions long.
inline constexpr uint32_t kStandardDaqFrameEntries = 5000;
constexpr bool standard_daq_frame(uint32_t entries, int time_base) {
    return entries == kStandardDaqFrameEntries && time_base >= standard_daq_time_base(kStandardDaqRates - 1) &&
           time_base <= standard_daq_time_base(0);
}
// The time one frame of such a record covers.
double standard_daq_frame_ms(int time_base);

} // namespace orv::recorder
