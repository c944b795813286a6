// SPDX-License-Identifier: MIT
// "render FILE.dat OUT.png|OUT.jpg [--size WxH] [--model M]": draws a data file's frame with the
// program's trace renderer, as the window shows a loaded file in Hold: the file's trailer gives
// the frame and current settings, the program folder's preferences the colours, grid and cursors.
// OUT.jpg (or .jpeg) is written with the JPEG encoder of "Save As JPG", anything else as PNG.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "cli/command.h"
#include "cli/opened_dat_file.h"
#include "core/scope/tables.h"
#include "render/jpeg_picture.h"
#include "render/time_job_from_settings.h"
#include "render/time_render.h"

namespace orv::cli {
namespace {

// Ten divisions of 100 pixels across and of 50 down, plus the one-pixel margins.
constexpr int kDefaultWidth = 1001;
constexpr int kDefaultHeight = 501;
constexpr int kMaxSide = 16384;

bool parse_int(std::string_view v, int& out) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return !v.empty() && ec == std::errc{} && end == v.data() + v.size();
}

bool parse_size(std::string_view v, int& w, int& h) {
    const auto x = v.find('x');
    if (x == std::string_view::npos) return false;
    return parse_int(v.substr(0, x), w) && parse_int(v.substr(x + 1), h) && w >= 2 && h >= 2 && w <= kMaxSide &&
           h <= kMaxSide;
}

// ".jpg" / ".jpeg" in any case: the program's JPEG encoder; anything else stays PNG.
bool is_jpeg_name(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg" || ext == "jpeg";
}

// Fonts need a platform; the renderer never shows anything, so the offscreen one does.
void ensure_gui_application() {
    if (QGuiApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orv5800-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

int render(const GlobalOptions& options, Args args) {
    std::string in_path, out_path;
    int width = kDefaultWidth, height = kDefaultHeight;
    int model = kDefaultDeviceModel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--model") {
            if (i + 1 >= args.size() || !parse_model_code(args[++i], model))
                return usage_error("render", "--model needs a model code 0..5");
        } else if (a == "--size") {
            if (i + 1 >= args.size() || !parse_size(args[++i], width, height))
                return usage_error("render", "--size needs WxH, each 2..16384");
        } else if (!a.starts_with("-") && in_path.empty()) {
            in_path = std::string(a);
        } else if (!a.starts_with("-") && out_path.empty()) {
            out_path = std::string(a);
        } else {
            return usage_error("render", "unexpected argument " + std::string(a));
        }
    }
    if (in_path.empty() || out_path.empty()) return usage_error("render", "needs FILE.dat and OUT.png or OUT.jpg");

    const auto opened = open_dat_file(options, in_path, model, "render");
    if (!opened) return kExitFailure;
    ScopeContext& ctx = opened->ctx;
    Torv& current = ctx.current_settings;
    ctx.frame_settings = current;
    const uint32_t entries = static_cast<uint32_t>(opened->samples.size());
    // The view centred on the record, the trigger at 50 % of it.
    const int timebar_max = static_cast<int>(entries / 2);
    const int timebar_pos = timebar_max / 2;
    current.trigger_x_percent = 50.0;
    current.view_offset = timebar_pos;

    render::TimeJob job = render::time_job_from_settings(current, ctx.frame_settings, ctx.user_prefs,
                                                         model, ctx.volts_scale);
    job.samples = opened->samples;
    job.record_length = static_cast<int32_t>(entries);
    job.fill_position = static_cast<int32_t>(entries);
    job.view_centre = timebar_max - timebar_pos;
    job.timebar_position = timebar_pos;
    job.show_a = job.show_b = job.show_markers = true;
    job.x1 = ctx.user_prefs.cursor_pixels[0];
    job.x2 = ctx.user_prefs.cursor_pixels[1];
    job.y1 = ctx.user_prefs.cursor_pixels[2];
    job.y2 = ctx.user_prefs.cursor_pixels[3];

    ensure_gui_application();
    QImage image(width, height, QImage::Format_RGB32);
    render::TimeRenderState state;
    render::render_time(job, image, state);
    const bool saved = is_jpeg_name(out_path) ? render::write_jpeg_file(out_path, image)
                                              : image.save(QString::fromStdString(out_path), "PNG");
    if (!saved) return file_error("render", out_path, "Can't perform file Save operation.");
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("render", "FILE.dat OUT.png|OUT.jpg [--size WxH] [--model M]",
                "draw a data file's frame as the window shows it in Hold", render);

} // namespace orv::cli
