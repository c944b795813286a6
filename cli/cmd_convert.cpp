// SPDX-License-Identifier: MIT
// "convert": a recorded file into other formats, by the input's extension. A recorder file set
// (.orv) becomes one data file per record, named by the record number; a logic data file (.gda)
// becomes a Value Change Dump for waveform viewers and protocol decoders. Data files, logic data
// files and recorder sets also become sigrok sessions or CSV files: one per record of a set (in
// a folder), except a standard real-time record, whose records follow each other without a gap
// and become one file.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/opened_dat_file.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/logic/logic_bytes.h"
#include "core/logic/logic_file.h"
#include "core/logic/vcd_writer.h"
#include "core/recorder/player.h"
#include "core/recorder/recorder_set.h"
#include "core/scope/tables.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// Help text passed at registration; it lists every input and conversion pair in the table below.
constexpr const char* kUsage =
    "usage: orv5800-cli convert IN.orv --to-dat DIR\n"
    "       orv5800-cli convert IN.gda --to-vcd OUT.vcd\n"
    "       orv5800-cli convert IN.dat|IN.gda --to-sr OUT.sr | --to-csv OUT.csv [--model M]\n"
    "       orv5800-cli convert IN.orv --to-sr OUT | --to-csv OUT [--model M]\n"
    "  a recorder set becomes one file per record in the folder OUT, a standard real-time\n"
    "  record one file OUT; --model (0..5, default 1) gives the sample rate of a time base\n";

constexpr const char* kVerb = "convert";

// Maps each set status to its message. Records that cannot be read are skipped and counted, the
// others are written as 0.dat, 1.dat and so on, and any skipped records make the exit a failure
// after the others are written.
int orv_to_dat(const fs::path& in, const fs::path& out_dir) {
    recorder::SetInfo info;
    switch (recorder::read_set_info(in.string(), info)) {
    case recorder::OpenStatus::Ok: break;
    case recorder::OpenStatus::Empty: return file_error(kVerb, in.string(), "Empty File!");
    case recorder::OpenStatus::NotASet: return file_error(kVerb, in.string(), recorder::kNotARecorderSet);
    case recorder::OpenStatus::ReadFailed:
        return file_error(kVerb, in.string(), "Can't perform file operations: Open, Read or Close.");
    }
    std::error_code ec;
    // The error_code form does not throw. The directory check that follows catches both a failed
    // creation and a path that exists as a file.
    fs::create_directories(out_dir, ec);
    if (!fs::is_directory(out_dir)) return file_error(kVerb, out_dir.string(), "not a folder");
    recorder::SetReader reader;
    reader.attach(in.string(), info);
    std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
    // The fixed-extent span matches what the reader's load expects. Only samples_per_frame entries
    // of the buffer are written out.
    const std::span<uint16_t, files::kDatLoadBufferEntries> view(buffer.data(), files::kDatLoadBufferEntries);
    uint32_t written = 0, unreadable = 0;
    for (uint32_t k = 0; k < info.total_frames; ++k) {
        files::DatSettings s;
        const auto status = reader.load(static_cast<int32_t>(k), view, s);
        if (status != recorder::SetReader::LoadStatus::Ok) {
            ++unreadable;
            continue;
        }
        const fs::path out = out_dir / (std::to_string(k) + ".dat");
        if (files::write_dat_file(out.string(), std::span<const uint16_t>(buffer.data(), info.samples_per_frame), s) !=
            files::DatStatus::Ok)
            return file_error(kVerb, out.string(), "Can't perform file Save operation.");
        ++written;
    }
    std::printf("%u data files in %s\n", written, out_dir.string().c_str());
    if (unreadable) {
        return file_error(kVerb, in.string(), std::to_string(unreadable) + " records could not be read");
    }
    return kExitOk;
}

// The whole dump is built in memory before the output file is opened. The dump takes the trigger
// point from the logic settings.
int gda_to_vcd(const fs::path& in, const fs::path& out) {
    LogicSettings s;
    std::vector<uint16_t> record(kLogicFileMaxEntries);
    const LogicFileLoad r = read_logic_file(in.string(), s, record);
    if (r.status == LogicFileStatus::OpenFailed) return file_error(kVerb, in.string(), kLogicFileOpenError);
    if (r.status != LogicFileStatus::Ok) return file_error(kVerb, in.string(), kLogicFileFormatError);
    const std::string text = logic_frame_to_vcd(s, std::span<const uint16_t>(record.data(), r.entries),
                                                centred_trigger_sample(s));
    std::FILE* f = std::fopen(out.string().c_str(), "wb");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even when the write fell short. A failed open, write or close all give
    // the same save error.
    if ((f && std::fclose(f) != 0) || !ok) return file_error(kVerb, out.string(), "Can't perform file Save operation.");
    return kExitOk;
}

enum class Format { Sigrok, Csv };

