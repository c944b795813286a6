// SPDX-License-Identifier: MIT
#include "core/recorder/player.h"

#include <algorithm>
#include <cstdio>

#include "core/scope/tables.h"

namespace orv::recorder {

void Player::open(uint32_t total) {
    // maximum_ is the last valid index, clamped to INT32_MAX; an empty set also gives 0, the same
    // as a set of one record.
    maximum_ = total > 0 ? static_cast<int32_t>(std::min<uint32_t>(total - 1, INT32_MAX)) : 0;
    reset();
}

void Player::close() {
    state_ = Closed;
    position_ = 0;
    tick_ = 0;
}

void Player::reset() {
    state_ = Paused;
    position_ = 0;
    tick_ = 0;
}

bool Player::play() {
    if (state_ == Playing) return false;
    state_ = Playing;
    // After Play, advance() loads once tick_ reaches interval. With interval 3, calls 1 to 3 only
    // count and call 4 loads, then every third call loads.
    tick_ = 0;
    // Clearing paced_ makes the next advance_real_time re-anchor to the position at that moment.
    paced_ = false;
    return true;
}

bool Player::step() {
    state_ = Paused;
    // Stepping past the last record wraps to 0 through reset(), which also clears the counter.
    if (position_ >= maximum_)
        reset();
    else
        ++position_;
    return true;
}

bool Player::back() {
    state_ = Paused;
    // Going back at position 0 stays at 0.
    position_ = std::max(0, position_ - 1);
    return true;
}

bool Player::eject() {
    state_ = Paused;
    position_ = 0;
    return true;
}

bool Player::advance(int interval, bool repetitive) {
    paced_ = false;
    bool load = false;
    if (tick_ >= interval) {
        tick_ = 0;
        if (position_ >= maximum_) {
            // At the end the player returns to 0 and pauses, or keeps playing when repetitive.
            // Either way load is true, so record 0 is loaded.
            reset();
            if (repetitive) state_ = Playing;
        } else {
            ++position_;
        }
        load = true;
    }
    ++tick_;
    return load;
}

bool Player::advance_real_time(Clock::time_point now, Clock::duration frame_period, bool repetitive) {
    if (!paced_) {
        paced_ = true;
        pace_position_ = position_;
        pace_start_ = now;
        return false;
    }
    // The period is floored at one clock tick so the division cannot be by zero. For example, with
    // an anchor of 10, a 40 ms period and 130 ms elapsed, due is 13, skipping 11 and 12.
    const int64_t due = pace_position_ + (now - pace_start_) / std::max(frame_period, Clock::duration(1));
    if (due <= position_) return false;
    // Past the end the player behaves as advance() does; when repetitive, it re-anchors at 0 to
    // the current time.
    if (due > maximum_) {
        reset();
        if (repetitive) {
            state_ = Playing;
            pace_position_ = 0;
            pace_start_ = now;
        }
        return true;
    }
    position_ = static_cast<int32_t>(due);
    return true;
}

// Dragging the bar keeps the position within 0..maximum_.
void Player::set_position(int32_t position) { position_ = std::clamp(position, 0, maximum_); }

void apply_played_frame(ScopeContext& ctx, const files::DatSettings& r, bool solid_time_base) {
    const auto fill = [&](Torv& s, bool time_base_too) {
        if (time_base_too) {
            s.time_base = r.time_base;
            s.time_per_div_ms = time_per_div_ms(r.time_base);
        }
        // block_transfer follows s.time_base. With solid_time_base the current settings keep the
        // knob's time base, and the transfer mode matches it.
        s.block_transfer = block_transfer(s.time_base, ctx.device_model);
        s.a_volt_div = r.a_volt_div;
        s.b_volt_div = r.b_volt_div;
        s.a_position = r.a_position;
        s.b_position = r.b_position;
        // refresh_volts runs after the volts/div indices are set, so the probe factors in force
        // scale the record's values.
        refresh_volts(ctx, s);
    };
    fill(ctx.frame_settings, true);
    fill(ctx.current_settings, !solid_time_base);
}

double standard_daq_frame_ms(int time_base) { return 10.0 * time_per_div_ms(time_base); }

void ElapsedTime::advance() {
    // Seconds carry into minutes and minutes into hours; hours are never wrapped.
    if (++seconds >= 60) {
        seconds = 0;
        if (++minutes >= 60) {
            minutes = 0;
            ++hours;
        }
    }
}

void ElapsedTime::text(char* out, std::size_t size) const {
    std::snprintf(out, size, "%02d:%02d:%02d", hours, minutes, seconds);
}

} // namespace orv::recorder
