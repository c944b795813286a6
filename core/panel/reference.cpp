// SPDX-License-Identifier: MIT
#include "core/panel/reference.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/files/capture.h"
#include "core/files/csv_capture.h"
#include "core/files/dat_file.h"
#include "core/files/sigrok_session.h"
#include "core/scope/scope_context.h"
#include "core/scope/setup_files.h"
#include "core/scope/tables.h"

namespace orv::panel {
namespace {

namespace fs = std::filesystem;

// Slot index 0 is stored as "ref1.sr", so the numbering starts from one.
std::string ref_file(int index) { return "ref" + std::to_string(index + 1) + ".sr"; }

// The channel of a capture named A or B as asked, else the first.
std::size_t channel_of(const files::Capture& c, int channel) {
    // The name must match exactly, case included. With no match, or no names at all, the first
    // channel is used.
    const std::string want = channel ? "B" : "A";
    for (std::size_t k = 0; k < c.analog_names.size(); ++k)
        if (c.analog_names[k] == want) return k;
    return 0;
}

// "7 (1mS/Div)" -> 7; "4 (1 V)" -> the volts in brackets.
bool leading_int(const std::string& text, int& v) {
    // Only the leading digits are parsed and the rest of the text is ignored. Text starting with a
    // space or with no digits fails and leaves the default in place.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc{};
}

} // namespace

Reference reference_from_capture(const files::Capture& c, int channel, std::string source) {
    Reference r;
    r.channel = channel ? 1 : 0;
    const std::size_t k = channel_of(c, channel);
    // An empty capture gives an empty reference, which load_reference then reports as "no
    // samples".
    r.volts = c.analog.empty() ? std::vector<float>{} : c.analog[k];
    r.samplerate_hz = c.samplerate_hz;
    r.trigger_sample = c.trigger_sample;
    r.source = std::move(source);
    // The note key is built from the channel's own name. For example, with name B, the note "B
    // volts/div" = "4 (1 V)" is parsed after the bracket and sets volts_per_div to 1. A missing
    // bracket, a failed parse or a non-positive value keeps the default.
    const std::string name = c.analog_names.empty() ? std::string("A") : c.analog_names[k];
    for (const auto& [key, value] : c.notes) {
        int v = 0;
        if (key == "time base" && leading_int(value, v) && valid_time_base(v)) r.time_base = v;
        if (key == name + " volts/div") {
            const auto open = value.find('(');
            double volts = 0;
            if (open != std::string::npos) {
                const auto res = std::from_chars(value.data() + open + 1, value.data() + value.size(), volts);
                if (res.ec == std::errc{} && volts > 0) r.volts_per_div = volts;
            }
        }
    }
    return r;
}

Reference reference_from_frame(std::span<const uint16_t> entries, const files::TextScaling& scaling, int channel,
                               int time_base, int device_model, int64_t trigger_sample) {
    // The frame is converted to volts with the given scaling, and the requested channel is taken
    // as index 0 or 1.
    const files::Capture c = files::analog_capture(entries, scaling, {time_base, device_model, 0, 0, trigger_sample});
    Reference r;
    r.volts = c.analog[channel ? 1 : 0];
    r.samplerate_hz = c.samplerate_hz;
    r.trigger_sample = trigger_sample;
    r.time_base = time_base;
    r.volts_per_div = channel ? scaling.b_volts_per_div : scaling.a_volts_per_div;
    r.channel = channel ? 1 : 0;
    r.source = channel ? "B" : "A";
    return r;
}

ReferenceLoad load_reference(const std::string& path, int channel, const ScopeContext& ctx) {
    ReferenceLoad out;
    std::string ext = fs::path(path).extension().string();
    // The extension is lower-cased so that ".DAT" and ".Csv" match too.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const std::string name = fs::path(path).filename().string();
    if (ext == ".dat") {
        std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
        const files::DatLoad load =
            files::read_dat_file(path, std::span<uint16_t, files::kDatLoadBufferEntries>(buffer.data(), buffer.size()));
        if (load.status != files::DatStatus::Ok) {
            out.message = load.status == files::DatStatus::Rejected ? std::string(files::kDatFileRejected)
                                                                     : "Can't perform file operations: Open, Read or Close.";
            return out;
        }
        // Only the time base, ranges and positions come from the file; every other setting stays
        // as it is now. refresh_derived makes the scaling match the loaded ranges.
        Torv s = ctx.current_settings;
        s.time_base = load.settings.time_base;
        s.a_volt_div = load.settings.a_volt_div;
        s.b_volt_div = load.settings.b_volt_div;
        s.a_position = load.settings.a_position;
        s.b_position = load.settings.b_position;
        refresh_derived(ctx, s);
        const std::span<const uint16_t> entries(buffer.data(), load.entries);
        out.reference = reference_from_frame(entries, files::text_scaling(s, ctx.counts_per_div), channel, s.time_base,
                                             ctx.device_model, files::dat_trigger_sample(load.entries / 2));
    } else if (ext == ".csv") {
        const files::CsvRead r = files::read_capture_csv_file(path);
        // The comma expression stores the reader's message and returns `out` in one statement.
        if (!r.ok) return out.message = r.message, out;
        out.reference = reference_from_capture(r.capture, channel, name);
    } else if (ext == ".sr") {
        files::SigrokRead r = files::read_sigrok_session(path);
        if (!r.ok) return out.message = r.message, out;
        if (r.capture.analog.empty()) return out.message = "the session holds no analog channel", out;
        // Any trigger the session holds is replaced by one derived the same way as for a data
        // file.
        r.capture.trigger_sample = files::dat_trigger_sample(r.capture.samples());
        out.reference = reference_from_capture(r.capture, channel, name);
    } else {
        out.message = "not a data file, a CSV file or a sigrok session";
        return out;
    }
    // A file that reads correctly but yields no samples still fails.
    if (out.reference.empty()) return out.message = "no samples", out;
    out.ok = true;
    return out;
}

bool save_references(const ProgramFolder& folder, const std::array<Reference, kReferences>& refs) {
    std::string cfg;
    bool ok = true;
    for (int i = 0; i < kReferences; ++i) {
        const Reference& r = refs[static_cast<std::size_t>(i)];
        const fs::path file = folder.setup_file(ref_file(i));
        if (r.empty()) {
            std::error_code ec;
            // The error_code overload makes a missing file a silent no-op instead of an exception,
            // and its result does not count toward `ok`.
            fs::remove(file, ec);
            continue;
        }
        files::Capture c;
        c.samplerate_hz = r.samplerate_hz;
        c.analog_names = {"REF" + std::to_string(i + 1)};
        c.analog = {r.volts};
        // The call comes before `&& ok` so that every slot is still written after an earlier
        // failure.
        ok = files::write_sigrok_session(file.string(), c).empty() && ok;
        char line[256];
        // %.17g prints enough digits for a double to read back exactly.
        std::snprintf(line, sizeof line,
                      "ref%d trigger=%lld time_base=%d volts_per_div=%.17g offset=%.17g shown=%d channel=%d\n",
                      i + 1, static_cast<long long>(r.trigger_sample), r.time_base, r.volts_per_div, r.offset_volts,
                      r.shown ? 1 : 0, r.channel);
        cfg += line;
        // The source sits on its own line because it may contain spaces; the loader takes
        // everything after "source=". It is cut to 200 characters.
        cfg += "ref" + std::to_string(i + 1) + " source=" + r.source.substr(0, 200) + "\n";
    }
    // The config is written even when a session write failed, and the result is false if either
    // failed.
    return write_raw_file_atomic(folder.setup_file(kReferencesSetupFile), std::as_bytes(std::span(cfg))) && ok;
}

std::array<Reference, kReferences> load_references(const ProgramFolder& folder) {
    std::array<Reference, kReferences> refs;
    // The config is read into a fixed 4096-byte buffer, and raw.bytes gives how much of it was
    // filled.
    std::array<char, 4096> text{};
    const RawRead raw = read_raw_file(folder.setup_file(kReferencesSetupFile), std::as_writable_bytes(std::span(text)));
    if (raw.status != SetupStatus::Ok) return refs;
    std::string_view rest(text.data(), raw.bytes);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        // A last line with no newline is still handled, because npos empties `rest` after it.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        int index = 0;
        // A line is skipped unless it starts with "ref", has at least 5 characters and carries an
        // index from 1 to kReferences.
        if (line.size() < 5 || line.compare(0, 3, "ref") != 0 || std::sscanf(line.c_str(), "ref%d", &index) != 1 ||
            index < 1 || index > kReferences)
            continue;
        Reference& r = refs[static_cast<std::size_t>(index - 1)];
        const auto space = line.find(' ');
        // For "ref1 source=x" the space is at position 4, so the source starts at 12, just past
        // "source=".
        if (line.compare(space + 1, 7, "source=") == 0) {
            r.source = line.substr(space + 8);
            continue;
        }
        long long trigger = 0;
        int time_base = 7, shown = 1, channel = 0;
        double vpd = 1.0, offset = 0.0;
        // A line written before the channel was kept reads as channel A.
        if (std::sscanf(line.c_str() + space,
                        " trigger=%lld time_base=%d volts_per_div=%lg offset=%lg shown=%d channel=%d", &trigger,
                        &time_base, &vpd, &offset, &shown, &channel) < 5)
            continue;
        const files::SigrokRead sr = files::read_sigrok_session(folder.setup_file(ref_file(index - 1)).string());
        // The session must hold exactly one analog channel, the one save_references writes.
        // Otherwise the slot stays empty apart from any source read.
        if (!sr.ok || sr.capture.analog.size() != 1) continue;
        r.volts = sr.capture.analog[0];
        r.samplerate_hz = sr.capture.samplerate_hz;
        r.trigger_sample = trigger;
        // Out-of-range values fall back, for example a non-positive or huge volts/div becomes 1.0,
        // and a non-finite offset becomes 0.
        r.time_base = valid_time_base(time_base) ? time_base : kFallbackTimeBase;
        r.volts_per_div = vpd > 0 && vpd < 1e6 ? vpd : 1.0;
        r.offset_volts = std::isfinite(offset) ? offset : 0.0;
        r.shown = shown != 0;
        r.channel = channel == 1 ? 1 : 0;
    }
    return refs;
}

} // namespace orv::panel
