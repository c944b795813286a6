// SPDX-License-Identifier: MIT
// What a remote command costs the thread that owns the engine: one line through the command
// layer on a frame held in memory (a settings line, a measurement query, a whole waveform block),
// and one poll of the server with sixteen idle clients. Reported as the share of the 40 ms
// acquisition tick one such line takes.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "core/remote/tcp_server.h"
#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"

namespace {

constexpr double kTickSeconds = 0.040;

struct Rig {
    Rig() {
        ctx.program_folder = orv::ProgramFolder("/dev/null/orv_bench");
        orv::apply_startup_defaults(ctx);
        orv::refresh_derived(ctx, ctx.current_settings);
        scope.start();
        scope.first_frame_pending = false;
        // One 1 kHz-like frame through the engine's own assembler and frame handler.
        std::vector<uint8_t> packet{6147 & 0xFF, 6147 >> 8, orv::kDataPacketType};
        for (int i = 0; i < 6144; ++i) packet.push_back(static_cast<uint8_t>(127 + ((i / 2) % 250 < 125 ? 40 : -40)));
        scope.feed(packet.data(), static_cast<uint32_t>(packet.size()));
        ctx.frame_settings = ctx.current_settings;
    }
    orv::ScopeContext ctx;
    orv::NoDeviceLibrary lib;
    orv::NullUiPort ui;
    orv::EngineHooks hooks;
    orv::Scope scope{ctx, lib, ui, hooks};
    orv::remote::EngineControl control{scope};
    orv::remote::CommandLayer layer{scope, control, "0"};
    orv::remote::ClientState client;
};

void line(benchmark::State& state, const char* text) {
    Rig rig;
    std::string out;
    for (auto _ : state) {
        out.clear();
        rig.layer.execute(text, rig.client, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_tick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SettingsQueries(benchmark::State& s) { line(s, ":CHAN1:SCAL?;:TIM:SCAL?;:TRIG:LEV?;:TRIG:SWE?;*OPC?"); }
void BM_MeasureVpp(benchmark::State& s) { line(s, ":MEAS:VPP? CHAN1"); }
void BM_WaveformWordBlock(benchmark::State& s) { line(s, ":WAV:FORM WORD;:WAV:DATA?"); }

void BM_IdlePollSixteenClients(benchmark::State& state) {
    Rig rig;
    orv::remote::TcpServer server(rig.layer);
    if (!server.listen(orv::remote::kLoopbackAddress, 0).empty()) {
        state.SkipWithError("cannot listen on the loopback address");
        return;
    }
    std::vector<int> fds;
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fds.push_back(fd);
    }
    for (int i = 0; i < 10; ++i) server.poll(1);
    for (auto _ : state) server.poll(0);
    state.counters["clients"] = static_cast<double>(server.client_count());
    state.counters["share_of_tick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (int fd : fds) ::close(fd);
}

} // namespace

BENCHMARK(BM_SettingsQueries);
BENCHMARK(BM_MeasureVpp);
BENCHMARK(BM_WaveformWordBlock);
BENCHMARK(BM_IdlePollSixteenClients);
BENCHMARK_MAIN();
