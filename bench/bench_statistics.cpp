// SPDX-License-Identifier: MIT
// The measurement statistics of one 3072-pair frame: all eighteen items (the twelve measurements
// and each channel's period, pulse width and duty cycle) taken from a measured frame and counted
// (what the statistics add to the panel's pass), and the same with the measurement pass itself
// (what a headless engine spends per frame). The counter "pct_of_40ms" is the CPU time per frame
// as a percentage of the 40 ms tick; the target is under 1.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/analysis/measurement_statistics.h"

namespace {

constexpr double kTickS = 0.040;

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A: a sine of 10 periods with a little noise, B: a 25 % pulse train, as the simulator sends.
std::vector<uint16_t> frame() {
    std::vector<uint16_t> r(6144);
    for (int i = 0; i < 3072; ++i) {
        const auto k = static_cast<std::size_t>(i);
        r[2 * k] = static_cast<uint16_t>(127 + 60 * std::sin(i * 2 * M_PI / 307.2) + i % 3 - 1);
        r[2 * k + 1] = i % 200 < 50 ? 77 : 177;
    }
    return r;
}

orv::MeasureFrame settings() {
    orv::MeasureFrame f;
    f.time_base = 7;
    f.time_per_div_ms = 1.0;
    return f;
}

void run(benchmark::State& state, bool with_measurements) {
    const std::vector<uint16_t> samples = frame();
    const orv::MeasureFrame f = settings();
    orv::MeasureResult measured;
    orv::measure_frame(samples, 6144, f, measured);
    orv::StatValues values{};
    orv::MeasurementStatistics stats;
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) {
        if (with_measurements) orv::measure_frame(samples, 6144, f, measured);
        orv::statistics_values(samples, measured, f, values);
        stats.add_frame(values);
        benchmark::DoNotOptimize(stats.item(0).mean());
    }
    const double per_frame = (thread_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
    state.counters["pct_of_40ms"] = 100.0 * per_frame / kTickS;
    if (stats.item(orv::stat_item(1, orv::StatQuantity::Duty)).count() != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("the pulse train has no duty cycle");
}

void BM_StatisticsOfAMeasuredFrame(benchmark::State& s) { run(s, false); }
void BM_MeasurementsAndStatistics(benchmark::State& s) { run(s, true); }

BENCHMARK(BM_StatisticsOfAMeasuredFrame);
BENCHMARK(BM_MeasurementsAndStatistics);

} // namespace

BENCHMARK_MAIN();
