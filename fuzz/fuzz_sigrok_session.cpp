// SPDX-License-Identifier: MIT
// Arbitrary bytes as a sigrok session (a zip archive) through its reader: an accepted session has
// a rate, names for its channels and analog channels of one length, and turns into CSV.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/files/csv_capture.h"
#include "core/files/sigrok_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::files;
    const SigrokRead r = decode_sigrok_session(std::span<const uint8_t>(data, size));
    if (!r.ok) {
        if (r.message.empty()) std::abort();
        return 0;
    }
    const Capture& c = r.capture;
    if (c.samplerate_hz == 0 || c.analog.size() != c.analog_names.size() || c.logic_names.size() > 8) std::abort();
    for (const auto& channel : c.analog)
        if (channel.size() != c.samples() || channel.size() > kSigrokMaxSamples) std::abort();
    if (c.samples() <= 4096) (void)capture_csv(c);
    return 0;
}
