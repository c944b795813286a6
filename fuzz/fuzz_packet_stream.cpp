// SPDX-License-Identifier: MIT
// Arbitrary byte streams through the packet assembler and the frame handlers. The first bytes
// choose the run mode, time base and trigger, so the roll and trigger paths are reached too.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <memory>

#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"
#include "fuzz/engine_bounds.h"

using orv::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    static orv::NoDeviceLibrary lib;
    static orv::NullUiPort ui;
    static orv::fuzzing::BoundsHooks hooks(orv::kDisplayBufferEntries);
    orv::ScopeContext ctx;
    orv::apply_startup_defaults(ctx);
    ctx.program_folder = orv::ProgramFolder("/nonexistent");
    orv::Torv& cur = ctx.current_settings;
    cur.run_mode = static_cast<orv::RunMode>(data[0] % 9);
    cur.time_base = static_cast<uint8_t>(data[1] % 24);
    cur.trigger_code = static_cast<uint8_t>(data[2] % 6);
    cur.trigger_level = static_cast<int16_t>(static_cast<int8_t>(data[3]));
    cur.trigger_x_percent = data[4] % 101;
    cur.view_offset = data[5] * 24;
    cur.single_armed = data[0] & 0x80 ? 1 : 0;
    orv::refresh_derived(ctx, cur);
    auto scope = std::make_unique<orv::Scope>(ctx, lib, ui, hooks);
    scope->start();
    // Chunks of varying size, as reads of the queue deliver them.
    const uint8_t* p = data + 6;
    size_t left = size - 6;
    for (size_t k = 0; left > 0; ++k) {
        const size_t n = std::min<size_t>(left, 1 + (data[k % 6] * 7 + k * 31) % 700);
        scope->feed(p, static_cast<uint32_t>(n));
        check(scope->roll_count() <= orv::kRollBufferEntries);
        check(scope->packet_received() <= orv::kPacketBufferEntries);
        check(scope->packet_buffer_index() < orv::kPacketBuffers);
        check(scope->frame_length() <= orv::kLoadBufferEntries);
        p += n;
        left -= n;
    }
    return 0;
}
