// SPDX-License-Identifier: MIT
// "record": complete frames from an instrument or the simulator into a recorder file set,
// through the program's own recorder. The header counts are kept current while recording, so
// a killed run leaves a set that plays all but about its last second.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "cli/capture_session.h"
#include "cli/command.h"
#include "core/recorder/recorder_set.h"

namespace orv::cli {
namespace {

constexpr const char* kUsage =
    "usage: orv5800-cli record (--simulate[=MODEL] | --device N) [--timebase I] [--volts-a I] [--volts-b I]\n"
    "         [--coupling-a dc|gnd|ac] [--coupling-b dc|gnd|ac] [--position-a N] [--position-b N]\n"
    "         [--trigger-source a|b] [--trigger-edge rising|falling|level] [--trigger-level N]\n"
    "         [--trigger-percent P] [--mode auto|normal|single] [--frames N] [--timeout S] --out SET.orv\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

class RecordTap final : public EngineHooks {
public:
    RecordTap(recorder::Recorder& rec, int wanted) : rec_(rec), wanted_(wanted) {}
    void watch(const Scope& scope, const Torv& settings) {
        scope_ = &scope;
        settings_ = &settings;
    }
    void record_frame(const Sample* frame, uint32_t length) override {
        if (!scope_ || done()) return;
        const auto status = rec_.append(frame, length, scope_->frame_count(), recorder::trailer_of(*settings_));
        if (status == recorder::Recorder::AppendStatus::Written) ++frames_;
        else if (status == recorder::Recorder::AppendStatus::WriteFailed ||
                 status == recorder::Recorder::AppendStatus::SegmentFailed)
            failed_ = true;
    }
    bool done() const { return frames_ >= wanted_ || failed_; }
    bool failed() const { return failed_; }
    int frames() const { return frames_; }

private:
    recorder::Recorder& rec_;
    const Scope* scope_ = nullptr;
    const Torv* settings_ = nullptr;
    int wanted_;
    int frames_ = 0;
    bool failed_ = false;
};

int record(const GlobalOptions& global, Args args) {
    CaptureOptions o;
    if (const std::string error = parse_capture_options(args, o); !error.empty()) {
        return usage_error("record", error);
    }
    // A long recording is not a time-out: allow a second per frame on top of the start.
    if (!o.timeout_s) o.timeout_s = 10.0 + o.frames;

    recorder::Recorder rec;
    RecordTap tap(rec, o.frames);
    CaptureSession session(global, tap);
    tap.watch(session.scope(), session.context().current_settings);
    if (rec.create(o.out) != recorder::Recorder::CreateStatus::Ok)
        return file_error("record", o.out, "Can't Create File.");
    if (const int code = session.start(o, "record"); code != kExitOk) return code;

    g_stop = 0;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Frames may come seldom (a trigger that rarely fires): the header catches up once a second.
    auto next_refresh = std::chrono::steady_clock::now();
    const int code = session.run(o, [&] {
        if (std::chrono::steady_clock::now() >= next_refresh) {
            rec.refresh_header();
            next_refresh += std::chrono::seconds(1);
        }
        return tap.done();
    }, "record", &g_stop);
    const uint32_t skipped = rec.skipped_frames();
    const bool closed = rec.close();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (skipped) std::fprintf(stderr, "orv5800-cli record: %u frames of another size skipped\n", skipped);
    if (tap.failed() || !closed)
        return file_error("record", o.out, "Can't perform file operations: Create, Write or Close.");
    std::printf("%d frames in %s\n", tap.frames(), o.out.c_str());
    return code;
}

} // namespace

ORV_CLI_COMMAND("record", "(--simulate[=MODEL] | --device N) ... --frames N --out SET.orv",
                "record complete frames into a recorder file set", record, kUsage);

} // namespace orv::cli
