// SPDX-License-Identifier: MIT
// The main window's engine hooks: each subsystem that plugs into the engine sets its callbacks
// when it attaches; an unset one does what the engine does alone.
#pragma once

#include <functional>

#include "core/scope/engine_hooks.h"

namespace orv::ui {

class MainFormHooks final : public orv::EngineHooks {
public:
    std::function<void(const orv::Sample*, uint32_t)> on_record_frame;
    std::function<void(const orv::Scope&, const orv::Sample*, uint32_t, uint64_t)> on_data_packet;
    std::function<void(orv::Scope&)> on_player_advance;
    std::function<void()> on_close_recording;
    std::function<bool()> on_realtime_text_recording;
    std::function<void(const orv::Torv&, const orv::Sample*, uint32_t)> on_roll_packet;
    // Automatic calibration and the calibration data view.
    std::function<bool()> on_calibration_running;
    std::function<bool()> on_calibration_dialog_showing;
    std::function<void(const orv::Sample*, uint32_t)> on_calibration_frame_ready;
    std::function<void()> on_calibration_step;
    std::function<void()> on_refresh_calibration_view;
    // The logic analyser: the window's side of a connection made in logic mode, and the
    // controls reset on a disconnect.
    std::function<void()> on_enter_logic_mode;
    std::function<void()> on_reset_logic_controls;
    // After each acquisition tick of the window (the mask test presses Hold there).
    std::function<void()> on_tick_done;

    bool calibration_running() const override { return on_calibration_running && on_calibration_running(); }
    bool calibration_dialog_showing() const override {
        return on_calibration_dialog_showing && on_calibration_dialog_showing();
    }
    void calibration_frame_ready(const orv::Sample* frame, uint32_t length) override {
        if (on_calibration_frame_ready) on_calibration_frame_ready(frame, length);
    }
    void calibration_step() override {
        if (on_calibration_step) on_calibration_step();
    }
    void refresh_calibration_view() override {
        if (on_refresh_calibration_view) on_refresh_calibration_view();
    }

    void record_frame(const orv::Sample* frame, uint32_t length) override {
        if (on_record_frame) on_record_frame(frame, length);
    }
    void data_packet(const orv::Scope& scope, const orv::Sample* samples, uint32_t entries, uint64_t serial) override {
        if (on_data_packet) on_data_packet(scope, samples, entries, serial);
    }
    bool realtime_text_recording() const override {
        return on_realtime_text_recording && on_realtime_text_recording();
    }
    void roll_packet(const orv::Torv& settings, const orv::Sample* packet, uint32_t entries) override {
        if (on_roll_packet) on_roll_packet(settings, packet, entries);
    }
    void close_recording() override {
        if (on_close_recording) on_close_recording();
    }
    void player_advance(orv::Scope& scope) override {
        if (on_player_advance) on_player_advance(scope);
    }
    void enter_logic_mode(orv::Scope&) override {
        if (on_enter_logic_mode) on_enter_logic_mode();
    }
    void reset_logic_controls() override {
        if (on_reset_logic_controls) on_reset_logic_controls();
    }
};

} // namespace orv::ui
