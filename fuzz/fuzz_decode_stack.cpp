// SPDX-License-Identifier: MIT
// Arbitrary text as a decoder stack (--pd, :DECode:ADD, the decode setup file): a stack that
// parses writes back to the same stack, and checking it against a small list of decoders either
// resolves every decoder or says why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/decode/decoder_library.h"
#include "core/decode/stack_text.h"

namespace {

const std::vector<orv::decode::DecoderInfo>& known() {
    using namespace orv::decode;
    static const std::vector<DecoderInfo> decoders = [] {
        DecoderInfo uart{.id = "uart", .inputs = {"logic"}, .outputs = {"uart"}};
        uart.channels = {{"rx", "RX", "", false}, {"tx", "TX", "", false}};
        uart.options = {{"baudrate", "", OptionType::Integer, "115200", {}},
                        {"parity", "", OptionType::Text, "none", {"none", "odd", "even"}},
                        {"level", "", OptionType::Real, "1.5", {}}};
        uart.classes = {{"rx-data", ""}, {"tx-data", ""}};
        uart.rows = {{"rx-data", "", {0}}, {"tx-data", "", {1}}};
        DecoderInfo i2c{.id = "i2c", .inputs = {"logic"}, .outputs = {"i2c"}};
        i2c.channels = {{"scl", "SCL", "", true}, {"sda", "SDA", "", true}};
        DecoderInfo eeprom{.id = "eeprom24xx", .inputs = {"i2c"}, .outputs = {}};
        return std::vector<DecoderInfo>{uart, i2c, eeprom};
    }();
    return decoders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::decode;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto stack = parse_stack(text, &error);
    if (!stack) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (stack->decoders.empty() || parse_stack(to_string(*stack)) != stack) std::abort();
    error.clear();
    const auto resolved = resolve_stack(*stack, known(), &error);
    if (!resolved && error.empty()) std::abort();
    if (resolved) {
        if (resolved->decoders.size() != stack->decoders.size()) std::abort();
        for (const auto& [channel, input] : resolved->decoders.front().channels)
            if (input != 0 && input != 1) std::abort();
    }
    return 0;
}
