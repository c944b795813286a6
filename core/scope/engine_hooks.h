// SPDX-License-Identifier: MIT
// Where later subsystems plug into the acquisition engine: the calibration step, the recorder
// and real-time text recorders, the player and the logic analyser. Every hook defaults to
// "not present", so the engine runs alone.
#pragma once

#include <cstdint>

#include "core/scope/worker_jobs.h"

namespace orv {

class Scope;

class EngineHooks {
public:
    virtual ~EngineHooks() = default;

    // Automatic calibration: while it runs, block frames go to it instead of the display.
    virtual bool calibration_running() const { return false; }
    virtual bool calibration_dialog_showing() const { return false; }
    virtual void calibration_frame_ready(const Sample* /*frame*/, uint32_t /*length*/) {}
    virtual void calibration_step() {}
    virtual void refresh_calibration_view() {}

    // The recorder and the real-time text recorders append each committed frame.
    virtual void record_frame(const Sample* /*frame*/, uint32_t /*length*/) {}
    virtual bool realtime_text_recording() const { return false; }
    virtual void close_recording() {}
    // Once per data packet in the Auto roll path, before its pairs are appended: the packet's
    // entries (length word and header first, samples from entry 3), `entries` of them valid.
    virtual void roll_packet(const Torv& /*settings*/, const Sample* /*packet*/, uint32_t /*entries*/) {}

    // Every data packet the engine takes, before the frame handlers: its sample entries (after
    // the length word and header) and its number. The numbers count packets; one that does not
    // follow the last says packets were lost or dropped in between (a resynchronisation, stale
    // packets after a settings change). Streamed sources are decoded from here, each sample once.
    virtual void data_packet(const Scope& /*scope*/, const Sample* /*samples*/, uint32_t /*entries*/,
                             uint64_t /*serial*/) {}

    // Playback: the player advances and loads FrameSettings with the played frame.
    virtual void player_advance(Scope& /*scope*/) {}

    // Logic analyser (the acquisition itself is Scope::logic()): the window's side of a
    // connection made in logic mode (menus, panels, run-key captions), called before the engine
    // re-enters the mode, and the logic controls reset on a disconnect.
    virtual void enter_logic_mode(Scope& /*scope*/) {}
    virtual void reset_logic_controls() {}
};

} // namespace orv
