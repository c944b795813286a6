// SPDX-License-Identifier: MIT
// "serve (--simulate[=MODEL] | --device N) [--port P] [--listen ADDRESS]": the remote-control
// command set on the headless engine. One thread: the engine ticks every 40 ms and the server
// executes the clients' lines while it waits for the next tick.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "cli/capture_session.h"
#include "core/decode/decode_controller.h"
#include "core/panel/autoset.h"
#include "core/panel/mask_run.h"
#include "core/panel/statistics_feeder.h"
#include "core/remote/command_layer.h"
#include "core/remote/engine_control.h"
#include "core/remote/tcp_server.h"
#include "core/scope/search.h"
#include "render/jpeg_picture.h"
#include "render/time_job_from_settings.h"
#include "render/time_render.h"

#ifndef ORV_VERSION
// When the build defines no ORV_VERSION, the command layer is given "0" as its version text.
#define ORV_VERSION "0"
#endif

namespace orv::cli {
namespace {

// The verb that starts every error line and that the capture session is started with.
constexpr const char* kVerb = "serve";
constexpr const char* kUsage =
    "usage: orv5800-cli [--home DIR] serve (--simulate[=MODEL] | --device N) [--port P] [--listen ADDRESS]\n"
    "         [--sim-signal-a SIGNAL] [--sim-signal-b SIGNAL] [--sim-bus BUS]\n"
    "  Remote control over SCPI on a raw TCP socket (VISA: TCPIP0::<address>::<port>::SOCKET).\n"
    "  --port P          TCP port, default 5025 (0: any free port; the port is printed)\n"
    "  --listen ADDRESS  numeric address to listen on, default 127.0.0.1 (this computer only).\n"
    "                    WARNING: any other address (0.0.0.0, a network card's address) gives\n"
    "                    everyone on that network control of the instrument, without a password.\n"
    "  --sim-signal-a/b, --sim-bus  the simulator's inputs, as capture takes them\n";

// Counts the frames the engine commits, for the line printed at the end, and feeds the protocol
// decoders (:DECode): each whole frame once, a stream packet by packet.
struct FrameCounter : EngineHooks {
    // Goes up on every committed frame, before the serial check, so the rate printed at the end
    // counts commits, not distinct frames.
    uint64_t frames = 0;
    // Stays null until serve has started the session and set it; until then frames are only
    // counted.
    const Scope* scope = nullptr;
    decode::DecodeController decoding;
    // Serial of the last frame handed to the decoders; together with the check for serial 0 it
    // keeps a repeated or absent frame from being decoded twice.
    uint64_t decoded_serial = 0;
    void record_frame(const Sample* frame, uint32_t length) override {
        ++frames;
        if (!scope || scope->frame_serial() == 0 || scope->frame_serial() == decoded_serial) return;
        decoded_serial = scope->frame_serial();
        decoding.frame(*scope, frame, length);
    }
    // Stream packets go straight to the decoders with their own serial; there is no repeat check
    // here as there is for whole frames.
    void data_packet(const Scope& s, const Sample* samples, uint32_t entries, uint64_t serial) override {
        decoding.packet(s, samples, entries, serial);
    }
};

// Set only by on_signal and read by the main loop; volatile sig_atomic_t is the type a handler may
// write.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// The trace picture of the frame on display, drawn as the window draws it (1001 x 501).
class HeadlessControl : public remote::EngineControl {
public:
    using EngineControl::EngineControl;

