// SPDX-License-Identifier: MIT
#include "core/logic/logic_frame_access.h"

#include <algorithm>
#include <cassert>

#include "core/scope/acquisition.h"

namespace orv {

uint32_t LogicFrameAccess::frame_count() const { return scope_->frame_count_; }
// Skips the packet's three header entries.
const Sample* LogicFrameAccess::packet_samples() const { return scope_->current_packet() + 3; }
void LogicFrameAccess::advance_packet_buffer() { scope_->select_packet_buffer(scope_->packet_buffer_index_ + 1); }
// Dropping a packet resets the packet buffer to buffer 0 rather than advancing it.
void LogicFrameAccess::release_packet_buffer() { scope_->select_packet_buffer(0); }

Sample* LogicFrameAccess::roll_buffer() const { return scope_->roll_buffer_; }
void LogicFrameAccess::first_roll_buffer() { scope_->first_roll_buffer(); }
void LogicFrameAccess::switch_roll_buffer() { scope_->switch_roll_buffer(); }
uint32_t LogicFrameAccess::roll_count() const { return scope_->roll_count_; }
void LogicFrameAccess::set_roll_count(uint32_t entries) { scope_->roll_count_ = entries; }
bool LogicFrameAccess::roll_triggered() const { return scope_->roll_triggered_; }
void LogicFrameAccess::set_roll_triggered(bool triggered) { scope_->roll_triggered_ = triggered; }
void LogicFrameAccess::reset_roll_carry() { scope_->roll_carry_ = 0; }

uint32_t LogicFrameAccess::frame_length() const { return scope_->frame_length_; }

void LogicFrameAccess::set_frame(const Sample* samples, uint32_t length) {
    scope_->frame_samples_ = samples;
    scope_->frame_length_ = length;
}

// Debug builds stop at the assert; in other builds the two min clamps do the guarding.
void LogicFrameAccess::commit(const Sample* samples, uint32_t length) {
    const uint32_t f = scope_->frame_count_;
    // A frame longer than F would be copied past the display buffer's frame.
    assert(scope_->roll_count_ <= f && length <= f);
    // A length of 6200 with F = 6144 shows 6144 entries, and roll_count is cut to F the same way,
    // before commit_frame copies into the display buffer.
    scope_->roll_count_ = std::min(scope_->roll_count_, f);
    set_frame(samples, std::min(length, f));
    scope_->commit_frame();
}

void LogicFrameAccess::clear_traces() { scope_->clear_traces(); }
void LogicFrameAccess::set_timebar(int32_t maximum, int32_t position) { scope_->set_timebar(maximum, position); }
// Whether calibration is running comes from the scope's hooks, not from frame state.
bool LogicFrameAccess::calibration_running() const { return scope_->hooks_.calibration_running(); }

} // namespace orv
