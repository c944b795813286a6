// SPDX-License-Identifier: MIT
// "mask": makes a mask from a data file's channel with a tolerance in divisions, or tests every
// complete frame of the simulator or an instrument against one, each frame once, printing the
// counts; exit 1 when any frame failed. Failing frames can be saved as data files.
#include <charconv>
#include <cstdio>
#include <string>

#include "cli/capture_session.h"
#include "cli/command.h"
#include "cli/opened_dat_file.h"
#include "core/analysis/mask.h"
#include "core/files/capture.h"
#include "core/files/mask_file.h"
#include "core/scope/tables.h"

namespace orv::cli {
namespace {

// The verb every usage and file error of this command is reported under, in both the make and the
// test form.
constexpr const char* kVerb = "mask";

// The long help registered with the command; it covers both forms, making a mask from a file and
// testing captured frames against a mask.
constexpr const char* kUsage =
    "usage: orv5800-cli mask --make-from FILE.dat --tolerance H,V --out M.mask [--channel A|B] [--model M]\n"
    "       orv5800-cli mask (--simulate[=MODEL] | --device N) --mask M.mask --frames N [--save-failures DIR]\n"
    "         [capture settings] [--sim-signal-a SIGNAL] [--sim-signal-b SIGNAL] [--sim-glitch-every N]\n"
    "  H, V: the tolerance in divisions, horizontal 0..10 and vertical 0..8; the capture settings are\n"
    "  those of \"capture\" (--timebase I, --volts-a I, ...); exit 1 when any frame failed\n";

// Splits the text at its first comma, and each side must parse completely as a number. For example
// "0.5,0.25" gives h 0.5 and v 0.25; "1,2,3" fails because the vertical parse stops at the second
// comma; "1," fails because the vertical part is empty.
bool parse_tolerance(std::string_view text, double& h, double& v) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view hs = text.substr(0, comma), vs = text.substr(comma + 1);
    const auto rh = std::from_chars(hs.data(), hs.data() + hs.size(), h);
    const auto rv = std::from_chars(vs.data(), vs.data() + vs.size(), v);
    // The range check uses the mask limits, so a value above kMaxToleranceH or kMaxToleranceV is
    // rejected here rather than in make_mask.
    return !hs.empty() && !vs.empty() && rh.ec == std::errc{} && rh.ptr == hs.data() + hs.size() &&
           rv.ec == std::errc{} && rv.ptr == vs.data() + vs.size() && h >= 0 && v >= 0 && h <= mask::kMaxToleranceH &&
           v <= mask::kMaxToleranceV;
}

int make_mask(const GlobalOptions& options, Args args) {
    std::string in, out;
    int channel = 0, model = kDefaultDeviceModel;
    // -1 marks "no --tolerance given". A successful parse always sets both values to 0 or more, so
    // the h < 0 check below is enough.
    double h = -1, v = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Options that need a value but come last fall through to the "unexpected argument"
        // branch, except --tolerance and --model, which report their own message.
        const bool has_value = i + 1 < args.size();
        if (a == "--make-from" && has_value) {
            in = std::string(args[++i]);
        } else if (a == "--out" && has_value) {
            out = std::string(args[++i]);
        } else if (a == "--tolerance") {
            if (!has_value || !parse_tolerance(args[++i], h, v))
                return usage_error(kVerb, "--tolerance needs H,V in divisions (0..10, 0..8)");
        } else if (a == "--channel" && has_value && (args[i + 1] == "A" || args[i + 1] == "B")) {
            // 0 for A and 1 for B, used as the index into the capture's analog channels and to
            // pick that channel's volts per division.
            channel = args[++i] == "B" ? 1 : 0;
        } else if (a == "--model") {
            if (!has_value || !parse_model_code(args[++i], model)) return usage_error(kVerb, "--model needs a model code 0..5");
        } else {
            return usage_error(kVerb, "unexpected argument " + std::string(a));
        }
    }
    // The input, the output and the tolerance are all required.
    if (in.empty() || out.empty() || h < 0) return usage_error(kVerb, "--make-from needs --tolerance and --out");
    const auto opened = open_dat_file(options, in, model, kVerb);
    // On failure no further message is printed here.
    if (!opened) return kExitFailure;
    const ScopeContext& ctx = opened->ctx;
    const Torv& s = ctx.current_settings;
    // The trigger sample comes from half the loaded entry count; for example, 2048 entries give
    // dat_trigger_sample(1024).
    const files::Capture c = files::analog_capture(
        opened->samples, files::text_scaling(s, ctx.counts_per_div),
        {s.time_base, model, s.a_volt_div, s.b_volt_div, files::dat_trigger_sample(opened->samples.size() / 2)});
    // An empty frame is refused rather than producing a mask with no points.
    if (c.samples() == 0) return file_error(kVerb, in, "the frame holds no samples");
    // The horizontal tolerance needs the time per division, which is a tenth of the time base's
    // trigger span. The vertical tolerance needs the chosen channel's volts per division.
    const mask::Mask m = mask::make_mask(c.analog[static_cast<std::size_t>(channel)], channel, c.samplerate_hz,
                                         c.trigger_sample, h, v, trigger_span(s.time_base, model) / 10.0,
                                         channel ? s.b_volts_per_div : s.a_volts_per_div);
    if (!files::write_mask_file(out, m)) return file_error(kVerb, out, "Can't perform file Save operation.");
    // The reported sample count is the number of points in the mask's low limit.
    std::printf("mask of channel %c, %zu samples, tolerance %g, %g div\n", channel ? 'B' : 'A', m.low.size(), h, v);
    return kExitOk;
}

