// SPDX-License-Identifier: MIT
// "decode": the data bytes of a logic data file (.gda), eight samples a byte with the earliest in
// bit 7, from the frame's first sample or from its trigger point. With --pd, protocol decoders
// on a logic data file, an oscilloscope data file (.dat, each input thresholded) or a recorder
// set (.orv, frame by frame), printed as sigrok-cli prints annotations.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/decode_output.h"
#include "core/calibration/calibration_data.h"
#include "core/decode/decoder_library.h"
#include "core/files/dat_file.h"
#include "core/logic/logic_bytes.h"
#include "core/logic/logic_file.h"
#include "core/recorder/recorder_set.h"
#include "core/scope/scope_context.h"
#include "core/scope/tables.h"

namespace orv::cli {
namespace {

constexpr const char* kVerb = "decode";
constexpr const char* kUsage =
    "usage: orv5800-cli decode FILE.gda [--hex|--bin] [--from-trigger]\n"
    "       orv5800-cli decode FILE.gda|FILE.dat|FILE.orv --pd STACK [--pd STACK ...] [--rows ROWS]\n"
    "         [--threshold A=VOLTS|A=auto] [--threshold B=VOLTS|B=auto] [--model M] [--samplenum]\n"
    "       orv5800-cli decode --list-decoders\n"
    "  Without --pd: the data bytes of a logic data file, eight samples a byte.\n"
    "  With --pd: protocol decoders on the file's frames (a recorder set frame by frame, each decoded\n"
    "  on its own), one annotation a line as \"uart-1: 48\".\n"
    "  --list-decoders     every decoder the library holds: its id, then its long name\n"
    "  --model M           the instrument model of a .dat or .orv (its samplerate), default 1\n";

// Fails with the library's start error when there is one. Otherwise it prints the id and long name
// of each decoder in the catalogue.
int list_decoders() {
    auto& library = decode::DecoderLibrary::instance();
    if (const std::string e = library.start_error(); !e.empty()) return fail(kVerb, e);
    for (const decode::DecoderInfo& d : library.catalogue()) std::printf("%s %s\n", d.id.c_str(), d.longname.c_str());
    return kExitOk;
}

// Only s is lower-cased, so tail must already be lower case. For example, "A.GDA" matches ".gda".
bool ends_with(const std::string& s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// The five data file settings become a decoder source for the given model. A neutral
// counts-per-division value is used rather than the program's.
decode::FrameSource analog_source(const files::DatSettings& s, int model) {
    decode::FrameSource src;
    src.time_base = s.time_base;
    src.device_model = model;
    src.scaling.position = {s.a_position, s.b_position};
    src.scaling.volts_per_div = {volts_per_div(s.a_volt_div), volts_per_div(s.b_volt_div)};
    src.scaling.counts_per_div = kCountsPerDivNeutral;
    return src;
}

int decode_logic_file(const std::string& path, decode::DecodeFeed& feed) {
    LogicSettings s;
    // Entries after the loaded ones keep the value 256. Only the first r.entries are handed to the
    // decoders, numbered from sample 0.
    std::vector<uint16_t> record(kLogicFileMaxEntries, 256);
    const LogicFileLoad r = read_logic_file(path, s, std::span<uint16_t>(record.data(), kLogicFileMaxEntries));
    if (r.status == LogicFileStatus::OpenFailed) return file_error(kVerb, path, kLogicFileOpenError);
    if (r.status != LogicFileStatus::Ok) return file_error(kVerb, path, kLogicFileFormatError);
    decode::FrameSource src;
    src.logic = true;
    src.rate_index = s.rate_index;
    feed.frame(src, std::span<const uint16_t>(record.data(), r.entries), 0);
    return kExitOk;
}

int decode_dat_file(const std::string& path, int model, decode::DecodeFeed& feed) {
    std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
    const files::DatLoad r = files::read_dat_file(path, std::span<uint16_t, files::kDatLoadBufferEntries>(buffer));
    // A rejected file gets its own message. Every other failure is reported as an open error.
    if (r.status == files::DatStatus::Rejected) return file_error(kVerb, path, files::kDatFileRejected);
    if (r.status != files::DatStatus::Ok) return file_error(kVerb, path, "File Open Error");
    feed.frame(analog_source(r.settings, model), std::span<const uint16_t>(buffer.data(), r.entries), 0);
    return kExitOk;
}

int decode_recorder_set(const std::string& path, int model, decode::DecodeFeed& feed) {
    recorder::SetInfo info;
    // Any status other than Ok, including an empty file, is reported as "not a recorder set".
    if (recorder::read_set_info(path, info) != recorder::OpenStatus::Ok)
        return file_error(kVerb, path, recorder::kNotARecorderSet);
    recorder::SetReader reader;
    reader.attach(path, info);
    std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
    // Frames numbered one after the other, each decoded on its own.
    uint64_t first = 0;
    for (uint32_t k = 0; k < info.total_frames; ++k) {
        files::DatSettings s;
        const auto status = reader.load(static_cast<int32_t>(k), std::span<uint16_t, files::kDatLoadBufferEntries>(buffer), s);
        if (status != recorder::SetReader::LoadStatus::Ok) return file_error(kVerb, path, "Can't perform file operations: Open, Read or Close.");
        feed.frame(analog_source(s, model), std::span<const uint16_t>(buffer.data(), info.samples_per_frame), first);
        feed.wait_idle(); // the buffer is copied, but a frame at a time keeps the output in order
        // Sample numbering continues at half the frame's entry count. For example, frames of 4096
        // entries start at 0, 2048, 4096 and so on.
        first += info.samples_per_frame / 2;
    }
    return kExitOk;
}

// The stacks are resolved before the file type is looked at. An unknown extension is therefore
// reported only when the stacks are valid.
int decode_with_stacks(const std::string& path, DecodeOptions& o, int model) {
    std::string error;
    if (!resolve_decode_stacks(o, &error)) return fail(kVerb, error, kExitUsage);
    decode::DecodeFeed feed;
    feed.set_stacks(o.stacks);
    feed.set_thresholds(o.thresholds);
    const bool logic = ends_with(path, ".gda");
    int code = kExitOk;
    if (logic) code = decode_logic_file(path, feed);
    else if (ends_with(path, ".dat")) code = decode_dat_file(path, model, feed);
    else if (ends_with(path, ".orv")) code = decode_recorder_set(path, model, feed);
    else return usage_error(kVerb, "decodes FILE.gda, FILE.dat or FILE.orv, not " + path);
    if (code != kExitOk) return code;
    feed.wait_idle();
    print_annotations(o, feed.take(), stdout);
    return report_decode_status(kVerb, feed, o, !logic) ? kExitOk : kExitFailure;
}

// Checks the input itself, because the byte path skips the check in decode.
int decode_bytes(const std::string& path, bool binary, bool from_trigger) {
    if (!input_file_ok(kVerb, path)) return kExitFailure;
    LogicSettings s;
    // Two more entries of 256: a byte read across the record's end stops there.
    std::vector<uint16_t> record(kLogicFileMaxEntries + 2, 256);
    const LogicFileLoad r = read_logic_file(path, s, std::span<uint16_t>(record.data(), kLogicFileMaxEntries));
    if (r.status == LogicFileStatus::OpenFailed) return file_error(kVerb, path, kLogicFileOpenError);
    if (r.status != LogicFileStatus::Ok) return file_error(kVerb, path, kLogicFileFormatError);
    // The sample count is taken as four per entry. For example, 100 entries give 400 samples and
    // fifty bytes from sample 0.
    const uint32_t samples = 4 * r.entries;
    int64_t start = 0;
    if (from_trigger) start = centred_trigger_sample(s);
    // A trigger point before the frame starts is clamped to the first sample.
    if (start < 0) start = 0;
    auto line = [&](const char* name, int ch) {
        std::printf("%s:", name);
        // In external-clock mode channel A carries no data bytes, so only a note is printed for
        // it.
        if (ch == 0 && s.external_clock) {
            std::printf(" External Clock\n");
            return;
        }
        // Steps eight samples at a time while a whole byte still fits. When fewer than eight
        // samples exist, the line stays empty.
        for (uint32_t bit = static_cast<uint32_t>(start); samples >= 8 && bit <= samples - 8; bit += 8) {
            const auto b = logic_byte_at(record.data(), ch, bit);
            // An empty result ends the line at that point.
            if (!b) break;
            if (binary) {
                std::printf(" ");
                // The bits are printed with bit 7 first, the earliest sample in the byte.
                for (int i = 7; i >= 0; --i) std::printf("%d", (*b >> i) & 1);
            } else {
                std::printf(" %02X", *b);
            }
        }
        std::printf("\n");
    };
    line("A", 0);
    line("B", 1);
    return kExitOk;
}

// Decoder options are taken first wherever they appear. The first argument that does not start
// with "--" is the file, and a second such argument is an unknown argument.
int decode(const GlobalOptions&, Args args) {
    std::string path;
    bool binary = false, from_trigger = false, list = false, bytes_options = false;
    int model = kDefaultDeviceModel;
    DecodeOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        std::string error;
        const int taken = take_decode_option(args, i, o, &error);
        if (taken < 0) return usage_error(kVerb, error);
        if (taken > 0) continue;
        // These options mark the byte form, so they can be rejected together with --pd below.
        if (a == "--hex") binary = false, bytes_options = true;
        else if (a == "--bin") binary = true, bytes_options = true;
        else if (a == "--from-trigger") from_trigger = true, bytes_options = true;
        else if (a == "--list-decoders") list = true;
        else if (a == "--model") {
            if (i + 1 >= args.size() || !parse_model_code(args[++i], model))
                return usage_error(kVerb, "--model needs a model code 0..5");
        } else if (path.empty() && !a.starts_with("--")) path = std::string(a);
        else return usage_error(kVerb, "unknown argument " + std::string(a));
    }
    // --list-decoders ignores every other option but refuses a file.
    if (list) return path.empty() ? list_decoders() : usage_error(kVerb, "--list-decoders takes no file");
    if (path.empty()) return usage_error(kVerb, "needs FILE.gda");
    // Without --pd the byte form runs. --rows and --samplenum are rejected here, since they only
    // shape decoder output.
    if (o.stack_texts.empty()) {
        if (!o.rows.empty() || o.sample_numbers) return usage_error(kVerb, "--rows and --samplenum need --pd");
        return decode_bytes(path, binary, from_trigger);
    }
    // --hex, --bin and --from-trigger only shape the byte form, so they are rejected when --pd is
    // given.
    if (bytes_options) return usage_error(kVerb, "--hex, --bin and --from-trigger print bytes, without --pd");
    // The decoder path checks the input here. The byte path does its own check inside
    // decode_bytes.
    if (!input_file_ok(kVerb, path)) return kExitFailure;
    return decode_with_stacks(path, o, model);
}

// Defined before the registration below, so it is built first.
const std::string kHelp = std::string(kUsage) + kDecodeOptionsUsage;

} // namespace

ORV_CLI_COMMAND("decode", "FILE.gda [--hex|--bin] [--from-trigger] | FILE --pd STACK ... | --list-decoders",
                "print the data bytes of a logic data file, or decode protocols in data files", decode,
                kHelp);

} // namespace orv::cli
