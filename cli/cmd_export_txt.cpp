// SPDX-License-Identifier: MIT
// "export-txt FILE.dat OUT.txt [--model M]": the "Save As Txt" snapshot of a data file's frame,
// as the window writes it after opening the file: voltages scaled with the file's settings,
// three decimals with the system locale's decimal separator, the regional date and time.
#include <cstdio>
#include <string>

#include <QDateTime>

#include "cli/command.h"
#include "cli/opened_dat_file.h"
#include "core/files/text_export.h"
#include "core/scope/tables.h"
#include "render/regional_text.h"

namespace orv::cli {
namespace {

int export_txt(const GlobalOptions& options, Args args) {
    std::string in_path, out_path;
    int model = kDefaultDeviceModel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--model") {
            if (i + 1 >= args.size() || !parse_model_code(args[++i], model))
                return usage_error("export-txt", "--model needs a model code 0..5");
        } else if (!a.starts_with("-") && in_path.empty()) {
            in_path = std::string(a);
        } else if (!a.starts_with("-") && out_path.empty()) {
            out_path = std::string(a);
        } else {
            return usage_error("export-txt", "unexpected argument " + std::string(a));
        }
    }
    if (in_path.empty() || out_path.empty()) return usage_error("export-txt", "needs FILE.dat and OUT.txt");

    const auto opened = open_dat_file(options, in_path, model, "export-txt");
    if (!opened) return kExitFailure;
    const ScopeContext& ctx = opened->ctx;
    const QDateTime now = QDateTime::currentDateTime();
    const std::string text = files::snapshot_text(
        opened->samples, files::text_scaling(ctx.current_settings, ctx.counts_per_div), render::system_decimal_point(),
        render::regional_date(now).toStdString(), render::regional_time(now).toStdString(), files::ColumnHeading::AB);
    if (!files::write_text_file(out_path, text))
        return file_error("export-txt", out_path, "Can't perform file Save operation.");
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("export-txt", "FILE.dat OUT.txt [--model M]",
                "write a data file's frame as the \"Save As Txt\" text, in the system locale", export_txt);

} // namespace orv::cli
