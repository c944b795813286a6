// SPDX-License-Identifier: MIT
// Texts the engine hands to the windows as plain strings (message boxes, the general error
// window, the search dialog, the run buttons). They are translated where the windows show
// them, in one fixed context; core_texts.cpp lists them for lupdate. show_message_box
// translates in the same context, so the windows' own message texts are marked with it too.
#pragma once

#include <QString>

#include <string_view>

namespace orv::ui {

inline constexpr const char* kCoreTextContext = "CoreTexts";

// The text in the interface language; the text itself when there is no translation.
QString core_text(std::string_view text);

} // namespace orv::ui
