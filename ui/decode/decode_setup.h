// SPDX-License-Identifier: MIT
// The decoding the user chose, kept for the next start in setup/decode.cfg: one line a setting,
//   threshold A auto
//   threshold B 1.4
//   stack uart:baudrate=9600:rx=A
// in the order the stacks were added. Written beside the old file and renamed over it.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode/sources.h"

namespace orv::ui {

inline constexpr const char* kDecodeSetupFile = "decode.cfg";

struct DecodeSetup {
    std::vector<std::string> stacks;
    std::array<orv::decode::Threshold, 2> thresholds{};
    bool operator==(const DecodeSetup&) const = default;
};

// A missing or unreadable file gives the defaults (no stacks, automatic levels); a line that is
// none of the above is passed over.
DecodeSetup parse_decode_setup(std::string_view text);
std::string decode_setup_text(const DecodeSetup& setup);
DecodeSetup read_decode_setup(const std::filesystem::path& file);
bool write_decode_setup(const std::filesystem::path& file, const DecodeSetup& setup);

} // namespace orv::ui
