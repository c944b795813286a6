// SPDX-License-Identifier: MIT
// The device path: bytes per second from the simulated instrument through its device service and
// Orblink, on the simulator's virtual clock (packets on demand, so the time is the software's, not
// the instrument's). x_usb2 is the rate over 40 MB/s, about what a USB 2.0 bridge carries in its
// synchronous FIFO mode: below 1 the software, not the link, would limit a real instrument.
//
// Three sources behind the same device service (orblink_wire's DeviceServer and BasicDevice):
//   replay_packet  packets the simulator made, recorded once and served again, one packet queued
//                  at each look (what the simulator's virtual clock does): the latency-bound case
//   replay_full    the same with the driver's whole 64 KiB buffer queued at each look, as an
//                  instrument that outruns the link leaves it
//   simulator      the live instrument on its virtual clock: link plus sample generation
// and two read patterns:
//   EnginePattern  what a ReadTimer tick does: queue status, line state, reads of at most 256 bytes
//   LargeReads     queue status, then one read of everything queued
// SimulatorAlone is the instrument in-process without a socket: the producer's own ceiling.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/scope/register_command.h"
#include "orblink.h"
#include "orblink_service.h"
#include "sim/options.h"
#include "sim/simulator_host.h"

namespace {

constexpr double kUsb2BytesPerSecond = 40e6;
constexpr uint32_t kEngineChunk = 256;

// Block captures at a fast time base, as init_instrument and the run button leave the unit.
constexpr std::array<std::array<uint8_t, 2>, 12> kStartSequence{{
    {15, 0}, {156, 0}, {170, 0}, {13, 0}, {154, 1}, {153, 144},
    {161, 0}, {160, 0x49}, {161, 0x81}, {15, 1}, {161, 24}, {155, 2},
}};

void count_bytes(benchmark::State& state, double bytes) {
    state.counters["bytes_per_s"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["x_usb2"] = benchmark::Counter(bytes / kUsb2BytesPerSecond, benchmark::Counter::kIsRate);
}

orv::sim::InstrumentConfig bench_instrument() {
    orv::sim::InstrumentConfig config;
    config.model = orv::sim::kSimulatedModel;
    config.id = orv::sim::default_id(0);
    return config;
}

enum class Source { ReplayPacket, ReplayFull, Simulator };

// The simulator's packets, recorded once and served round and round; each look at an empty queue
// (a queue status, or a read that may wait) finds `depth` bytes queued.
class ReplayDevice final : public orblink::wire::BasicDevice {
public:
    explicit ReplayDevice(uint32_t depth) : depth_(depth) {
        orv::sim::Instrument instrument(bench_instrument());
        for (const auto& [reg, value] : kStartSequence) instrument.write(orv::command_bytes(reg, value));
        std::vector<uint8_t> chunk(1u << 16);
        while (stream_.size() < (1u << 20) && instrument.step(1.0)) {
            const std::size_t n = instrument.read(chunk.data(), chunk.size());
            stream_.insert(stream_.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
        }
    }
    bool ok() const { return stream_.size() > 6147; }

protected:
    // Read-ahead (no wait) takes only what is queued.
    std::size_t read_data(uint8_t* dst, std::size_t max, uint32_t wait_ms) override {
        if (queued_ == 0 && wait_ms > 0) queued_ = depth_;
        max = std::min<std::size_t>(max, queued_);
        for (std::size_t done = 0; done < max;) {
            const std::size_t n = std::min(max - done, stream_.size() - at_);
            std::memcpy(dst + done, stream_.data() + at_, n);
            done += n;
            at_ = (at_ + n) % stream_.size();
        }
        queued_ -= uint32_t(max);
        return max;
    }
    uint32_t queued_bytes() override {
        if (queued_ == 0) queued_ = depth_;
        return queued_;
    }

private:
    uint32_t depth_;
    std::vector<uint8_t> stream_;
    std::size_t at_ = 0;
    uint32_t queued_ = 0;
};

class ReplayService {
public:
    ReplayService(const std::string& dir, uint32_t depth) : device_(depth) {
        server_ = orblink::wire::DeviceServer::listen(dir + "/dev0");
        if (server_) thread_ = std::thread([this] {
            while (!stop_) server_->poll_once(device_, 5);
        });
    }
    ~ReplayService() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return server_ && device_.ok(); }

private:
    ReplayDevice device_;
    std::unique_ptr<orblink::wire::DeviceServer> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// A device of the source, opened and configured as the engine does.
class Link {
public:
    explicit Link(Source source) {
        std::string dir;
        if (source != Source::Simulator) {
            char tmpl[] = "/tmp/orv-bench-link-XXXXXX";
            if (!::mkdtemp(tmpl)) return;
            dir = replay_dir_ = tmpl;
            replay_ = std::make_unique<ReplayService>(dir, source == Source::ReplayFull ? 65536 : 6147);
            if (!replay_->ok()) return;
        } else {
            orv::sim::SimulatorOptions options;
            options.virtual_clock = true;
            options.quiet = true;
            options.devices[0].instrument = bench_instrument();
            host_ = orv::sim::SimulatorHost::start(options);
            if (!host_) return;
            dir = host_->directory();
        }
        ::setenv("ORBLINK_DEVICE_DIR", dir.c_str(), 1);
        if (OB_OpenIndex(0, &handle_) != OB_SUCCESS) return;
        OB_SetIoTimeouts(handle_, 400, 400);
        OB_PurgeBuffers(handle_, 3);
        for (const auto& [reg, value] : kStartSequence) {
            const auto bytes = orv::command_bytes(reg, value);
            uint32_t put = 0;
            if (OB_WriteData(handle_, bytes.data(), 4, &put) != OB_SUCCESS || put != 4) return;
        }
        ok_ = true;
    }
    ~Link() {
        if (handle_) OB_CloseDevice(handle_);
        replay_.reset();
        if (!replay_dir_.empty()) std::filesystem::remove_all(replay_dir_);
    }
    bool ok() const { return ok_; }
    OB_HANDLE handle() const { return handle_; }

private:
    std::unique_ptr<orv::sim::SimulatorHost> host_;
    std::unique_ptr<ReplayService> replay_;
    std::string replay_dir_;
    OB_HANDLE handle_ = nullptr;
    bool ok_ = false;
};

void EnginePattern(benchmark::State& state, Source source) {
    Link link(source);
    if (!link.ok()) return state.SkipWithError("simulator or device not available");
    std::array<uint8_t, kEngineChunk> chunk{};
    double bytes = 0;
    for (auto _ : state) {
        uint32_t rx = 0, tx = 0, events = 0, line = 0;
        if (OB_GetQueueStatus(link.handle(), &rx, &tx, &events) != OB_SUCCESS ||
            OB_GetLineState(link.handle(), &line) != OB_SUCCESS)
            return state.SkipWithError("queue status failed");
        while (rx > 0) {
            const uint32_t want = rx < kEngineChunk ? rx : kEngineChunk;
            uint32_t got = 0;
            if (OB_ReadData(link.handle(), chunk.data(), want, &got) != OB_SUCCESS || got == 0) break;
            bytes += got;
            rx -= got;
        }
    }
    count_bytes(state, bytes);
}

void LargeReads(benchmark::State& state, Source source) {
    Link link(source);
    if (!link.ok()) return state.SkipWithError("simulator or device not available");
    std::vector<uint8_t> buffer(1u << 20);
    double bytes = 0;
    for (auto _ : state) {
        uint32_t rx = 0, tx = 0, events = 0;
        if (OB_GetQueueStatus(link.handle(), &rx, &tx, &events) != OB_SUCCESS)
            return state.SkipWithError("queue status failed");
        uint32_t got = 0;
        if (rx > 0 && OB_ReadData(link.handle(), buffer.data(), rx < buffer.size() ? rx : uint32_t(buffer.size()),
                                  &got) == OB_SUCCESS)
            bytes += got;
    }
    count_bytes(state, bytes);
}

void SimulatorAlone(benchmark::State& state) {
    orv::sim::Instrument instrument(bench_instrument());
    for (const auto& [reg, value] : kStartSequence) instrument.write(orv::command_bytes(reg, value));
    std::vector<uint8_t> buffer(1u << 16);
    double bytes = 0;
    for (auto _ : state) {
        instrument.step(1.0);
        bytes += double(instrument.read(buffer.data(), buffer.size()));
    }
    count_bytes(state, bytes);
}

} // namespace

// The service runs on its own thread: wall time is the measure.
BENCHMARK_CAPTURE(EnginePattern, replay_packet, Source::ReplayPacket)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EnginePattern, replay_full, Source::ReplayFull)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EnginePattern, simulator, Source::Simulator)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LargeReads, replay_packet, Source::ReplayPacket)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LargeReads, replay_full, Source::ReplayFull)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LargeReads, simulator, Source::Simulator)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulatorAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
