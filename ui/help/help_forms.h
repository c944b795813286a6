// SPDX-License-Identifier: MIT
// The help subsystem's windows, created in their places of the application's window order.
#pragma once

class QWidget;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

// The window of `class_name` when the help subsystem owns it, else nullptr.
QWidget* create_help_form(const char* class_name, orv::ScopeContext& ctx);

} // namespace orv::ui
