// SPDX-License-Identifier: MIT
// The trend window's redraw: ten hours at 25 frames a second (900 000 points) into a 1920 x 1080
// picture, by the minimum and maximum of each pixel column, axes and cursors included; and the
// histogram of the same points (40 bins). The counter "pct_of_5ms" is the redraw's CPU time as a
// percentage of the 5 ms it may take (well under a 40 ms frame); "pct_of_40ms" against the frame.
#include "render/trend_render.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Points {
    std::vector<float> x, y;
    Points() : x(900'000), y(900'000) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<float>(i * 0.04);
            y[i] = static_cast<float>(1000.0 + 2.0 * std::sin(i * 1e-4) + ((i * 7919) % 101) * 0.01);
        }
    }
};

void counters(benchmark::State& state, double cpu_start) {
    const double per_redraw = (thread_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
    state.counters["pct_of_5ms"] = 100.0 * per_redraw / 0.005;
    state.counters["pct_of_40ms"] = 100.0 * per_redraw / 0.040;
}

void BM_TrendRedraw900k(benchmark::State& state) {
    static const Points p;
    orv::render::TrendPlot plot;
    plot.x = p.x;
    plot.y = p.y;
    plot.sorted = true;
    plot.x0 = 0.0;
    plot.x1 = p.x.back();
    plot.x_title = "Time (s)";
    plot.y_title = "A: Freq";
    plot.y_unit = "Hz";
    plot.cursors = {3600.0, 7200.0};
    QImage image(1920, 1080, QImage::Format_RGB32);
    std::vector<orv::ColumnRange> columns;
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) benchmark::DoNotOptimize(orv::render::render_trend(plot, image, columns));
    counters(state, cpu_start);
}
BENCHMARK(BM_TrendRedraw900k)->Unit(benchmark::kMillisecond);

// The decimation alone, to tell it from the painting.
void BM_TrendColumns900k(benchmark::State& state) {
    static const Points p;
    std::vector<orv::ColumnRange> columns(1880);
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) {
        orv::min_max_columns(p.x, p.y, 0.0, p.x.back(), columns, true);
        benchmark::DoNotOptimize(columns.data());
    }
    counters(state, cpu_start);
}
BENCHMARK(BM_TrendColumns900k)->Unit(benchmark::kMillisecond);

void BM_TrendHistogram900k(benchmark::State& state) {
    static const Points p;
    std::vector<uint32_t> counts(40);
    QImage image(600, 1080, QImage::Format_RGB32);
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state) {
        orv::render::HistogramPlot h;
        h.figures = orv::histogram(p.x, p.y, 0.0, p.x.back(), counts);
        h.counts = counts;
        h.title = "A: Freq";
        h.unit = "Hz";
        orv::render::render_histogram(h, image);
        benchmark::DoNotOptimize(image.bits());
    }
    counters(state, cpu_start);
}
BENCHMARK(BM_TrendHistogram900k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