// The sigrok writer returns an empty string on success and a reason otherwise. That reason is
// added to the message.
int write_capture(const files::Capture& capture, const fs::path& out, Format format) {
    if (format == Format::Sigrok) {
        const std::string why = files::write_sigrok_session(out.string(), capture);
        return why.empty() ? kExitOk : file_error(kVerb, out.string(), "Can't perform file Save operation: " + why);
    }
    if (!files::write_text_file(out.string(), files::capture_csv(capture)))
        return file_error(kVerb, out.string(), "Can't perform file Save operation.");
    return kExitOk;
}

// A record's five settings scaled as the window scales an opened data file.
files::Capture record_capture(const ScopeContext& ctx, std::span<const uint16_t> samples, const files::DatSettings& d,
                              int64_t trigger_sample) {
    // Starts from the program's current settings and takes only the five from the record. The
    // derived values are then refreshed before they are used for scaling, so nothing stale from
    // the current settings is applied.
    Torv s = ctx.current_settings;
    s.time_base = d.time_base;
    s.a_volt_div = d.a_volt_div;
    s.b_volt_div = d.b_volt_div;
    s.a_position = d.a_position;
    s.b_position = d.b_position;
    refresh_derived(ctx, s);
    return files::analog_capture(samples, files::text_scaling(s, ctx.counts_per_div),
                                 {d.time_base, ctx.device_model, d.a_volt_div, d.b_volt_div, trigger_sample});
}

// Everything a conversion may need besides the two paths: the global options, for opening the
// program's context, and the model code chosen with --model.
struct Job {
    const GlobalOptions& options;
    int model;
};

// When the file cannot be opened, open_dat_file's empty result gives a failure and no message is
// added here. The trigger sample is derived from half the number of entries.
int dat_to(const Job& job, const fs::path& in, const fs::path& out, Format format) {
    const auto opened = open_dat_file(job.options, in.string(), job.model, kVerb);
    if (!opened) return kExitFailure;
    const Torv& s = opened->ctx.current_settings;
    const files::DatSettings d{s.time_base, s.a_volt_div, s.b_volt_div, s.a_position, s.b_position};
    return write_capture(record_capture(opened->ctx, opened->samples, d,
                                        files::dat_trigger_sample(opened->samples.size() / 2)),
                         out, format);
}

// Reads the logic record like gda_to_vcd. It then builds a capture with the trigger point from the
// logic settings.
int gda_to(const fs::path& in, const fs::path& out, Format format) {
    LogicSettings s;
    std::vector<uint16_t> record(kLogicFileMaxEntries);
    const LogicFileLoad r = read_logic_file(in.string(), s, record);
    if (r.status == LogicFileStatus::OpenFailed) return file_error(kVerb, in.string(), kLogicFileOpenError);
    if (r.status != LogicFileStatus::Ok) return file_error(kVerb, in.string(), kLogicFileFormatError);
    return write_capture(files::logic_capture(s, std::span<const uint16_t>(record.data(), r.entries),
                                              centred_trigger_sample(s)),
                         out, format);
}

// Record 0 decides the shape of the output. A standard real-time record becomes one joined file,
// with every record needing the same time base. Anything else becomes one file per record in the
// folder OUT.
int orv_to(const Job& job, const fs::path& in, const fs::path& out, Format format) {
    recorder::SetInfo info;
    switch (recorder::read_set_info(in.string(), info)) {
    case recorder::OpenStatus::Ok: break;
    case recorder::OpenStatus::Empty: return file_error(kVerb, in.string(), "Empty File!");
    case recorder::OpenStatus::NotASet: return file_error(kVerb, in.string(), recorder::kNotARecorderSet);
    case recorder::OpenStatus::ReadFailed:
        return file_error(kVerb, in.string(), "Can't perform file operations: Open, Read or Close.");
    }
    ScopeContext ctx;
    if (!open_program_context(job.options, job.model, kVerb, ctx)) return kExitFailure;
    recorder::SetReader reader;
    reader.attach(in.string(), info);
    std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
    const std::span<uint16_t, files::kDatLoadBufferEntries> view(buffer.data(), files::kDatLoadBufferEntries);
    // A view into the same buffer. Each load refreshes what it shows, so record_capture is called
    // right after each load.
    const std::span<const uint16_t> samples(buffer.data(), info.samples_per_frame);
    const char* extension = format == Format::Sigrok ? ".sr" : ".csv";

    files::DatSettings first;
    const bool loaded = reader.load(0, view, first) == recorder::SetReader::LoadStatus::Ok;
    // If record 0 cannot be loaded, the per-record path below runs, where it is counted as
    // unreadable.
    if (loaded && recorder::standard_daq_frame(info.samples_per_frame, first.time_base)) {
        // One capture from the start of the record: its frames follow each other.
        files::Capture whole = record_capture(ctx, samples, first, 0);
        for (uint32_t k = 1; k < info.total_frames; ++k) {
            files::DatSettings d;
            if (reader.load(static_cast<int32_t>(k), view, d) != recorder::SetReader::LoadStatus::Ok)
                return file_error(kVerb, in.string(), "record " + std::to_string(k) + " could not be read");
            if (d.time_base != first.time_base)
                return file_error(kVerb, in.string(), "the time base changes at record " + std::to_string(k));
            // Each later record is scaled with its own settings. Its channels are appended to the
            // first record's channels, and trigger sample 0 is kept for the whole.
            const files::Capture part = record_capture(ctx, samples, d, 0);
            for (std::size_t c = 0; c < whole.analog.size(); ++c)
                whole.analog[c].insert(whole.analog[c].end(), part.analog[c].begin(), part.analog[c].end());
        }
        whole.notes.emplace_back("records", std::to_string(info.total_frames));
        const int rc = write_capture(whole, out, format);
        if (rc == kExitOk)
            std::printf("%u records of a standard real-time record in %s\n", info.total_frames, out.string().c_str());
        return rc;
    }

    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out)) return file_error(kVerb, out.string(), "not a folder");
    uint32_t written = 0, unreadable = 0;
    for (uint32_t k = 0; k < info.total_frames; ++k) {
        files::DatSettings d;
        if (reader.load(static_cast<int32_t>(k), view, d) != recorder::SetReader::LoadStatus::Ok) {
            ++unreadable;
            continue;
        }
        // A write failure stops the loop at once, unlike a record that cannot be read.
        const int rc = write_capture(record_capture(ctx, samples, d, files::dat_trigger_sample(samples.size() / 2)),
                                     out / (std::to_string(k) + extension), format);
        if (rc != kExitOk) return rc;
        ++written;
    }
    std::printf("%u files in %s\n", written, out.string().c_str());
    if (unreadable) return file_error(kVerb, in.string(), std::to_string(unreadable) + " records could not be read");
    return kExitOk;
}

