// SPDX-License-Identifier: MIT
// Protocol decoding throughput: a 1-Msample capture at 1 MS/s of the simulator's UART (115200
// baud, text) and I2C (100 kHz, a write and read back) patterns through one decoding session, the
// session's set-up included. The time is the CPU time of the whole process (every thread: the
// decoders run on their own), so a busy machine does not count; "Msamples_per_s" follows it. With
// ORV_BENCH_DECODE_DIR set, the captures are also written there as raw samples (one byte a
// sample, bit 0 A, bit 1 B) for scripts/bench-decode.sh, which times sigrok-cli on the same
// bytes and prints the ratio.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/decode/decode_session.h"
#include "sim/signal.h"

namespace {

constexpr double kRate = 1e6;
constexpr std::size_t kSamples = 1'000'000;
constexpr std::size_t kPiece = 62'500;

std::vector<uint16_t> capture(const orv::sim::LogicSpec& a, const orv::sim::LogicSpec& b) {
    std::vector<uint16_t> s(kSamples);
    for (std::size_t n = 0; n < kSamples; ++n) {
        const double t = static_cast<double>(n) / kRate;
        s[n] = static_cast<uint16_t>((a.level(t) ? 1 : 0) | (b.level(t) ? 2 : 0));
    }
    return s;
}

struct Capture {
    const char* name;
    const char* stack;
    std::vector<uint16_t> samples;
};

const Capture& uart() {
    static const Capture c = [] {
        const orv::sim::LogicSpec idle{orv::sim::LogicKind::Uart, 115200.0, ""}; // no text: idle high
        return Capture{"uart", "uart:baudrate=115200:rx=B",
                       capture(idle, *orv::sim::parse_logic("uart:115200:The quick brown fox jumps over the lazy dog. "))};
    }();
    return c;
}

const Capture& i2c() {
    static const Capture c = [] {
        const auto lines = *orv::sim::parse_bus("i2c:0x50:0123456789ABCDEF");
        return Capture{"i2c", "i2c:scl=A:sda=B", capture(lines[0], lines[1])};
    }();
    return c;
}

double process_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void write_raw(const Capture& c) {
    const char* dir = std::getenv("ORV_BENCH_DECODE_DIR");
    if (!dir || !*dir) return;
    std::ofstream f(std::string(dir) + "/" + c.name + ".bin", std::ios::binary);
    for (const uint16_t s : c.samples) f.put(static_cast<char>(s));
}

void decode_capture(benchmark::State& state, const Capture& c) {
    write_raw(c);
    std::string error;
    const auto stack = orv::decode::DecoderLibrary::instance().resolve(c.stack, &error);
    if (!stack) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t annotations = 0;
    for (auto _ : state) {
        const double start = process_cpu_seconds();
        orv::decode::DecodeSession session(*stack, {.samplerate = kRate, .queue_pieces = kSamples / kPiece + 1, .piece_entries = kPiece});
        for (std::size_t at = 0; at < kSamples; at += kPiece)
            session.submit({.first_sample = at, .entries = std::span<const uint16_t>(c.samples).subspan(at, kPiece)});
        session.wait_idle();
        annotations = session.take().size();
        if (!session.status().error.empty()) state.SkipWithError(session.status().error.c_str());
        state.SetIterationTime(process_cpu_seconds() - start);
    }
    state.counters["annotations"] = static_cast<double>(annotations);
    state.counters["Msamples_per_s"] =
        benchmark::Counter(static_cast<double>(kSamples) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeUart1Msample(benchmark::State& state) { decode_capture(state, uart()); }
void BM_DecodeI2c1Msample(benchmark::State& state) { decode_capture(state, i2c()); }

BENCHMARK(BM_DecodeUart1Msample)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DecodeI2c1Msample)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
