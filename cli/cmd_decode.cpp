// SPDX-License-Identifier: MIT
// "decode": the data bytes of a logic data file (.gda), eight samples a byte with the earliest in
// bit 7, from the frame's first sample or from its trigger point.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/logic/logic_bytes.h"
#include "core/logic/logic_file.h"

namespace orv::cli {
namespace {

int decode(const GlobalOptions&, Args args) {
    std::string path;
    bool binary = false, from_trigger = false;
    for (const std::string_view a : args) {
        if (a == "--hex") binary = false;
        else if (a == "--bin") binary = true;
        else if (a == "--from-trigger") from_trigger = true;
        else if (path.empty() && !a.starts_with("--")) path = std::string(a);
        else return usage_error("decode", "unknown argument " + std::string(a));
    }
    if (path.empty()) return usage_error("decode", "needs FILE.gda");
    if (!input_file_ok("decode", path)) return kExitFailure;
    LogicSettings s;
    // Two more entries of 256: a byte read across the record's end stops there.
    std::vector<uint16_t> record(kLogicFileMaxEntries + 2, 256);
    const LogicFileLoad r = read_logic_file(path, s, std::span<uint16_t>(record.data(), kLogicFileMaxEntries));
    if (r.status == LogicFileStatus::OpenFailed) return file_error("decode", path, kLogicFileOpenError);
    if (r.status != LogicFileStatus::Ok) return file_error("decode", path, kLogicFileFormatError);
    const uint32_t samples = 4 * r.entries;
    int64_t start = 0;
    if (from_trigger) start = centred_trigger_sample(s);
    if (start < 0) start = 0;
    auto line = [&](const char* name, int ch) {
        std::printf("%s:", name);
        if (ch == 0 && s.external_clock) {
            std::printf(" External Clock\n");
            return;
        }
        for (uint32_t bit = static_cast<uint32_t>(start); samples >= 8 && bit <= samples - 8; bit += 8) {
            const auto b = logic_byte_at(record.data(), ch, bit);
            if (!b) break;
            if (binary) {
                std::printf(" ");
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

} // namespace

ORV_CLI_COMMAND("decode", "FILE.gda [--hex|--bin] [--from-trigger]",
                "print the data bytes of a logic data file", decode);

} // namespace orv::cli
