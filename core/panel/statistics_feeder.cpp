// SPDX-License-Identifier: MIT
#include "core/panel/statistics_feeder.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"

namespace orv::panel {

StatisticsFeeder::StatisticsFeeder(Scope& scope, PanelController& panel)
    : scope_(scope), panel_(panel), mode_(scope.context().current_settings.run_mode),
      shown_{scope.controls.show_a, scope.controls.show_b} {
    // The lambda captures this, so the destructor must remove it by the id kept here before the
    // feeder goes away.
    listener_ = panel_.add_listener([this](Change changed) { observe(changed); });
}

StatisticsFeeder::~StatisticsFeeder() { panel_.remove_listener(listener_); }

bool StatisticsFeeder::feed(uint64_t serial, const StatValues& values) {
    // Seeing pending changes first means a reset they cause happens before these values are added,
    // not after.
    observe(Change::None);
    // floor_ only rises, so each serial counts at most once. A frame arriving after a later serial
    // was counted is dropped.
    if (serial == 0 || serial <= floor_) return false;
    floor_ = serial;
    stats_.add_frame(values);
    return true;
}

bool StatisticsFeeder::feed_display() {
    observe(Change::None);
    const uint64_t serial = scope_.frame_serial();
    if (scope_.logic_mode || serial == 0 || serial <= floor_) return false;
    const ScopeContext& ctx = scope_.context();
    // With no sample buffer the length is 0, so the span is empty rather than sized over a null
    // pointer.
    const uint32_t length = scope_.frame_samples() ? scope_.frame_length() : 0;
    const std::span<const MeasureSample> samples(scope_.frame_samples(), length);
    const MeasureFrame frame = measure_frame_from(ctx.frame_settings, ctx.device_model, ctx.counts_per_div);
    measure_frame(samples, length, frame, measure_);
    statistics_values(samples, measure_, frame, values_);
    return feed(serial, values_);
}

std::string reset_cause(Change groups, int channel) {
    // A channel takes precedence over groups: channel 1 gives "B shown or hidden".
    if (channel >= 0) return std::string(channel == 0 ? "A" : "B") + " shown or hidden";
    std::string what = change_names(groups);
    // For example, Range | TimeBase gives "range, time base"; None gives "reset".
    return what.empty() ? "reset" : what;
}

void StatisticsFeeder::reset() { reset_all(Change::None, true); }

const MeasurementStatistics& StatisticsFeeder::statistics() {
    observe(Change::None);
    return stats_;
}

void StatisticsFeeder::observe(Change groups) {
    Change cause = groups & kStatisticsResetGroups;
    const RunMode mode = scope_.context().current_settings.run_mode;
    // Only entering or leaving Playback counts; Auto to Normal changes nothing here.
    if ((mode == RunMode::Playback) != (mode_ == RunMode::Playback)) cause |= Change::RunMode;
    mode_ = mode;
    const std::array<bool, 2> shown{scope_.controls.show_a, scope_.controls.show_b};
    const std::array<bool, 2> before = std::exchange(shown_, shown);
    // A notice comes at the change itself: whatever was whole before it is of the old settings.
    // A run mode set without one is seen late, with the first frame of the new mode on display.
    if (cause != Change::None) return reset_all(cause, groups != Change::None);
    // shown_ was already updated before the full reset returned, so a show/hide that coincides
    // with a full reset does not also reset the channel.
    for (int ch = 0; ch < 2; ++ch) {
        if (shown[static_cast<std::size_t>(ch)] == before[static_cast<std::size_t>(ch)]) continue;
        stats_.reset_channel(ch);
        if (on_reset) on_reset(Change::None, ch);
    }
}

void StatisticsFeeder::reset_all(Change groups, bool drop_shown_frames) {
    stats_.reset();
    // Raising floor_ to the frames completed makes feed() refuse a job still measuring an older
    // frame. std::max keeps floor_ from moving back.
    if (drop_shown_frames) floor_ = std::max(floor_, scope_.frames_completed());
    if (on_reset) on_reset(groups, -1);
}

} // namespace orv::panel
