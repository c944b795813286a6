// SPDX-License-Identifier: MIT
// One 3072-pair frame at 1920 x 1080 (and the line path at 3840 x 2160) with grid, cursors, both channels and the math trace, on
// the line path and on the interpolated path; and one logic frame (6144 entries, the data bytes
// decoded in binary) at zoom 1 and at 1/128, where all 24 576 samples of each row are walked. The counter "pct_of_40ms" is the render's CPU time
// as a percentage of the 40 ms frame period (CPU time: the machines that run it are shared). The
// persistence cases add what the picture costs a frame at 1920 x 1080.
#include "render/logic/logic_render.h"
#include "render/time_render.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

namespace {

constexpr double kFramePeriodS = 0.040;

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void run(benchmark::State& state, bool interpolated, int width = 1920, int height = 1080) {
    std::vector<uint16_t> samples(6144);
    for (int i = 0; i < 3072; ++i) {
        samples[static_cast<std::size_t>(2 * i)] = static_cast<uint16_t>(127 + 100 * std::sin(i * 0.02));
        samples[static_cast<std::size_t>(2 * i + 1)] = static_cast<uint16_t>(127 + 60 * std::sin(i * 0.05));
    }
    orv::render::TimeJob job;
    job.samples = samples;
    job.record_length = 6144;
    job.fill_position = 6144;
    job.view_centre = 1536;
    job.timebar_position = 1536;
    job.prefs.show_a_plus_b = true;
    job.x1 = 500;
    job.x2 = 1000;
    job.y1 = 200;
    job.y2 = 600;
    if (interpolated) {
        job.current.time_base = job.frame.time_base = 17;
        job.current.time_per_div_ms = job.frame.time_per_div_ms = 0.00002;
        job.current.run_mode = 0;
        job.span_current = job.span_frame = 20;
    } else {
        job.span_current = job.span_frame = 2500;
    }
    QImage image(width, height, QImage::Format_RGB32);
    orv::render::TimeRenderState render_state;
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(orv::render::render_time(job, image, render_state));
    }
    const double per_frame = (thread_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
    state.counters["pct_of_40ms"] = 100.0 * per_frame / kFramePeriodS;
}

// Persistence at 1920 x 1080: eight frames of two sines with noise of +-4 codes (a lit band about
// 8 counts high, as a noisy trace leaves), each whole frame numbered anew. "added_ms" is the
// CPU time a frame takes beyond the same frames drawn sharp (measured first, 200 frames).
void run_persistence(benchmark::State& state, double seconds) {
    constexpr int kFrames = 8;
    std::vector<std::vector<uint16_t>> frames(kFrames, std::vector<uint16_t>(6144));
    uint32_t noise = 12345;
    for (auto& samples : frames)
        for (int i = 0; i < 3072; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 29) - 4;
                const double wave = ch == 0 ? 100 * std::sin(i * 0.02) : 60 * std::sin(i * 0.05);
                samples[static_cast<std::size_t>(2 * i + ch)] = static_cast<uint16_t>(127 + wave + n);
            }
        }
    orv::render::TimeJob job;
    job.record_length = job.fill_position = 6144;
    job.view_centre = job.timebar_position = 1536;
    job.span_current = job.span_frame = 2500;
    job.prefs.show_a_plus_b = true;
    job.x1 = 500;
    job.x2 = 1000;
    job.y1 = 200;
    job.y2 = 600;
    QImage image(1920, 1080, QImage::Format_RGB32);
    orv::render::TimeRenderState render_state;
    uint64_t frame = 0;
    auto one = [&] {
        job.samples = frames[frame % kFrames];
        ++frame;
        if (job.persistence.on()) {
            job.persistence.frame = frame;
            job.persistence.time_s = 0.04 * static_cast<double>(frame);
        }
        benchmark::DoNotOptimize(orv::render::render_time(job, image, render_state));
    };
    constexpr int kSharpFrames = 200;
    double start = thread_cpu_seconds();
    for (int i = 0; i < kSharpFrames; ++i) one();
    const double sharp = (thread_cpu_seconds() - start) / kSharpFrames;
    job.persistence.seconds = seconds;
    for (int i = 0; i < 50; ++i) one(); // the picture fills up to its steady state first
    start = thread_cpu_seconds();
    for (auto _ : state) one();
    const double per_frame = (thread_cpu_seconds() - start) / static_cast<double>(state.iterations());
    state.counters["pct_of_40ms"] = 100.0 * per_frame / kFramePeriodS;
    state.counters["added_ms"] = 1000.0 * (per_frame - sharp);
}

void run_logic(benchmark::State& state, double zoom) {
    std::vector<uint16_t> samples(6144 + 2, 256);
    for (int k = 0; k < 6144; ++k) samples[static_cast<std::size_t>(k)] = static_cast<uint16_t>((k * 37) & 0xFF);
    orv::render::LogicJob job;
    job.samples = samples;
    job.record_samples = 4 * 6144;
    job.frame_count = 6144;
    job.live = orv::default_logic_settings();
    job.live.zoom = zoom;
    job.frame = job.live;
    job.frame.sample_count = 4 * 6144;
    job.view_centre = 12288;
    job.timebar_position = 12288;
    job.view_offset = 12288;
    job.data_switch = 2;
    job.measure_panel_height = 100;
    job.x1 = 500;
    job.x2 = 1000;
    QImage image(1920, 1080, QImage::Format_RGB32);
    orv::render::LogicRenderState render_state;
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(orv::render::render_logic(job, image, render_state));
    }
    const double per_frame = (thread_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
    state.counters["pct_of_40ms"] = 100.0 * per_frame / kFramePeriodS;
}

void BM_TimeRender_LinePath(benchmark::State& state) { run(state, false); }
void BM_TimeRender_Interpolated(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_TimeRender_LinePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeRender_Interpolated)->Unit(benchmark::kMillisecond);
void BM_TimeRender_LinePath4K(benchmark::State& state) { run(state, false, 3840, 2160); }
BENCHMARK(BM_TimeRender_LinePath4K)->Unit(benchmark::kMillisecond);
void BM_TimeRender_Persistence1s(benchmark::State& state) { run_persistence(state, 1.0); }
void BM_TimeRender_PersistenceInfinite(benchmark::State& state) {
    run_persistence(state, std::numeric_limits<double>::infinity());
}
BENCHMARK(BM_TimeRender_Persistence1s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeRender_PersistenceInfinite)->Unit(benchmark::kMillisecond);
void BM_LogicRender_Zoom1(benchmark::State& state) { run_logic(state, 1.0); }
void BM_LogicRender_Zoom1Of128(benchmark::State& state) { run_logic(state, 1.0 / 128); }
BENCHMARK(BM_LogicRender_Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogicRender_Zoom1Of128)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
