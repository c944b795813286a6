// SPDX-License-Identifier: MIT
// Arbitrary sample bytes through the logic frame handlers, as whole data packets: the first bytes
// choose the run mode, the rate (every stream rate and a block rate), the clock edge, the trigger
// pattern and channel and the trigger point, the rest fills the packets' samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"
#include "fuzz/engine_bounds.h"

using orv::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    static orv::NoDeviceLibrary lib;
    static orv::NullUiPort ui;
    static orv::fuzzing::BoundsHooks hooks(orv::kDisplayCount);
    orv::ScopeContext ctx;
    orv::apply_startup_defaults(ctx);
    ctx.program_folder = orv::ProgramFolder("/nonexistent");
    orv::Torv& cur = ctx.current_settings;
    cur.run_mode = static_cast<orv::RunMode>(data[0] % 4);
    cur.single_armed = data[0] & 0x80 ? 1 : 0;
    cur.trigger_x_percent = data[6] % 101;
    cur.view_offset = data[7] * 100;
    orv::LogicSettings& l = ctx.logic_settings;
    l = orv::default_logic_settings();
    static constexpr int16_t kRates[] = {10, 11, 12, 13, 0};
    l.rate_index = kRates[data[1] % 5];
    l.clock_edge = static_cast<uint8_t>(data[2] % 3);
    l.trigger_mask = data[3];
    l.trigger_value = static_cast<int16_t>(data[4] & data[3]);
    l.trigger_source = data[5] & 1;
    l.zoom = 1.0 / (1 + data[8] % 4);
    auto scope = std::make_unique<orv::Scope>(ctx, lib, ui, hooks);
    scope->start();
    scope->logic_mode = true;
    scope->logic().apply_logic_settings(); // no device: only the trigger point is computed
    scope->commit_frame();                 // the clear of the change to logic mode

    const uint8_t* samples = data + 9;
    const size_t n = size - 9;
    std::vector<uint8_t> packet(6147);
    packet[0] = 6147 & 0xFF;
    packet[1] = 6147 >> 8;
    packet[2] = orv::kDataPacketType;
    const size_t packets = std::min<size_t>(1 + n / 2048, 12);
    for (size_t k = 0; k < packets; ++k) {
        for (size_t i = 0; i < 6144; ++i) packet[3 + i] = n ? samples[(k * 6144 + i) % n] : 0;
        scope->feed(packet.data(), static_cast<uint32_t>(packet.size()));
        const uint32_t f = scope->frame_count();
        check(scope->roll_count() < orv::kRollBufferEntries);
        check(scope->frame_length() <= f);
        check(scope->logic().bit_count() < 8 * orv::kRollBufferEntries / 2);
        check(scope->packet_buffer_index() < orv::kPacketBuffers);
    }
    return 0;
}
