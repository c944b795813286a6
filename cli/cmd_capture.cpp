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
#include "cli/decode_output.h"
#include "core/decode/decode_controller.h"
#include "core/files/dat_file.h"
#include "core/logic/logic_file.h"
#include "core/scope/acquisition.h"

namespace orv::cli {
namespace {

// Usage text for this verb. The decoder options' usage is appended to it to form the command's
// help.
constexpr const char* kUsage =
    "usage: orv5800-cli capture (--simulate[=MODEL] | --device N) [--timebase I] [--volts-a I] [--volts-b I]\n"
    "         [--coupling-a dc|gnd|ac] [--coupling-b dc|gnd|ac] [--position-a N] [--position-b N]\n"
    "         [--trigger-source a|b] [--trigger-edge rising|falling|level] [--trigger-level N]\n"
    "         [--trigger-percent P] [--mode auto|normal|single] [--frames N] [--timeout S]\n"
    "         [--sim-signal-a SIGNAL] [--sim-signal-b SIGNAL] [--sim-bus BUS] --out FILE.dat\n"
    "       orv5800-cli capture (--simulate[=MODEL] | --device N) --logic --rate I [--trigger-source a|b]\n"
    "         [--trigger-edge rising|falling] [--trigger-byte PATTERN] [--mode auto|normal|single]\n"
    "         [--sim-logic-a PAT] [--sim-logic-b PAT] [--sim-bus BUS] [--timeout S] --out FILE.gda\n"
    "         (I: 0 \"100MS/S\" .. 12 \"10KS/S\", 13 \"Low Ext.\", 14 \"High Ext.\"; PATTERN: eight of X/1/0,\n"
    "          bit 7 first; PAT: clock:HZ, counter:HZ, uart:BAUD:TEXT or analog; SIGNAL: as rtm5800-sim's\n"
    "          --signal-a, uart:BAUD:TEXT among them; BUS: i2c:ADDRESS:HEXBYTES[:HZ] or spi:HEXBYTES[:HZ])\n"
    "       Either form takes protocol decoders (then --out is optional): the frames taken, or for the\n"
    "       streamed time bases and rates the stream as it arrives, decoded and printed:\n";

// Takes every complete committed frame, up to the number asked for: a tick can commit several,
// and each one counted is handed to `sink` there and then.
class FrameTap : public EngineHooks {
public:
    using Sink = std::function<bool(const std::vector<Sample>& frame, int number)>;
    // Capacity is reserved once, so assigning a frame up to that length never reallocates inside
    // the engine's callback.
    FrameTap() { frame_.reserve(kJobSampleCapacity); }
    // Until this is called, scope_ stays null and record_frame ignores every frame. sink may be
    // empty, in which case frames are only counted and kept.
    void watch(const Scope& scope, int wanted, Sink sink) {
        scope_ = &scope;
        wanted_ = wanted;
        sink_ = std::move(sink);
    }
    // Once the wanted count is reached, or the sink has returned false, no further frame is copied
    // or counted. Only the last accepted frame is held in frame_.
    void record_frame(const Sample* frame, uint32_t length) override {
        // A roll trace still growing is not a frame yet.
        if (!scope_ || length != scope_->frame_count() || length == 0 || frames_ >= wanted_ || failed_) return;
        frame_.assign(frame, frame + length);
        ++frames_;
        // A sink returning false marks the tap failed. The frame still counts, and frame() keeps
        // it.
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

// Replaces the first "%d" with the frame number. For example, "run%d.dat" with frame 3 gives
// "run3.dat". Callers pass numbered as true only after checking that the pattern contains "%d".
std::string file_for(const std::string& pattern, int frame, bool numbered) {
    if (!numbered) return pattern;
    const auto at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(frame) + pattern.substr(at + 2);
}

// Feeds the decoders while the capture runs: whole block frames as they are taken, streamed
// sources packet by packet as the engine receives them.
class DecodeTap final : public FrameTap {
public:
    // Holds the feed by reference, so the feed must outlive the tap.
    explicit DecodeTap(decode::DecodeFeed& feed) : feed_(feed) {}
    // Lets the base class decide whether the frame counts. Only a newly counted block frame goes
    // to the decoders, and first_ moves on by the frame's source sample count so sample numbers
    // continue from frame to frame.
    void record_frame(const Sample* frame, uint32_t length) override {
        const int before = frames();
        FrameTap::record_frame(frame, length);
        // This scope_ is this class's own member, set by watch_decoding or data_packet. It is not
        // the base class's.
        if (!scope_ || frames() == before || streamed(*scope_)) return;
        feed_.frame(source(*scope_), std::span<const Sample>(frame, length), first_);
        first_ += decode::source_samples(source(*scope_), length);
    }
    // Streamed packets go to the decoders only after watch_decoding has been called. Anything the
    // engine delivers before that is dropped.
    void data_packet(const Scope& scope, const Sample* samples, uint32_t entries, uint64_t serial) override {
        scope_ = &scope;
        if (streamed(scope) && started_) feed_.packet(source(scope), std::span<const Sample>(samples, entries), serial);
    }
    // Called only after the session has started, so what arrives during set-up is not decoded.
    void watch_decoding(const Scope& scope) {
        scope_ = &scope;
        started_ = true;
    }

private:
    static bool streamed(const Scope& scope) { return decode::streamed_source(scope); }
    static decode::FrameSource source(const Scope& scope) { return decode::frame_source(scope); }
    decode::DecodeFeed& feed_;
    const Scope* scope_ = nullptr;
    bool started_ = false;
    uint64_t first_ = 0;
};

// Runs the capture with the decoders on and prints what they found.
int capture_decoding(const GlobalOptions& global, CaptureOptions& o, DecodeOptions& d) {
    std::string error;
    if (!resolve_decode_stacks(d, &error)) return fail("capture", error, kExitUsage);
    decode::DecodeFeed feed;
    feed.set_stacks(d.stacks);
    feed.set_thresholds(d.thresholds);
    DecodeTap tap(feed);
    CaptureSession session(global, tap);
    // No sink: frames are only counted and the last one kept, for the optional file written
    // afterwards.
    tap.watch(session.scope(), o.frames, nullptr);
    if (const int code = session.start(o, "capture"); code != kExitOk) return code;
    tap.watch_decoding(session.scope());
    if (const int code = session.run(o, [&] { return tap.frames() >= o.frames; }, "capture"); code != kExitOk)
        return code;
    if (!o.out.empty()) {
        const Torv& cur = session.context().current_settings;
        const files::DatSettings s{cur.time_base, cur.a_volt_div, cur.b_volt_div, cur.a_position, cur.b_position};
        // In logic mode the frame is written as a logic data file, with the logic extension
        // applied to the path. Otherwise it is written as an oscilloscope data file with the five
        // current settings.
        const bool saved = session.scope().logic_mode
                               ? write_logic_file(with_logic_file_extension(o.out), session.context().logic_settings, tap.frame(),
                                                  session.scope().frame_count()) == LogicFileStatus::Ok
                               : files::write_dat_file(o.out, tap.frame(), s) == files::DatStatus::Ok;
        if (!saved) return file_error("capture", o.out, "Can't perform file Save operation.");
    }
    // Waiting first makes sure every frame already fed has been decoded before the annotations are
    // taken.
    feed.wait_idle();
    print_annotations(d, feed.take(), stdout);
    return report_decode_status("capture", feed, d, !session.scope().logic_mode) ? kExitOk : kExitFailure;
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
    // The path gets the logic file extension, and any error message names this adjusted path.
    const std::string path = with_logic_file_extension(o.out);
    if (write_logic_file(path, frame_settings, tap.frame(), session.scope().frame_count()) != LogicFileStatus::Ok)
        return file_error("capture", path, kLogicFileSaveError);
    return kExitOk;
}

// Decoder options are taken out of the arguments first, wherever they appear. Whatever is left
// goes to the capture option parser.
int capture(const GlobalOptions& global, Args all_args) {
    // The decoding options first; the rest are the capture's.
    DecodeOptions d;
    std::vector<std::string_view> rest;
    bool out_given = false;
    for (std::size_t i = 0; i < all_args.size(); ++i) {
        std::string error;
        const int taken = take_decode_option(all_args, i, d, &error);
        if (taken < 0) return usage_error("capture", error);
        if (taken == 0) {
            // Both "--out FILE" and "--out=FILE" count. With decoders, the parser is told to
            // handle --out only when it was given.
            out_given = out_given || all_args[i] == "--out" || all_args[i].starts_with("--out=");
            rest.push_back(all_args[i]);
        }
    }
    const bool decoding = !d.stack_texts.empty();
    // Decoder-only options without any --pd are rejected. The thresholds count as given when they
    // differ from a value-initialised pair.
    if (!decoding && (!d.rows.empty() || d.sample_numbers || d.thresholds != std::array<decode::Threshold, 2>{}))
        return usage_error("capture", "--rows, --threshold and --samplenum need --pd");
    const Args args(rest);
    CaptureOptions o;
    if (const std::string error = parse_capture_options(args, o, !decoding || out_given); !error.empty()) {
        return usage_error("capture", error);
    }
    if (decoding) return capture_decoding(global, o, d);
    // Files are numbered only for more than one frame and a "%d" in the path. Otherwise only the
    // last frame is written once the run ends. For example, --frames 3 --out a.dat writes the
    // third frame to a.dat.
    const bool numbered = o.frames > 1 && o.out.find("%d") != std::string::npos;

    FrameTap tap;
    CaptureSession session(global, tap);
    // The logic path installs its own sink, so it branches off before the data file writer below
    // is set up.
    if (o.logic) return capture_logic(session, tap, o);
    // Held by reference, so each write uses the settings as they stand at the time of writing.
    const Torv& cur = session.context().current_settings;
    std::string failed_path;
    // The path that failed is kept so the error can name it after the run has ended.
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
    // The run also ends as soon as a numbered write fails, without waiting for the remaining
    // frames.
    if (const int code = session.run(o, [&] { return tap.frames() >= o.frames || tap.failed(); }, "capture");
        code != kExitOk)
        return code;
    // After a failed numbered write nothing more is written. failed_path already names the file
    // for the error below.
    if (!tap.failed() && !numbered) write(o.out, tap.frame());
    if (!failed_path.empty()) return file_error("capture", failed_path, "Can't perform file Save operation.");
    return kExitOk;
}

// Defined before the registration below, so it is built first.
const std::string kHelp = std::string(kUsage) + kDecodeOptionsUsage;

} // namespace

ORV_CLI_COMMAND("capture", "(--simulate[=MODEL] | --device N) [--logic --rate I] ... --out FILE.dat|FILE.gda",
                "capture frames from an instrument or the simulator into data files", capture, kHelp);

} // namespace orv::cli
