// SPDX-License-Identifier: MIT
// The engine's buffers share allocations, so an index past one of them lands in its neighbour
// where the sanitizer cannot see it: the stream targets check the engine's own bounds after every
// chunk they feed, and BoundsHooks checks every committed frame.
#pragma once

#include <cstdint>

#include "core/scope/acquisition.h"

namespace orv::fuzzing {

inline void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Every committed frame is at most `max_length` entries of sample values or end marks.
struct BoundsHooks : orv::EngineHooks {
    explicit BoundsHooks(uint32_t max_length) : max_length(max_length) {}
    void record_frame(const orv::Sample* frame, uint32_t length) override {
        check(frame != nullptr && length <= max_length);
        for (uint32_t i = 0; i < length; ++i) check(frame[i] <= orv::kEndOfData);
    }
    uint32_t max_length;
};

} // namespace orv::fuzzing
