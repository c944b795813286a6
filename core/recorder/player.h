// SPDX-License-Identifier: MIT
// The player's arithmetic: position, the paused / playing state, the dispatch counter and what
// each button does; and what a played record does to the settings. The windows mirror the
// position in their two track bars (bkplaybar while paused, playprogressbar while playing).
#pragma once

#include <cstdint>

#include "core/files/dat_file.h"
#include "core/scope/scope_context.h"

namespace orv::recorder {

class Player {
public:
    enum State { Closed = 0, Paused = 1, Playing = 2 };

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

} // namespace orv::recorder
