// SPDX-License-Identifier: MIT
// Arbitrary text through the CSV capture reader: an accepted file has a rate, two rows or more
// and channels of one length; refused ones say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/files/csv_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::files;
    const CsvRead r = read_capture_csv(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.ok) {
        if (r.message.empty()) std::abort();
        return 0;
    }
    const Capture& c = r.capture;
    if (c.samplerate_hz == 0 || c.analog.empty() || c.analog.size() != c.analog_names.size()) std::abort();
    for (const auto& channel : c.analog)
        if (channel.size() != c.samples() || channel.size() < 2 || channel.size() > kCsvMaxRows) std::abort();
    return 0;
}
