// SPDX-License-Identifier: MIT
// The engine's frame and roll state as the logic frame handlers see it, and nothing more: the
// packet just received, the two roll buffers and their counters, the frame shown and the commit.
// Only the Scope creates one (for the LogicAcquisition it owns); everyone else reads the state
// through Scope's const accessors.
#pragma once

#include <cstdint>

#include "core/scope/worker_jobs.h"

namespace orv {

class Scope;

class LogicFrameAccess {
public:
    // F: entries of an instrument frame (6144 or 5000).
    uint32_t frame_count() const;
    // The samples of the packet just completed (after its 3 header entries).
    const Sample* packet_samples() const;
    // The packet is shown or kept: the next one fills the next of the three buffers.
    void advance_packet_buffer();
    // The packet is dropped: buffer 0 fills next.
    void release_packet_buffer();

    Sample* roll_buffer() const;
    void first_roll_buffer();
    void switch_roll_buffer();
    uint32_t roll_count() const;
    void set_roll_count(uint32_t entries);
    bool roll_triggered() const;
    void set_roll_triggered(bool triggered);
    void reset_roll_carry();

    uint32_t frame_length() const;
    // frame_samples and frame_length, without committing.
    void set_frame(const Sample* samples, uint32_t length);
    // Shows `length` entries of `samples`: roll_count and frame_length are checked against F
    // (a longer frame would write past the display buffer), then commit_frame.
    void commit(const Sample* samples, uint32_t length);
    void clear_traces();
    void set_timebar(int32_t maximum, int32_t position);
    bool calibration_running() const;

private:
    friend class Scope;
    explicit LogicFrameAccess(Scope& scope) : scope_(&scope) {}
    Scope* scope_;
};

} // namespace orv