    // Returns an empty vector when no frame is on display or the PNG cannot be written. The Qt
    // application is made on the first call and lives until the program exits.
    std::vector<uint8_t> trace_image(remote::ImageFormat format) override {
        Scope& s = scope();
        const ScopeContext& ctx = s.context();
        if (!s.frame_samples()) return {};
        if (!QGuiApplication::instance()) {
            // Fonts need a platform; nothing is ever shown.
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            // Static because the application keeps its argc and argv for as long as it lives.
            static int argc = 1;
            static char name[] = "orv5800-cli";
            static char* argv[] = {name, nullptr};
            static QGuiApplication app(argc, argv);
        }
        render::TimeJob job = render::time_job_from_settings(ctx.current_settings, ctx.frame_settings, ctx.user_prefs,
                                                             ctx.device_model, ctx.volts_scale);
        job.samples = std::span<const uint16_t>(s.frame_samples(), s.frame_length());
        // Record length and fill position are both the whole frame, so the picture is drawn as a
        // completely filled record.
        job.record_length = static_cast<int32_t>(s.frame_length());
        job.fill_position = static_cast<int32_t>(s.frame_length());
        // The centre is counted back from the timebar's maximum; at position 0 it equals the
        // maximum.
        job.view_centre = s.timebar_maximum() - s.timebar_position();
        job.timebar_position = s.timebar_position();
        job.show_a = s.controls.show_a;
        job.show_b = s.controls.show_b;
        job.show_markers = s.controls.show_trigger;
        job.x1 = ctx.user_prefs.cursor_pixels[0];
        job.x2 = ctx.user_prefs.cursor_pixels[1];
        job.y1 = ctx.user_prefs.cursor_pixels[2];
        job.y2 = ctx.user_prefs.cursor_pixels[3];
        QImage image(1001, 501, QImage::Format_RGB32);
        // state_ is passed in on every call, so whatever render_time keeps in it carries over from
        // one picture to the next.
        render::render_time(job, image, state_);
        // JPEG has its own encoder; any other format is PNG, written into a memory buffer.
        if (format == remote::ImageFormat::Jpg) return render::encode_jpeg(image);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return {};
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

private:
    render::TimeRenderState state_;
};

// Parses the options, starts the engine, wires the statistics, decoders and mask test into the
// command layer, then runs the tick-and-poll loop until SIGINT or SIGTERM.
int serve(const GlobalOptions& global, Args args) {
    CaptureOptions o;
    int port = remote::kDefaultPort;
    std::string address = remote::kLoopbackAddress;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // An option that takes a value only matches when one follows; a trailing "--port" falls
        // through to "unexpected argument".
        const bool has_value = i + 1 < args.size();
        if (a == "--port" && has_value) {
            const std::string v(args[++i]);
            char* end = nullptr;
            // The end-pointer check rejects "50x", the empty check rejects ""; 0 is accepted and
            // lets the system pick the port.
            const long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) return usage_error(kVerb, "--port needs 0..65535");
            port = static_cast<int>(p);
        } else if ((a == "--sim-bus" || a == "--sim-signal-a" || a == "--sim-signal-b") && has_value) {
            // The simulator's inputs, as "capture" takes them.
            std::string_view pass[3] = {"--simulate", a, args[++i]};
            CaptureOptions parsed;
            parsed.out = "-";
            const std::string error = parse_capture_options(Args(pass, 3), parsed);
            if (!error.empty()) return usage_error(kVerb, error);
            // Only values that were given overwrite, so several --sim options add up and a
            // repeated one keeps the last.
            if (parsed.sim_bus) o.sim_bus = parsed.sim_bus;
            if (parsed.sim_signal_a) o.sim_signal_a = parsed.sim_signal_a;
            if (parsed.sim_signal_b) o.sim_signal_b = parsed.sim_signal_b;
        } else if (a == "--listen" && has_value) {
            address = std::string(args[++i]);
        } else if (a == "--simulate" || a.starts_with("--simulate=") || a == "--device") {
            // The device choice is the capture commands' own.
            std::string_view pass[2] = {a, a == "--device" && has_value ? args[++i] : std::string_view{}};
            CaptureOptions parsed;
            parsed.out = "-";
            const std::string error = parse_capture_options(Args(pass, a == "--device" ? 2 : 1), parsed);
            if (!error.empty()) return usage_error(kVerb, error);
            // Simulation stays on once given; the model is taken from the last --simulate.
            o.simulate = o.simulate || parsed.simulate;
            if (parsed.simulate) o.model = parsed.model;
            if (parsed.device >= 0) o.device = parsed.device;
        } else {
            return usage_error(kVerb, "unexpected argument " + std::string(a));
        }
    }
    // Exactly one source: "--simulate --device 0" fails here, and so does giving neither.
    if (o.simulate == (o.device >= 0)) return usage_error(kVerb, "give either --simulate or --device N");
    if ((o.sim_bus || o.sim_signal_a || o.sim_signal_b) && !o.simulate)
        return usage_error(kVerb, "--sim-bus and --sim-signal-a/b need --simulate");

