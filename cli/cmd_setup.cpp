// SPDX-License-Identifier: MIT
// "setup show": decodes the setup folder the program would start with.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "core/scope/setup_files.h"

namespace orv::cli {
namespace {

// The name is left-aligned and padded to 30 columns, so all the values line up.
void line(const char* name, const std::string& value) { std::printf("%-30s %s\n", name, value.c_str()); }

std::string num(long long v) { return std::to_string(v); }

// Fixed notation with six decimals, for example 0.5 prints as 0.500000.
std::string real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// The cast prints negative values as their 32-bit pattern: -1 gives 0xFFFFFFFF, and 255 gives
// 0x000000FF.
std::string colour(int32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(c));
    return buf;
}

// Takes only built-in arrays, whose size N is known at compile time; the values are joined with
// single spaces and have none before the first.
template <class T, std::size_t N, class F>
std::string list(const T (&values)[N], F format) {
    std::string s;
    for (std::size_t i = 0; i < N; ++i) s += (i ? " " : "") + format(values[i]);
    return s;
}

// The field's own name becomes its label; both macros need a variable p in scope and are undefined
// after print_logic.
#define NUM(field) line(#field, num(p.field))
#define COLOUR(field) line(#field, colour(p.field))

void print_prefs(const UserPrefs& p) {
    COLOUR(cursor_colour);
    NUM(show_a_plus_b);
    NUM(show_a_minus_b);
    NUM(cursor_on);
    COLOUR(background_colour);
    COLOUR(a_colour);
    COLOUR(b_colour);
    COLOUR(ab_colour);
    NUM(channel_draw_mode);
    NUM(invert_a);
    NUM(invert_b);
    NUM(cursor_draw_mode);
    NUM(grid_on);
    COLOUR(grid_colour);
    NUM(grid_draw_mode);
    NUM(probe_a);
    NUM(probe_b);
    NUM(playback_interval);
    line("measure_colour", list(p.measure_colour, colour));
    line("measure_item", list(p.measure_item, [](int16_t v) { return num(v); }));
    NUM(measure_count);
    COLOUR(trigger_cursor_colour);
    COLOUR(fftview_background_colour);
    COLOUR(fftview_a_colour);
    COLOUR(fftview_b_colour);
    COLOUR(fftview_cursor_colour);
    NUM(fftview_channel_display);
    NUM(fftview_cursor_on);
    NUM(fftview_grid_on);
    COLOUR(fftview_grid_colour);
    NUM(fftview_grid_draw_mode);
    NUM(fftview_cursor_draw_mode);
    COLOUR(xy_background_colour);
    COLOUR(xy_line_colour);
    NUM(xy_mode);
    COLOUR(cplot_background_colour);
    COLOUR(cplot_a_colour);
    COLOUR(cplot_b_colour);
    COLOUR(cplot_cursor_colour);
    NUM(cplot_channel_display);
    NUM(cplot_cursor_on);
    NUM(fftview_scheme);
    NUM(fftview_display_mode);
    NUM(main_width);
    NUM(main_height);
    NUM(control_panel_width);
    NUM(measure_panel_height);
    line("cursor_pixels", list(p.cursor_pixels, [](int32_t v) { return num(v); }));
    line("fftview_cursor_pixels", list(p.fftview_cursor_pixels, [](int32_t v) { return num(v); }));
    NUM(screen_width);
    NUM(screen_height);
    NUM(interpolation_on);
    NUM(open_item_visible);
    NUM(toolbar_visible);
    NUM(meter_ra);
    NUM(meter_rb);
    NUM(meter_ra_unit);
    NUM(meter_rb_unit);
    line("cursor_fractions", list(p.cursor_fractions, real));
    line("fftview_cursor_fractions", list(p.fftview_cursor_fractions, real));
    NUM(logic_scope_enabled);
    NUM(logic_info_on);
    NUM(logic_data_switch);
    COLOUR(logic_info_colour);
    COLOUR(logic_cursor_info_colour);
}

void print_logic(const LogicSettings& p) {
    NUM(rate_index);
    line("zoom", real(p.zoom));
    NUM(external_clock);
    NUM(clock_edge);
    NUM(trigger_source);
    NUM(trigger_mode);
    NUM(trigger_value);
    NUM(trigger_mask);
    line("trigger_fine_offset", real(p.trigger_fine_offset));
    NUM(sample_count);
}

#undef NUM
#undef COLOUR

// One line per channel, holding the offset at position 0 of each of the kOffsetBlocks ranges,
// separated by spaces.
void print_offsets(const char* name, const OffsetTable& t) {
    // The codes at position 0 of every range tell at a glance whether a table is plausible.
    std::string a, b;
    for (int v = 0; v < kOffsetBlocks; ++v) {
        a += (v ? " " : "") + num(t.offset_for(Channel::A, v, 0));
        b += (v ? " " : "") + num(t.offset_for(Channel::B, v, 0));
    }
    line((std::string(name) + " A@0").c_str(), a);
    line((std::string(name) + " B@0").c_str(), b);
}

// --defaults is the only argument accepted; anything else is a usage error.
int setup_show(const GlobalOptions& options, Args args) {
    bool defaults = false;
    for (std::string_view a : args) {
        if (a == "--defaults") {
            defaults = true;
        } else {
            return usage_error("setup", "unknown argument " + std::string(a));
        }
    }

    ScopeContext ctx;
    ctx.program_folder = options.program_folder;
    // The language file is read first, and the setup files only if it succeeded; the first failure
    // is reported with its file name, and nothing is printed.
    SetupLoadResult r = read_language_file(ctx);
    if (r.ok()) r = load_setup_files(ctx);
    if (!r.ok()) return file_error("setup", r.file.string(), r.message());
    // The factory constant is optional: when it is missing or unreadable a placeholder is printed
    // instead of failing.
    double factory_constant = 1.0;
    const bool have_factory_constant =
        read_record(ctx.program_folder.setup_file(kFactoryConstantFile), factory_constant).status == SetupStatus::Ok;

    std::printf("[folder]\n");
    line("setup", ctx.program_folder.setup_dir().string());
    std::printf("\n[constants]\n");
    line("language", num(ctx.language));
    line("language_option", num(ctx.language_option));
    line("user_gain_adjust", real(ctx.user_gain_adjust));
    line("cal_constant", real(ctx.cal_constant));
    line("factory_constant", have_factory_constant ? real(factory_constant) : std::string("(no def_const.vit)"));
    line("volts_scale", real(ctx.volts_scale));
    line("counts_per_div", real(ctx.counts_per_div));
    // --defaults changes only this section and its heading; the constants, logic settings and
    // offset tables are the same either way.
    std::printf("\n[%s]\n", defaults ? "dsp.vit" : "usp.vit");
    print_prefs(defaults ? ctx.default_prefs : ctx.user_prefs);
    std::printf("\n[logic_usp.vit]\n");
    print_logic(ctx.logic_settings);
    std::printf("\n[offsets]\n");
    print_offsets("ucal.vit", ctx.offset_table);
    print_offsets("dcal.vit", ctx.factory_offset_table);
    return kExitOk;
}

int setup(const GlobalOptions& options, Args args) {
    // The arguments after "show" are passed on, so "setup show --defaults" reaches setup_show with
    // just "--defaults".
    if (!args.empty() && args[0] == "show") return setup_show(options, args.subspan(1));
    return usage_error("setup", args.empty() ? "needs show" : "unknown argument " + std::string(args[0]));
}

} // namespace

ORV_CLI_COMMAND("setup", "show [--defaults]", "decode the setup files (usp.vit, or dsp.vit with --defaults)", setup);

} // namespace orv::cli
