// SPDX-License-Identifier: MIT
// Arbitrary text through the mask file reader: an accepted mask is a band (lower at most upper
// everywhere) that is written and read back unchanged; refused ones say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/files/mask_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::files;
    const MaskRead r = read_mask_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.ok) {
        if (r.message.empty()) std::abort();
        return 0;
    }
    const orv::mask::Mask& m = r.mask;
    if (m.empty() || m.low.size() != m.high.size() || m.samplerate_hz == 0 || (m.channel != 0 && m.channel != 1))
        std::abort();
    for (std::size_t i = 0; i < m.low.size(); ++i)
        if (!(m.low[i] <= m.high[i])) std::abort();
    const MaskRead again = read_mask_text(mask_text(m));
    if (!again.ok || !(again.mask == m)) std::abort();
    return 0;
}
