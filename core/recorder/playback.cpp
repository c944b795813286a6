// SPDX-License-Identifier: MIT
#include "core/recorder/playback.h"

#include "core/scope/acquisition.h"

namespace orv::recorder {

OpenStatus PlaybackSession::open(const std::string& header_path, Scope& scope) {
    // Closing first means a failed open leaves the session closed, not the old set attached.
    close();
    SetInfo info;
    const OpenStatus status = read_set_info(header_path, info);
    if (status != OpenStatus::Ok) return status;
    file_name_ = header_path;
    reader_.attach(header_path, info);
    player_.open(info.total_frames);
    // The engine's display count follows the set's frame size even before any record is loaded.
    scope.set_display_count(info.samples_per_frame);
    return OpenStatus::Ok;
}

void PlaybackSession::close() {
    reader_.detach();
    player_.close();
    standard_time_base_ = -1;
}

SetReader::LoadStatus PlaybackSession::load(Scope& scope) {
    files::DatSettings settings;
    const auto status = reader_.load(player_.position(),
                                     std::span<uint16_t, files::kDatLoadBufferEntries>(scope.load_buffer(),
                                                                                       files::kDatLoadBufferEntries),
                                     settings);
    // On Reset the player is paused at 0 before the status goes back to the caller.
    if (status == SetReader::LoadStatus::Reset) player_.reset();
    if (status != SetReader::LoadStatus::Ok) return status;
    // The frame is shown and the settings are applied only on Ok.
    scope.show_loaded_frame(reader_.info().samples_per_frame);
    apply_played_frame(scope.context(), settings, solid_time_base);
    // This is recomputed on every load, so a set mixing frame kinds switches pace at the next
    // advance.
    standard_time_base_ = standard_daq_frame(reader_.info().samples_per_frame, settings.time_base) ? settings.time_base : -1;
    return status;
}

bool PlaybackSession::advance(int interval, Player::Clock::time_point now) {
    // The interval pace is used until a standard frame has been loaded, including before the first
    // load after open.
    if (!real_time || !standard_frame()) return player_.advance(interval, repetitive);
    // For example, recorded_ms is 10 divisions × time per div, so a standard frame's period is ten
    // divisions long.
    const std::chrono::duration<double, std::milli> period(standard_daq_frame_ms(standard_time_base_));
    return player_.advance_real_time(now, std::chrono::duration_cast<Player::Clock::duration>(period), repetitive);
}

double PlaybackSession::recorded_ms() const {
    // Counting from 1 gives the time up to the end of the current frame: position 4 gives 5 frame
    // periods.
    return (player_.position() + 1.0) * standard_daq_frame_ms(standard_time_base_);
}

bool PlaybackSession::dispatch(Scope& scope, int interval, SetReader::LoadStatus* status) {
    if (!is_open() || player_.state() != Player::Playing) return false;
    // A false result means nothing was loaded this dispatch, and `status` is left untouched.
    if (!advance(interval, Player::Clock::now())) return false;
    const auto s = load(scope);
    if (status) *status = s;
    return true;
}

} // namespace orv::recorder
