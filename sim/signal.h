// SPDX-License-Identifier: MIT
// What the simulated instrument sees at its two inputs: an analogue signal per channel (volts at
// the BNC, probe factors are the application's business) and, for logic mode, a digital pattern
// or the analogue signal against a threshold.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::sim {

enum class LogicKind { Analog, Clock, Counter, Uart, Table };

struct LogicSpec {
    LogicKind kind = LogicKind::Analog;
    double frequency_hz = 0.0; // clock and counter: bits per second; uart: baud; table: slots per second
    std::string text;          // uart: the bytes sent, repeated
    // table: the level of each slot, repeated (one line of a bus; see parse_bus)
    std::shared_ptr<const std::vector<uint8_t>> table;
    int slots_per_bit = 1;
    // The level of the pattern at time t (for Analog the caller compares the signal).
    bool level(double t) const;
    double period() const;
};

// "clock:FREQ", "counter:FREQ" (an incrementing byte, MSB first, one bit per clock period and
// stable at the clock's rising edges), "uart:BAUD:TEXT" (8N1, idle high, one idle character
// between characters), "analog" (the channel's signal against the logic threshold).
std::optional<LogicSpec> parse_logic(std::string_view text, std::string* error = nullptr);

// A two-wire bus on both inputs, repeated after an idle gap of ten bits:
// "i2c:ADDRESS:HEXBYTES[:HZ]" (SCL on A, SDA on B, 100 kHz: the bytes written to the 7-bit
// address, then read back from it, each acknowledged, the last read byte not),
// "spi:HEXBYTES[:HZ]" (clock on A, MOSI on B, mode 0, 100 kHz). HEXBYTES: "48656C".
std::optional<std::array<LogicSpec, 2>> parse_bus(std::string_view text, std::string* error = nullptr);

// The volts of a digital pattern on an analog input: 0 V low, this high, and an edge that takes
// a twentieth of a bit to settle.
inline constexpr double kPatternHighV = 3.3;
inline constexpr double kPatternRiseBits = 0.05;

enum class SignalKind { Sine, Square, Triangle, Dc, Noise, Pulse, Pattern };

// A glitch is a spike of the signal's amplitude added at a quarter of every glitch_every-th
// period, one hundredth of a period wide.
inline constexpr double kGlitchPhase = 0.25;
inline constexpr double kGlitchWidth = 0.01;

struct SignalSpec {
    SignalKind kind = SignalKind::Sine;
    double frequency_hz = 1000.0;
    double amplitude_v = 1.0; // volts peak; for dc the level
    double offset_v = 0.0;
    double duty_percent = 50.0; // pulse: the share of each period at +amplitude
    int glitch_every = 0;       // a glitch every N periods (of frequency_hz, also for dc and noise); 0 none
    // pattern: the digital pattern at 0 / kPatternHighV, with its rise time (frequency_hz is its
    // bit rate, amplitude_v the high level).
    std::shared_ptr<const LogicSpec> pattern;

    // Volts at time t. `noise_key` makes the noise kind a pure function of the caller's sample.
    double volts(double t, uint64_t noise_key) const;
    // The signal's mean, which AC coupling removes (a glitch is too short to count).
    double mean() const;
    // Smallest and largest value the signal can take, glitches included (for the trigger's
    // coarse scan).
    double lowest() const;
    double highest() const;
    // Seconds per period, 0 when the signal has none. A dc or noise input with a glitch has the
    // glitch's period.
    double period() const;
    // Seconds after which the noiseless signal repeats itself: the period, or glitch_every of
    // them with a glitch.
    double repeat() const;
    bool glitched() const; // a glitch every N periods is set and there are periods to count
};

// "KIND:FREQ_HZ:AMPLITUDE_V[:OFFSET_V]", "pulse:FREQ_HZ:AMPLITUDE_V:OFFSET_V:DUTY_PERCENT", or
// "uart:BAUD:TEXT" (the logic pattern at logic levels). nullopt (and *error) when malformed.
std::optional<SignalSpec> parse_signal(std::string_view text, std::string* error = nullptr);
std::string to_string(const SignalSpec& s);
// The analog form of a logic pattern: 0 V / kPatternHighV with its rise time.
SignalSpec pattern_signal(const LogicSpec& pattern);

// A well-mixed 64-bit hash: the noise of sample n is a pure function of (seed, channel, n), so a
// trigger search and the frame it leads to see the very same codes.
constexpr uint64_t mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Uniform in [0, 1).
constexpr double unit_from(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

} // namespace orv::sim
