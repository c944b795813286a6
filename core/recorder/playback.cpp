// SPDX-License-Identifier: MIT
#include "core/recorder/playback.h"

#include "core/scope/acquisition.h"

namespace orv::recorder {

OpenStatus PlaybackSession::open(const std::string& header_path, Scope& scope) {
    close();
    SetInfo info;
    const OpenStatus status = read_set_info(header_path, info);
    if (status != OpenStatus::Ok) return status;
    file_name_ = header_path;
    reader_.attach(header_path, info);
    player_.open(info.total_frames);
    scope.set_display_count(info.samples_per_frame);
    return OpenStatus::Ok;
}

void PlaybackSession::close() {
    reader_.detach();
    player_.close();
}

SetReader::LoadStatus PlaybackSession::load(Scope& scope) {
    files::DatSettings settings;
    const auto status = reader_.load(player_.position(),
                                     std::span<uint16_t, files::kDatLoadBufferEntries>(scope.load_buffer(),
                                                                                       files::kDatLoadBufferEntries),
                                     settings);
    if (status == SetReader::LoadStatus::Reset) player_.reset();
    if (status != SetReader::LoadStatus::Ok) return status;
    scope.show_loaded_frame(reader_.info().samples_per_frame);
    apply_played_frame(scope.context(), settings, solid_time_base);
    return status;
}

bool PlaybackSession::dispatch(Scope& scope, int interval, SetReader::LoadStatus* status) {
    if (!is_open() || player_.state() != Player::Playing) return false;
    if (!player_.advance(interval, repetitive)) return false;
    const auto s = load(scope);
    if (status) *status = s;
    return true;
}

} // namespace orv::recorder
