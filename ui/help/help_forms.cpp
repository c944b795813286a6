// SPDX-License-Identifier: MIT
#include "ui/help/help_forms.h"

#include "ui/help/about_form.h"

#include <cstring>

namespace orv::ui {

QWidget* create_help_form(const char* class_name, orv::ScopeContext&) {
    // Only "TAbout_Form" yields a window, created without a parent; every other name gives
    // nullptr.
    if (std::strcmp(class_name, "TAbout_Form") == 0) return new TAbout_Form;
    return nullptr;
}

} // namespace orv::ui
