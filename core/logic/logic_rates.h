// SPDX-License-Identifier: MIT
// The logic analyser's sample rates: the knob texts, the clock code for registers 153/154, how
// the instrument delivers the data (whole triggered frames or a stream the program decimates)
// and, for the internal rates, the sample period.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orv {

enum class LogicTransfer : uint8_t { Block, Stream };

struct LogicRate {
    std::string_view knob_text; // "100MS/S" ... "High Ext."
    uint16_t clock_code;        // registers 153 (low) / 154 (high)
    LogicTransfer transfer;
    uint8_t step;               // stream rates: input samples per kept sample; 0 otherwise
    uint32_t period_ns;         // internal clock: one sample; 0 for the external-clock rates
};

inline constexpr int kLogicRates = 15;
inline constexpr int kLastInternalLogicRate = 12; // above it channel A is the clock
inline constexpr int kLowExtLogicRate = 13;       // external clock sampled by the program
inline constexpr int kHighExtLogicRate = 14;      // external clock sampled by the instrument

inline constexpr std::array<LogicRate, kLogicRates> kLogicRateTable{{
    {"100MS/S", 0, LogicTransfer::Block, 0, 10},
    {"50MS/S", 1, LogicTransfer::Block, 0, 20},
    {"25MS/S", 2, LogicTransfer::Block, 0, 40},
    {"10MS/S", 5, LogicTransfer::Block, 0, 100},
    {"5MS/S", 10, LogicTransfer::Block, 0, 200},
    {"2.5MS/S", 20, LogicTransfer::Block, 0, 400},
    {"1MS/S", 50, LogicTransfer::Block, 0, 1'000},
    {"500KS/S", 100, LogicTransfer::Block, 0, 2'000},
    {"250KS/S", 200, LogicTransfer::Block, 0, 4'000},
    {"100KS/S", 500, LogicTransfer::Block, 0, 10'000},
    {"50KS/S", 125, LogicTransfer::Stream, 8, 20'000},
    {"25KS/S", 125, LogicTransfer::Stream, 16, 40'000},
    {"10KS/S", 125, LogicTransfer::Stream, 40, 100'000},
    {"Low Ext.", 100, LogicTransfer::Stream, 0, 0},
    {"High Ext.", 0, LogicTransfer::Block, 0, 0},
}};

// Row `index`; an index outside 0..14 (a damaged setup or data file) reads row 0.
constexpr const LogicRate& logic_rate(int index) {
    return kLogicRateTable[static_cast<std::size_t>(index >= 0 && index < kLogicRates ? index : 0)];
}

constexpr bool is_external_clock_rate(int index) { return index > kLastInternalLogicRate; }

// The knob's sample-rate choice is not offered on models 2, 3 and 4 (60, 20 and 40 MHz).
constexpr bool logic_rate_knob_allowed(int device_model) {
    return device_model != 2 && device_model != 3 && device_model != 4;
}

} // namespace orv
