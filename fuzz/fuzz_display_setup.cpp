// SPDX-License-Identifier: MIT
// Arbitrary bytes as setup/display.cfg's text: the choices read are always ones the window
// offers, and writing them back reads the same. The seeds are files the program writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/scope/display_setup.h"
#include "core/scope/frame_average.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    const DisplaySetup s = parse_display_setup(std::string_view(reinterpret_cast<const char*>(data), size));
    if (s.persistence < 0 || s.persistence >= static_cast<int>(kPersistenceSeconds.size())) std::abort();
    if (std::find(kAverageChoices.begin(), kAverageChoices.end(), s.averaging) == kAverageChoices.end()) std::abort();
    if (!(parse_display_setup(display_setup_text(s)) == s)) std::abort();
    return 0;
}
