// SPDX-License-Identifier: MIT
// "convert": a recorded file into other formats, by the input's extension. A recorder file set
// (.orv) becomes one data file per record, named by the record number; a logic data file (.gda)
// becomes a Value Change Dump for waveform viewers and protocol decoders.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/files/dat_file.h"
#include "core/logic/logic_bytes.h"
#include "core/logic/logic_file.h"
#include "core/logic/vcd_writer.h"
#include "core/recorder/recorder_set.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: orv5800-cli convert IN.orv --to-dat DIR\n"
    "       orv5800-cli convert IN.gda --to-vcd OUT.vcd\n";

constexpr const char* kVerb = "convert";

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
    fs::create_directories(out_dir, ec);
    if (!fs::is_directory(out_dir)) return file_error(kVerb, out_dir.string(), "not a folder");
    recorder::SetReader reader;
    reader.attach(in.string(), info);
    std::vector<uint16_t> buffer(files::kDatLoadBufferEntries);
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
    if ((f && std::fclose(f) != 0) || !ok) return file_error(kVerb, out.string(), "Can't perform file Save operation.");
    return kExitOk;
}

struct Converter {
    const char* extension; // lower case, with the dot
    const char* to_option;
    int (*run)(const fs::path& in, const fs::path& out);
};

constexpr std::array kConverters{
    Converter{".orv", "--to-dat", orv_to_dat},
    Converter{".gda", "--to-vcd", gda_to_vcd},
};

int convert(const GlobalOptions&, Args args) {
    if (args.size() != 3) return usage_error(kVerb, "needs IN, the conversion and OUT");
    const fs::path in(args[0]);
    std::string ext = in.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Converter& c : kConverters) {
        if (ext != c.extension) continue;
        if (args[1] != c.to_option)
            return usage_error(kVerb, std::string(c.extension) + " converts with " + c.to_option);
        if (!input_file_ok(kVerb, in.string())) return kExitFailure;
        return c.run(in, fs::path(args[2]));
    }
    return usage_error(kVerb, "no conversion for " + in.string());
}

} // namespace

ORV_CLI_COMMAND("convert", "IN.orv --to-dat DIR | IN.gda --to-vcd OUT.vcd",
                "convert a recorder file set into data files, a logic data file into VCD", convert, kUsage);

} // namespace orv::cli
