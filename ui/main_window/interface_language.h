// SPDX-License-Identifier: MIT
// The interface language chosen in language.vit: which resource module holds the window texts
// and installing it before the windows are built. Only window texts change; file contents,
// painted read-outs and number formats stay as they are (the default locale is never touched).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

class QObject;
class QTranslator;

namespace orv::ui {

// The program's file name the modules are named after, whatever the executable is called.
inline constexpr std::string_view kModuleProgramName = "ORV_5800";

// The locale's three-letter abbreviation for a language code: "chs" for 1 (Chinese,
// simplified), "enu" for every other code.
std::string_view language_abbreviation(int language);

// <folder>/<program>.<abbreviation>, else <folder>/<program>.<first two letters>; nullopt when
// neither is a file.
std::optional<std::filesystem::path> find_language_module(const std::filesystem::path& folder,
                                                          std::string_view program,
                                                          std::string_view abbreviation);

// Loads the module of `language` from the program folder and installs it on the application.
// The translator belongs to `owner` and leaves the application with it. nullptr (nothing
// changes, the built-in English texts stay) when there is no module or it does not load.
QTranslator* install_interface_language(int language, const std::filesystem::path& folder, QObject* owner);

} // namespace orv::ui
