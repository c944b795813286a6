// SPDX-License-Identifier: MIT
// Arbitrary images through the logic data file reader: an accepted image has a header in range
// and entries within 0..256 and the record; its VCD and its data bytes can be produced; saving it
// again gives an image that reads back the same.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/logic/logic_bytes.h"
#include "core/logic/logic_file.h"
#include "core/logic/vcd_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::array<uint16_t, orv::kLogicFileMaxEntries + 2> buffer;
    buffer.fill(256);
    orv::LogicSettings s;
    const auto load = orv::decode_logic_file(std::span<const uint8_t>(data, size), s,
                                             std::span<uint16_t>(buffer.data(), orv::kLogicFileMaxEntries));
    if (load.status != orv::LogicFileStatus::Ok) return 0;
    if (!orv::logic_header_valid(s) || load.entries > orv::kLogicFileMaxEntries) std::abort();
    for (uint32_t i = 0; i < load.entries; ++i)
        if (buffer[i] > 256) std::abort();
    const auto record = std::span<const uint16_t>(buffer.data(), load.entries);
    (void)orv::logic_frame_to_vcd(s, record, orv::centred_trigger_sample(s));
    for (uint32_t bit = 0; bit + 8 <= 4 * load.entries; bit += 7) (void)orv::logic_byte_at(buffer.data(), 1, bit);
    const auto image = orv::encode_logic_file(s, record, orv::kLogicFileMaxEntries);
    static std::array<uint16_t, orv::kLogicFileMaxEntries> again;
    orv::LogicSettings t;
    const auto reload = orv::decode_logic_file(image, t, again);
    if (reload.status != orv::LogicFileStatus::Ok || reload.entries != load.entries ||
        std::memcmp(&s, &t, sizeof s) != 0 || std::memcmp(again.data(), buffer.data(), 2 * load.entries) != 0)
        std::abort();
    return 0;
}