// Tests each complete frame once, as it is committed.
class MaskHooks final : public EngineHooks {
public:
    // Must be called before frames arrive; until then record_frame ignores every frame. The scope,
    // context and tester are only pointed to, so they must outlive the hooks.
    void watch(const Scope& scope, const ScopeContext& ctx, mask::MaskTester& tester, uint64_t wanted,
               const std::string& save_folder) {
        scope_ = &scope;
        ctx_ = &ctx;
        tester_ = &tester;
        wanted_ = wanted;
        save_folder_ = save_folder;
    }
    void record_frame(const Sample* frame, uint32_t length) override {
        // Once the wanted number of frames has been tested, further frames are ignored.
        if (!scope_ || tester_->tested() >= wanted_) return;
        const uint64_t serial = scope_->frame_serial();
        // A serial of 0 means no complete frame has been committed yet. A repeated serial means
        // the same frame came again, so each frame is tested only once.
        if (serial == 0 || serial == last_serial_) return;
        last_serial_ = serial;
        const Torv& s = ctx_->current_settings;
        const std::span<const uint16_t> entries(frame, length);
        // The test gets the raw entries, the scaling and sample rate from the current settings and
        // model, and the scope's trigger position.
        const bool failed = tester_->test({entries, files::text_scaling(s, ctx_->counts_per_div),
                                           files::analog_samplerate_hz(s.time_base, ctx_->device_model),
                                           scope_->trigger_position()});
        if (failed && !save_folder_.empty()) {
            const files::DatSettings d{s.time_base, s.a_volt_div, s.b_volt_div, s.a_position, s.b_position};
            // A failing frame is saved under the tester's count of tested frames. An empty
            // returned path means the save failed, and it is counted rather than stopping the run.
            if (mask::save_failing_frame(save_folder_, tester_->tested(), entries, d).empty()) ++unsaved_;
        }
    }
    uint64_t unsaved() const { return unsaved_; }

private:
    const Scope* scope_ = nullptr;
    const ScopeContext* ctx_ = nullptr;
    mask::MaskTester* tester_ = nullptr;
    uint64_t wanted_ = 0;
    // The serial of the last tested frame, used to skip repeats.
    uint64_t last_serial_ = 0;
    // The number of failing frames that could not be saved.
    uint64_t unsaved_ = 0;
    std::string save_folder_;
};

// The tests the frames of the simulator or an instrument against a mask file.
int run_mask(const GlobalOptions& global, Args args) {
    std::vector<std::string_view> rest;
    std::string mask_path, save_folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --mask and --save-failures take their values here; everything else is left for the
        // capture option parser.
        if ((args[i] == "--mask" || args[i] == "--save-failures") && i + 1 < args.size()) {
            (args[i] == "--mask" ? mask_path : save_folder) = std::string(args[i + 1]);
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    CaptureOptions o;
    if (const std::string error = parse_capture_options(rest, o, false); !error.empty()) return usage_error(kVerb, error);
    if (mask_path.empty()) return usage_error(kVerb, "--mask M.mask is required");
    if (o.logic) return usage_error(kVerb, "masks test scope frames, not --logic");
    if (!input_file_ok(kVerb, mask_path)) return kExitFailure;
    files::MaskRead read = files::read_mask_file(mask_path);
    if (!read.ok) return file_error(kVerb, mask_path, "not a mask file: " + read.message);

    mask::MaskTester tester;
    tester.set_mask(std::move(read.mask));
    MaskHooks hooks;
    CaptureSession session(global, hooks);
    const auto wanted = static_cast<uint64_t>(o.frames);
    hooks.watch(session.scope(), session.context(), tester, wanted, save_folder);
    // When no timeout is given, the default is ten seconds plus a tenth of a second per frame; for
    // example, 100 frames give 20 s.
    if (!o.timeout_s) o.timeout_s = 10.0 + 0.1 * static_cast<double>(wanted);
    if (const int code = session.start(o, kVerb); code != kExitOk) return code;
    // The run ends once the tester has counted the wanted number of frames.
    const int code = session.run(o, [&] { return tester.tested() >= wanted; }, kVerb);
    // The counts are printed even when the run ended with an error code.
    std::printf("%s\n", mask::counts_text(tester).c_str());
    if (code != kExitOk) return code;
    // Unsaved failing frames turn the result into a file error, even when the run succeeded.
    if (hooks.unsaved())
        return file_error(kVerb, save_folder, std::to_string(hooks.unsaved()) + " failing frames could not be saved");
    // Exit 1 when any tested frame failed the mask.
    return tester.failed() ? kExitFailure : kExitOk;
}

// --make-from anywhere among the arguments selects the make form; otherwise the arguments are
// taken as the test form.
int mask_command(const GlobalOptions& options, Args args) {
    for (const std::string_view a : args)
        if (a == "--make-from") return make_mask(options, args);
    return run_mask(options, args);
}

} // namespace

ORV_CLI_COMMAND("mask",
                "--make-from FILE.dat --tolerance H,V --out M.mask [--channel B] | (--simulate | --device N) --mask M.mask "
                "--frames N [--save-failures DIR]",
                "make a mask from a data file, or test complete frames against one", mask_command, kUsage);

} // namespace orv::cli
