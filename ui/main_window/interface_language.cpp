// SPDX-License-Identifier: MIT
#include "ui/main_window/interface_language.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <string>
#include <system_error>

namespace orv::ui {

std::string_view language_abbreviation(int language) { return language == 1 ? "chs" : "enu"; }

std::optional<std::filesystem::path> find_language_module(const std::filesystem::path& folder,
                                                          std::string_view program,
                                                          std::string_view abbreviation) {
    // Tries the full abbreviation first, then its first two letters, so "enu" falls back to "en";
    // the first regular file found wins.
    for (const std::string_view ext : {abbreviation, abbreviation.substr(0, 2)}) {
        // An empty suffix is skipped so that no name ending in a bare dot is tried.
        if (ext.empty()) continue;
        auto file = folder / (std::string(program) + "." + std::string(ext));
        // The error_code overload does not throw, so a missing or unreadable folder simply counts
        // as no file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

QTranslator* install_interface_language(int language, const std::filesystem::path& folder, QObject* owner) {
    const auto module = find_language_module(folder, kModuleProgramName, language_abbreviation(language));
    if (!module) return nullptr;
    // Parented to `owner`, so a translator that stays installed is freed with it.
    auto* translator = new QTranslator(owner);
    // The exact file: an empty suffix and no delimiters keep load() from trying other names.
    if (!translator->load(QString::fromStdString(module->string()), QString(), QStringLiteral(""), QStringLiteral("")) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleting it here keeps a failed translator from staying under `owner`.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace orv::ui
