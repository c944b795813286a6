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

    void record_frame(const orv::Sample* frame, uint32_t length) override {
        if (on_record_frame) on_record_frame(frame, length);
    }
    void close_recording() override {
        if (on_close_recording) on_close_recording();
    }
    void player_advance(orv::Scope& scope) override {
        if (on_player_advance) on_player_advance(scope);
    }
};

} // namespace orv::ui
