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
    std::function<void(orv::Scope&)> on_player_advance;
    std::function<void()> on_close_recording;
    std::function<bool()> on_realtime_text_recording;
    std::function<void(const orv::Torv&, const orv::Sample*, uint32_t)> on_roll_packet;

    void record_frame(const orv::Sample* frame, uint32_t length) override {
        if (on_record_frame) on_record_frame(frame, length);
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
};

} // namespace orv::ui
