// SPDX-License-Identifier: MIT
// The sigrok session file (.sr), a zip archive that PulseView and sigrok-cli open:
//   version       "2"
//   metadata      INI text; the section [device 1] holds samplerate, total probes and probeN
//                 names (logic), total analog and analogN names numbered after the probes,
//                 unitsize, and capturefile=logic-1 only when logic chunks exist (sigrok rejects
//                 an analog-only file that names one)
//   logic-1-1     one byte a sample, bit k the probe k+1
//   analog-1-N-1  float32 little-endian values of analog channel N
// The writer uses libzip; zip_close writes a temporary file and renames it, so a failed save
// leaves an older file as it was. The reader takes the first device and every chunk of it
// ("-1", "-2", ... concatenated) and rejects what does not add up, saying why.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/files/capture.h"

namespace orv::files {

inline constexpr std::string_view kSigrokExtension = ".sr";
// The largest capture the reader takes: a channel of more samples is refused.
inline constexpr std::size_t kSigrokMaxSamples = 16u << 20;

// The metadata text for a capture.
std::string sigrok_metadata(const Capture& capture);

// Empty on success, else why the file could not be written.
std::string write_sigrok_session(const std::string& path, const Capture& capture);

struct SigrokRead {
    bool ok = false;
    std::string message; // why the file was refused
    Capture capture;
};
SigrokRead decode_sigrok_session(std::span<const uint8_t> image);
SigrokRead read_sigrok_session(const std::string& path);

// The decimal value of a sigrok size text: "250000", "250 kHz", "2.5 MHz", "1G". False for
// anything else.
bool parse_sigrok_samplerate(std::string_view text, uint64_t& hz);

} // namespace orv::files
