// SPDX-License-Identifier: MIT
// "capture": drives the acquisition engine with its own 40 ms timer, exactly as the program
// does, and writes complete frames as oscilloscope data files.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/capture_session.h"
#include "cli/command.h"
#include "core/files/dat_file.h"
#include "core/logic/logic_file.h"
#include "core/scope/acquisition.h"

namespace orv::cli {
namespace {

constexpr const char* kUsage =
    "usage: orv5800-cli capture (--simulate[=MODEL] | --device N) [--timebase I] [--volts-a I] [--volts-b I]\n"
    "         [--coupling-a dc|gnd|ac] [--coupling-b dc|gnd|ac] [--position-a N] [--position-b N]\n"
    "         [--trigger-source a|b] [--trigger-edge rising|falling|level] [--trigger-level N]\n"
    "         [--trigger-percent P] [--mode auto|normal|single] [--frames N] [--timeout S] --out FILE.dat\n"
    "       orv5800-cli capture (--simulate[=MODEL] | --device N) --logic --rate I [--trigger-source a|b]\n"
    "         [--trigger-edge rising|falling] [--trigger-byte PATTERN] [--mode auto|normal|single]\n"
    "         [--sim-logic-a PAT] [--sim-logic-b PAT] [--timeout S] --out FILE.gda\n"
    "         (I: 0 \"100MS/S\" .. 12 \"10KS/S\", 13 \"Low Ext.\", 14 \"High Ext.\"; PATTERN: eight of X/1/0,\n"
    "          bit 7 first; PAT: clock:HZ, counter:HZ, uart:BAUD:TEXT or analog)\n";

// Takes every complete committed frame, up to the number asked for: a tick can commit several,
// and each one counted is handed to `sink` there and then.
class FrameTap final : public EngineHooks {
public:
    using Sink = std::function<bool(const std::vector<Sample>& frame, int number)>;
    FrameTap() { frame_.reserve(kJobSampleCapacity); }
    void watch(const Scope& scope, int wanted, Sink sink) {
        scope_ = &scope;
        wanted_ = wanted;
        sink_ = std::move(sink);
    }
    void record_frame(const Sample* frame, uint32_t length) override {
        // A roll trace still growing is not a frame yet.
        if (!scope_ || length != scope_->frame_count() || length == 0 || frames_ >= wanted_ || failed_) return;
        frame_.assign(frame, frame + length);
        ++frames_;
        if (sink_ && !sink_(frame_, frames_)) failed_ = true;
    }
    const std::vector<Sample>& frame() const { return frame_; }
    int frames() const { return frames_; }
    bool failed() const { return failed_; }

private:
    const Scope* scope_ = nullptr;
    std::vector<Sample> frame_;
    int frames_ = 0;
    int wanted_ = 0;
    bool failed_ = false;
    Sink sink_;
};

std::string file_for(const std::string& pattern, int frame, bool numbered) {
    if (!numbered) return pattern;
    const auto at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(frame) + pattern.substr(at + 2);
}

// One full logic frame, saved as the window's "Save" saves the frame on display: the frame's
// logic settings and its record.
int capture_logic(CaptureSession& session, FrameTap& tap, CaptureOptions& o) {
    LogicSettings frame_settings;
    const LogicSettings& live = session.context().logic_settings;
    tap.watch(session.scope(), 1, [&](const std::vector<Sample>&, int) {
        frame_settings = live; // what the dispatch of this frame copies into LogicFrameSettings
        return true;
    });
    if (const int code = session.start(o, "capture"); code != kExitOk) return code;
    // Setting up the logic capture drops what the instrument queued before (scope frames, or
    // frames at another rate): the first whole frame is the capture.
    if (const int code = session.run(o, [&] { return tap.frames() >= 1; }, "capture"); code != kExitOk) return code;
    const std::string path = with_logic_file_extension(o.out);
    if (write_logic_file(path, frame_settings, tap.frame(), session.scope().frame_count()) != LogicFileStatus::Ok)
        return file_error("capture", path, kLogicFileSaveError);
    return kExitOk;
}

int capture(const GlobalOptions& global, Args args) {
    CaptureOptions o;
    if (const std::string error = parse_capture_options(args, o); !error.empty()) {
        return usage_error("capture", error);
    }
    const bool numbered = o.frames > 1 && o.out.find("%d") != std::string::npos;

    FrameTap tap;
    CaptureSession session(global, tap);
    if (o.logic) return capture_logic(session, tap, o);
    const Torv& cur = session.context().current_settings;
    std::string failed_path;
    auto write = [&](const std::string& path, const std::vector<Sample>& frame) {
        const files::DatSettings s{cur.time_base, cur.a_volt_div, cur.b_volt_div, cur.a_position, cur.b_position};
        if (files::write_dat_file(path, frame, s) == files::DatStatus::Ok) return true;
        failed_path = path;
        return false;
    };
    tap.watch(session.scope(), o.frames, [&](const std::vector<Sample>& frame, int number) {
        return !numbered || write(file_for(o.out, number, true), frame);
    });
    if (const int code = session.start(o, "capture"); code != kExitOk) return code;
    if (const int code = session.run(o, [&] { return tap.frames() >= o.frames || tap.failed(); }, "capture");
        code != kExitOk)
        return code;
    if (!tap.failed() && !numbered) write(o.out, tap.frame());
    if (!failed_path.empty()) return file_error("capture", failed_path, "Can't perform file Save operation.");
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("capture", "(--simulate[=MODEL] | --device N) [--logic --rate I] ... --out FILE.dat|FILE.gda",
                "capture frames from an instrument or the simulator into data files", capture, kUsage);

} // namespace orv::cli
