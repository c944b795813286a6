// SPDX-License-Identifier: MIT
#include "core/calibration/calibration_data.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/scope/setup_files.h"

namespace orv::calibration {

// "abc" becomes "abc.vit".
std::string instrument_calibration_file(std::string_view cal_name) {
    std::string name(cal_name);
    name += ".vit";
    return name;
}

bool load_instrument_calibration(ScopeContext& ctx, std::string_view cal_name) {
    // The record is read straight into the context's offset table. Only SetupStatus::Ok counts as
    // success.
    const RawRead r = read_record(ctx.program_folder.setup_file(instrument_calibration_file(cal_name)),
                                  ctx.offset_table);
    return r.status == SetupStatus::Ok;
}

bool store_calibration(ScopeContext& ctx, const int16_t (&blocks)[kOffsetBlocks][kBlockEntries],
                       std::string_view cal_name) {
    // This check keeps the memcpy below from copying more or fewer bytes than the table holds.
    static_assert(sizeof(blocks) == sizeof(ctx.offset_table.entries));
    std::memcpy(ctx.offset_table.entries, blocks, sizeof(blocks));
    // The constant is reset and the scale recomputed before anything is written, so the constant
    // file receives 1.0.
    ctx.cal_constant = 1.0;
    recompute_scale(ctx);
    bool ok = write_record(ctx.program_folder.setup_file(kUserCalFile), ctx.offset_table);
    // Each write is called before `&& ok` is tested, so a failed earlier write does not skip the
    // later ones. The result is true only if all three succeed.
    ok = write_record(ctx.program_folder.setup_file(instrument_calibration_file(cal_name)), ctx.offset_table) && ok;
    ok = write_record(ctx.program_folder.setup_file(kCalConstantFile), ctx.cal_constant) && ok;
    return ok;
}

bool factory_recovery(ScopeContext& ctx) {
    // The factory table replaces the one in memory first. A later failure leaves this table in
    // place, with the old constant and the old scale.
    ctx.offset_table = ctx.factory_offset_table;
    if (!write_record(ctx.program_folder.setup_file(kUserCalFile), ctx.offset_table)) return false;
    double constant = 0.0;
    if (read_record(ctx.program_folder.setup_file(kFactoryConstantFile), constant).status != SetupStatus::Ok)
        return false;
    // Repaired as at start-up.
    ctx.cal_constant = cal_constant_usable(constant, ctx.user_gain_adjust) ? constant : 1.0;
    // The scale is recomputed only after the constant is stored. Any earlier return skips it.
    if (!write_record(ctx.program_folder.setup_file(kCalConstantFile), ctx.cal_constant)) return false;
    recompute_scale(ctx);
    return true;
}

} // namespace orv::calibration
