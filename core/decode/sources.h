// SPDX-License-Identifier: MIT
// Turning the program's frames into the one-byte-a-sample form the decoders read (bit 0 input
// A, bit 1 input B), and the samplerate that goes with each kind of frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orv::decode {

inline constexpr uint8_t kBitA = 1;
inline constexpr uint8_t kBitB = 2;

// A logic record (entry 2k: A's byte k, 2k + 1: B's byte k, the earliest sample in bit 7), up to
// the first entry of 256 or the end of the pairs; the samples are appended to `out`.
void unpack_logic(std::span<const uint16_t> entries, std::vector<uint8_t>& out);

// How an analog input becomes a bit: a level in volts, or automatic (the middle of the smallest
// and largest value seen). The bit changes only when the signal leaves a band of a tenth of that
// span around the level.
struct Threshold {
    bool automatic = true;
    double volts = 0.0;
    bool operator==(const Threshold&) const = default;
};

// What the raw codes of a frame mean in volts: (127 - raw - position) x volts_per_div / counts_per_div.
struct AnalogScaling {
    std::array<int, 2> position{0, 0};
    std::array<double, 2> volts_per_div{1.0, 1.0};
    double counts_per_div = 25.0;
};

// A span smaller than this many codes is noise on a steady level, not a signal: no edges.
inline constexpr int kMinimumSwingCodes = 10;

// The hysteresis comparator of both inputs. It keeps its state (and for the automatic level the
// extremes seen) from call to call, so a stream fed packet by packet gives the same bits as one
// frame; reset() starts anew (a new frame, a gap in a stream).
class Thresholder {
public:
    void reset();
    // Appends one sample per pair of entries (A, B) to `out`; stops at a code of 256. With
    // `whole_frame` the automatic level comes from these entries alone (a frame), else from
    // everything since reset() (a stream).
    void convert(std::span<const uint16_t> pairs, const AnalogScaling& scaling, const std::array<Threshold, 2>& threshold,
                 bool whole_frame, std::vector<uint8_t>& out);
    // An input whose bit never changed since reset().
    bool no_transitions(int channel) const { return !changed_[static_cast<std::size_t>(channel)]; }

private:
    std::array<int, 2> lowest_{256, 256};
    std::array<int, 2> highest_{-1, -1};
    std::array<int, 2> state_{-1, -1};
    std::array<bool, 2> changed_{false, false};
};

// The samplerate of an analog frame at a time base (index) on a model: the trigger span covers
// ten divisions. Streamed time bases deliver `decimation_step / 2` times as many samples in their
// packets as the frame keeps; `packet_rate` asks for that rate.
double analog_samplerate(int time_base, int device_model, bool packet_rate = false);
// The samplerate of a logic rate index; 0 for the external-clock rates (no time known).
double logic_samplerate(int rate_index);

} // namespace orv::decode
