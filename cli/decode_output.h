// SPDX-License-Identifier: MIT
// What "decode" and "capture --pd" share: the decoder stacks of --pd, the rows of --rows, the
// thresholds of --threshold, and the annotation lines in the form sigrok-cli users read
// ("uart-1: 48", with the sample numbers first when asked).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode/decode_feed.h"

namespace orv::cli {

struct DecodeOptions {
    std::vector<decode::ResolvedStack> stacks;
    std::vector<std::string> stack_texts; // as given, before they are checked
    // --rows DECODER=ROW[:ROW],...: rows or classes to print (a name that is a class is that class,
    // as sigrok-cli's -A reads it); empty: every row of the top decoder of each stack.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::array<decode::Threshold, 2> thresholds{};
    bool sample_numbers = false;
};

// Takes the decoding options at args[i] (advancing i past a value): --pd, --rows, --threshold,
// --samplenum. 1 when taken, 0 when args[i] is none of them, -1 with *error when malformed.
int take_decode_option(std::span<const std::string_view> args, std::size_t& i, DecodeOptions& o, std::string* error);
// Checks every --pd stack against the decoder library; false with *error.
bool resolve_decode_stacks(DecodeOptions& o, std::string* error);

// Whether --rows (or the top-decoder default) lets the annotation through.
bool annotation_shown(const DecodeOptions& o, const decode::Annotation& a);
// "uart-1: 48" or "210-290 uart-1: 48".
std::string annotation_line(const DecodeOptions& o, const decode::Annotation& a);
void print_annotations(const DecodeOptions& o, const std::vector<decode::Annotation>& all, std::FILE* out);
// One line per stopped session ("orv5800-cli VERB: ..."), and per decoded analog input without an
// edge. False when a session stopped.
bool report_decode_status(std::string_view verb, const decode::DecodeFeed& feed, const DecodeOptions& o, bool analog);

inline constexpr const char* kDecodeOptionsUsage =
    "  --pd STACK          a decoder stack: ID[:KEY=VALUE...][,ID[:KEY=VALUE...]...], channels mapped\n"
    "                      to A or B (uart:baudrate=9600:rx=A, i2c:scl=A:sda=B,eeprom24xx); repeatable\n"
    "  --rows ROWS         DECODER=ROW[:ROW...][,DECODER=...]: the rows (or classes) printed; default\n"
    "                      every row of each stack's top decoder\n"
    "  --threshold A=VOLTS|A=auto (and B=): where an analog input turns from 0 to 1 (default auto:\n"
    "                      the middle of the frame's extremes, with a tenth of their span as hysteresis)\n"
    "  --samplenum         start and end sample before each annotation\n";

} // namespace orv::cli