    FrameCounter hooks;
    CaptureSession session(global, hooks);
    // The session must be running before scope() is used; the hooks get the scope only after it.
    if (const int code = session.start(o, kVerb); code != kExitOk) return code;
    Scope& scope = session.scope();
    hooks.scope = &scope;
    HeadlessControl control(scope);
    // The statistics of :MEASure:STATistics?, fed with each whole frame on display after a tick.
    panel::StatisticsFeeder statistics(scope, control.panel());
    remote::CommandLayer layer(scope, control, ORV_VERSION);
    layer.set_statistics(&statistics);
    layer.set_decoding(&hooks.decoding);
    // The :MASK test, fed like the statistics; no action on a failing frame here.
    panel::MaskRun masks(scope);
    layer.set_mask_run(&masks);
    remote::TcpServer server(layer);
    if (const std::string error = server.listen(address, static_cast<uint16_t>(port)); !error.empty())
        return fail(kVerb, "cannot listen on " + address + " port " + std::to_string(port) + ": " + error);
    // Any address that is not loopback gets a warning on stderr, after listen has succeeded.
    if (!remote::is_loopback_address(address))
        std::fprintf(stderr, "orv5800-cli serve: WARNING: listening on %s: anyone on that network can control "
                             "the instrument\n", address.c_str());
    // The port comes from the server, not the option, so "--port 0" prints the one actually
    // chosen; the flush lets a program reading a pipe see it at once.
    std::printf("listening on %s port %u\n", address.c_str(), static_cast<unsigned>(server.port()));
    std::fflush(stdout);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // A write to a client that has hung up then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto next_tick = started;
    // Starting at the first tick lets a running search tick on the very first engine tick.
    auto next_search = next_tick;
    while (!g_stop) {
        const auto now = Clock::now();
        if (now >= next_tick) {
            // A late tick is not made up for: the next one is 40 ms after this one.
            next_tick += std::chrono::milliseconds(40);
            // Example: a tick due at 1000 ms is reached at 1100 ms; 1040 is already past, so the
            // next tick is set to 1140.
            if (next_tick < now) next_tick = now + std::chrono::milliseconds(40);
            // The engine reads first so that statistics and the mask test see the frame this tick
            // committed; autoset and search come after.
            scope.ReadTimerTimer();
            statistics.feed_display();
            masks.feed_display();
            control.autoset().tick();
            // The search ticks at most once every kSearchIntervalMs, timed from the tick that ran
            // it.
            if (scope.search().running() && now >= next_search) {
                scope.search().tick();
                next_search = now + std::chrono::milliseconds(kSearchIntervalMs);
            }
        }
        // Clients are served until the next tick is due; an overdue tick gives a wait of 0, so
        // poll does not block.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_tick - Clock::now()).count();
        server.poll(static_cast<int>(std::max<long long>(0, wait)));
    }
    // Default handlers are restored, so a second Ctrl-C during shutdown ends the process at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Clients are disconnected before the engine is stopped.
    server.close();
    scope.stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(stderr, "orv5800-cli serve: %llu frames in %.1f s (%.1f frames/s)\n",
                 static_cast<unsigned long long>(hooks.frames), seconds, seconds > 0 ? hooks.frames / seconds : 0.0);
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("serve", "(--simulate | --device N) [--port P] [--listen ADDRESS]",
                "remote control over SCPI (raw socket, loopback unless --listen; see serve --help)", serve,
                kUsage);

} // namespace orv::cli
