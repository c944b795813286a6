// SPDX-License-Identifier: MIT
#include "core/analysis/peak_pass.h"

#include <algorithm>

namespace orv {

// Measures the frame first because the statistics, the tracking decision and nothing else but the
// meter read `out.measure`; every step takes its channel settings from `frame_settings`, the
// settings the frame was taken with, and only the run mode from the current settings.
void run_peak_pass(const FrameJob& job, const PeakPassOptions& options, PeakPassOutput& out) {
    // The span never runs past the job's buffer even when `frame_length` claims more, while the
    // unclamped `frame_length` still goes to `measure_frame` and `meter_update`.
    const uint32_t valid = std::min(job.frame_length, kJobSampleCapacity);
    const std::span<const uint16_t> samples(job.samples.get(), valid);
    const Torv& f = job.frame_settings;

    const MeasureFrame frame = measure_frame_from(f, job.device_model, job.counts_per_div);
    // An averaged frame is measured on its exact mean.
    const std::span<const float> exact =
        job.average_count > 0 ? std::span<const float>(job.averaged.get(), std::min(valid, kAveragedEntries))
                              : std::span<const float>{};
    // `exact` is empty when the job was not averaged, so the measurement then rests on the raw
    // samples alone.
    measure_frame(samples, job.frame_length, frame, out.measure, exact);
    out.frame_serial = job.frame_serial;
    // Reads the result just written to `out.measure`, so it must stay after `measure_frame`.
    if (options.statistics) statistics_values(samples, out.measure, frame, out.statistics, exact);

    TrackingInput in;
    in.mode = options.tracking;
    in.run_mode = job.current_settings.run_mode;
    in.frame_length = job.frame_length;
    in.frame_count = options.frame_count;
    in.time_base = f.time_base;
    in.time_per_div_ms = f.time_per_div_ms;
    // Only channel-B tracking takes B's position; both channel-A tracking and `None` take A's.
    in.position = options.tracking == FrequencyTracking::ChannelB ? f.b_position : f.a_position;
    in.device_model = job.device_model;
    out.tracking = decide_tracking(out.measure, samples, in);

    // When the meter is hidden, `out.meter` keeps whatever it held, and this flag tells the main
    // thread not to use it.
    out.meter_updated = options.meter_visible;
    if (options.meter_visible) {
        // Ra and Rb as "Change" set them: the typed number in its unit.
        const MeterChannelInput a{f.a_volts_per_div, f.a_position, meter_ohms(job.prefs.meter_ra, job.prefs.meter_ra_unit)};
        const MeterChannelInput b{f.b_volts_per_div, f.b_position, meter_ohms(job.prefs.meter_rb, job.prefs.meter_rb_unit)};
        meter_update(samples, job.frame_length, a, b, job.counts_per_div, out.meter);
    }
}

} // namespace orv
