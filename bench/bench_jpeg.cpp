// SPDX-License-Identifier: MIT
// "Save As JPG" of a full-screen trace picture (1920 x 1080 RGBX, a dark background with grid
// lines and two traces). The counter "pct_of_100ms" is the encoder's CPU time as a percentage of
// 100 ms, the time after which a click feels slow (CPU time: the machines that run it are shared).
#include "core/files/jpeg_encoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_EncodeTracePicture(benchmark::State& state) {
    constexpr int w = 1920, h = 1080;
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    const auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 192 == 0 || y % 108 == 0) set(x, y, 80, 80, 80);
    for (int x = 0; x < w; ++x) {
        set(x, static_cast<int>(540 + 300 * std::sin(x * 0.02)), 255, 255, 0);
        set(x, static_cast<int>(540 + 200 * std::sin(x * 0.05)), 0, 255, 255);
    }
    const orv::files::PixelRows picture{w, h, w * 4, orv::files::PixelLayout::RGBX, px.data()};
    const double cpu_start = thread_cpu_seconds();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto jpeg = orv::files::encode_jpeg(picture);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    const double per_picture = (thread_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
    state.counters["pct_of_100ms"] = 100.0 * per_picture / 0.100;
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeTracePicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
