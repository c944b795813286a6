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

    // Once per dispatch in Playback: true when the player stepped (the bars move); `status`
    // then tells how the load went.
    bool dispatch(Scope& scope, int interval, SetReader::LoadStatus* status = nullptr);

    Player& player() { return player_; }
    const Player& player() const { return player_; }
    const SetInfo& info() const { return reader_.info(); }
    const std::string& file_name() const { return file_name_; }

    // The two check boxes of "Playback Setting", read when needed.
    bool repetitive = false;
    bool solid_time_base = false;

private:
    SetReader reader_;
    Player player_;
    std::string file_name_;
};

} // namespace orv::recorder
