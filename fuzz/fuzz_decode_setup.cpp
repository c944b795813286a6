// SPDX-License-Identifier: MIT
// The window's decoding setup file (setup/decode.cfg): any bytes parse without a fault, and what
// is written back reads as the same setup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/decode/decode_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const orv::ui::DecodeSetup setup =
        orv::ui::parse_decode_setup(std::string_view(reinterpret_cast<const char*>(data), size));
    if (orv::ui::parse_decode_setup(orv::ui::decode_setup_text(setup)) != setup) __builtin_trap();
    return 0;
}
