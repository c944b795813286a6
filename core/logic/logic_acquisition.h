// SPDX-License-Identifier: MIT
// The logic analyser inside the acquisition engine: the instrument commands of a logic capture
// (apply_logic_settings, the leave sequence), the two frame handlers (block frames triggered by
// the instrument, and the stream the program decimates or clocks itself and triggers by a bit
// pattern), the fine trigger offset, and the core of the logic controls (entering and leaving
// the mode, run keys, zoom). The Scope owns one; the window adds panels, captions and drawing.
// Main thread only; nothing is allocated.
#pragma once

#include <cstdint>
#include <optional>

#include "core/logic/logic_frame_access.h"
#include "core/logic/logic_settings.h"
#include "core/scope/torv.h"

namespace orv {

class Scope;

// Where the trigger point of a logic frame lies: m bytes per channel before it (also its byte
// index in the frame) and the sub-byte part in samples.
struct LogicTriggerPoint {
    int32_t pretrigger_bytes = 4;
    double fraction = 0.0;
};

// The trigger-point arithmetic of apply_logic_settings, in extended precision:
// h = (x% x 2.56 - 128) / zoom - view_offset + 4F; m = trunc(h) / 8 + 2 within 4 .. F/2 - 5 (the
// fraction is 0 when clamped).
LogicTriggerPoint logic_trigger_point(double trigger_x_percent, double zoom, int32_t view_offset,
                                      uint32_t frame_count);

// The first shift j = 0..16 at which bits 23..16 of (w << j) equal `value` under `mask`, or -1.
// w holds 24 consecutive samples, the earliest in bit 23.
int logic_pattern_shift(uint32_t w, int16_t mask, int16_t value);

// The trigger channel: B with the external clock or trigger source B, else A (0 / 1).
int logic_trigger_channel(const LogicSettings& s);

inline constexpr double kLogicZoomMax = 64.0;
inline constexpr double kLogicZoomMin = 1.0 / 128.0;
inline constexpr int32_t kLogicTimebarMaximum = 24576;
inline constexpr int32_t kScopeTimebarMaximum = 3072;

class LogicAcquisition {
public:
    LogicAcquisition(Scope& scope, LogicFrameAccess frame);
    LogicAcquisition(const LogicAcquisition&) = delete;
    LogicAcquisition& operator=(const LogicAcquisition&) = delete;

    // The logic demo runs: no command is sent and the run keys do nothing.
    bool logic_demo = false;

    // ---- commands
    // Sends the logic configuration and the run code (false at the first failed command; the
    // caller reconnects). In Hold it only stops the instrument; in Demo / NoDevice it sends nothing.
    bool apply_logic_settings();
    // Register 15 = 0, 170 = 0, 13 = 0, stopping at the first failure.
    bool send_leave_sequence();

    // ---- controls (the window adds panels, menus, captions and the knob drawing)
    // Enter logic mode (nothing while NoDevice): logic_mode, the 24576-sample time bar centred,
    // trigger at 50 %, the rate knob at `knob_rate` ("100MS/S" in the window) on the models that
    // have it, AUTO, then apply_logic_settings. False: the caller reconnects.
    bool enter_logic_mode(int16_t knob_rate = 0);
    // The logic demo (nothing while NoDevice): logic_mode and logic_demo, run mode Demo; sends nothing.
    void enter_logic_demo();
    // Leave logic mode: the 3072 time bar centred, trigger at 50 %, grid on, and when logic mode
    // was on the leave sequence, the scope sample clock to 153/154 and SentSettings run mode 0.
    // The window then presses the scope "&AUTO". False when the leave sequence failed (no
    // reconnect: leaving carries on).
    bool leave_logic_mode();
    // A connection made in logic mode, after the scope settings were sent: logic_mode, the run
    // key AUTO, apply_logic_settings (its result is the initialisation's).
    bool reenter_after_connection();
    // A run key: 0 HOLD, 1 AUTO, 2 NORMAL, 3 SINGLE. `trigger_x_percent` is the trigger marker's
    // place in the view (nothing keeps the current one: a view narrower than 2 pixels). The
    // window closes a running playback first. Nothing while the demo runs (returns true).
    // False: the caller reconnects.
    bool run_key(RunMode mode, std::optional<double> trigger_x_percent);
    // Zoom x2 / x0.5 within 1/128 .. 64; false when at the limit (nothing changed).
    bool zoom_in();
    bool zoom_out();
    // The trigger marker moved or the zoom changed in a running mode: trigger_x_percent (when
    // given), view_offset = the time bar position, apply_logic_settings.
    bool place_trigger(std::optional<double> trigger_x_percent);

    // ---- packets (from the acquisition loop while logic_mode is set)
    // Chooses the block or the stream handler by the transfer of the current rate.
    void handle_packet();
    void handle_logic_block_packet();
    void handle_logic_stream_packet();
    // The stream starts again (resynchronisation, run mode change).
    void reset_stream() { bit_count_ = 0; }

    // ---- state
    int32_t pretrigger_bytes() const { return trigger_point_.pretrigger_bytes; }
    double pretrigger_fraction() const { return trigger_point_.fraction; }
    uint32_t bit_count() const { return bit_count_; }
    uint32_t trigger_bit() const { return trigger_bit_; }

private:
    void copy_sample(Sample* roll, const Sample* in, uint32_t i);
    void complete_triggered_frame();
    void stream_trigger(bool single);
    void set_fine_offset(double offset);
    // The fine trigger offset from the trigger channel's three bytes from `first_byte` of
    // `record`; `correction` 15 for block frames, 7 for the stream.
    double fine_offset(const Sample* record, int32_t first_byte, int correction) const;

    Scope& scope_;
    LogicFrameAccess frame_;
    LogicTriggerPoint trigger_point_;
    uint32_t bit_count_ = 0;
    uint32_t trigger_bit_ = 0;
    uint8_t previous_clock_ = 0;
};

} // namespace orv
