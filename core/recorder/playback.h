// SPDX-License-Identifier: MIT
// A recorder file set being played through the engine: the set's reader, the player and the
// step that loads a record into the engine's load buffer and the settings. The windows add the
// bars, the buttons and the messages. Main thread only.
#pragma once

#include <string>

#include "core/recorder/player.h"
#include "core/recorder/recorder_set.h"

namespace orv {
class Scope;
}

namespace orv::recorder {

class PlaybackSession {
public:
    // Reads and checks the header; on success the player is open, paused at 0, and the engine
    // spans the set's frame size. Nothing is loaded yet.
    OpenStatus open(const std::string& header_path, Scope& scope);
    void close();
    bool is_open() const { return reader_.attached(); }

    // The record at the player's position into the engine's load buffer and the settings. A
    // record that cannot be shown resets the player (paused at 0).
    SetReader::LoadStatus load(Scope& scope);

    // Once per dispatch while playing: true when the player moved to a frame that must be loaded.
    // With `real_time`, the frames of a real-time record in standard format come at the rate they
    // were recorded; anything else comes every `interval` dispatches.
    bool advance(int interval, Player::Clock::time_point now);
    // Once per dispatch in Playback: true when the player stepped (the bars move); `status`
    // then tells how the load went.
    bool dispatch(Scope& scope, int interval, SetReader::LoadStatus* status = nullptr);

    // The frame last loaded comes from a real-time record in standard format, and the time
    // recorded up to the end of the frame at the player's position (its number from 1 times the
    // frame's 10 divisions).
    bool standard_frame() const { return standard_time_base_ >= 0; }
    double recorded_ms() const;

    Player& player() { return player_; }
    const Player& player() const { return player_; }
    const SetInfo& info() const { return reader_.info(); }
    const std::string& file_name() const { return file_name_; }

    // The two check boxes of "Playback Setting", read when needed.
    bool repetitive = false;
    bool solid_time_base = false;
    // "Real Time" of "Playback Setting" (its own setup file, playback_setup.h).
    bool real_time = false;

private:
    SetReader reader_;
    Player player_;
    std::string file_name_;
    int standard_time_base_ = -1; // of the frame last loaded when it is a standard one
};

} // namespace orv::recorder