struct Converter {
    // Matched against the input's extension after that extension has been lower-cased.
    const char* extension; // lower case, with the dot
    const char* to_option;
    int (*run)(const Job& job, const fs::path& in, const fs::path& out);
};

// Searched in order. The first row matching both the extension and the option runs, and the other
// options for that extension are gathered for the error message.
constexpr std::array kConverters{
    Converter{".orv", "--to-dat", [](const Job&, const fs::path& i, const fs::path& o) { return orv_to_dat(i, o); }},
    Converter{".orv", "--to-sr", [](const Job& j, const fs::path& i, const fs::path& o) { return orv_to(j, i, o, Format::Sigrok); }},
    Converter{".orv", "--to-csv", [](const Job& j, const fs::path& i, const fs::path& o) { return orv_to(j, i, o, Format::Csv); }},
    Converter{".gda", "--to-vcd", [](const Job&, const fs::path& i, const fs::path& o) { return gda_to_vcd(i, o); }},
    Converter{".gda", "--to-sr", [](const Job&, const fs::path& i, const fs::path& o) { return gda_to(i, o, Format::Sigrok); }},
    Converter{".gda", "--to-csv", [](const Job&, const fs::path& i, const fs::path& o) { return gda_to(i, o, Format::Csv); }},
    Converter{".dat", "--to-sr", [](const Job& j, const fs::path& i, const fs::path& o) { return dat_to(j, i, o, Format::Sigrok); }},
    Converter{".dat", "--to-csv", [](const Job& j, const fs::path& i, const fs::path& o) { return dat_to(j, i, o, Format::Csv); }},
};

// --model may appear anywhere. Exactly three other arguments must remain: the input, the
// conversion option and the output.
int convert(const GlobalOptions& options, Args args) {
    std::vector<std::string_view> rest;
    int model = kDefaultDeviceModel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--model") {
            if (i + 1 >= args.size() || !parse_model_code(args[++i], model))
                return usage_error(kVerb, "--model needs a model code 0..5");
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 3) return usage_error(kVerb, "needs IN, the conversion and OUT");
    const fs::path in(rest[0]);
    std::string ext = in.extension().string();
    // The extension is lower-cased, so "REC.ORV" is looked up as ".orv".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string options_for_ext;
    for (const Converter& c : kConverters) {
        if (ext != c.extension) continue;
        if (rest[1] != c.to_option) {
            // For example, "x.gda --to-dat y" reports ".gda converts with --to-vcd, --to-sr,
            // --to-csv".
            options_for_ext += options_for_ext.empty() ? c.to_option : std::string(", ") + c.to_option;
            continue;
        }
        // The input is checked only once a matching conversion has been found. An unknown pair is
        // a usage error even for a file that is missing.
        if (!input_file_ok(kVerb, in.string())) return kExitFailure;
        return c.run(Job{options, model}, in, fs::path(rest[2]));
    }
    if (!options_for_ext.empty()) return usage_error(kVerb, ext + " converts with " + options_for_ext);
    return usage_error(kVerb, "no conversion for " + in.string());
}

} // namespace

ORV_CLI_COMMAND("convert", "IN.orv --to-dat DIR | IN.gda --to-vcd OUT.vcd | IN.dat|IN.gda|IN.orv --to-sr OUT | --to-csv OUT",
                "convert recorded files into data files, VCD, sigrok sessions or CSV", convert, kUsage);

} // namespace orv::cli
