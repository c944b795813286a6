// SPDX-License-Identifier: MIT
// The main window's side of the language option: the "S&etup" menu's "&Language" item.
#include "ui/main_window/main_form.h"

#include "ui/help/language_option_form.h"

#include <QAction>

namespace orv::ui {

void TMainForm::attach_language_form(THelp_lanuage_form* form) {
    language_form_ = form;
    if (auto* item = findChild<QAction*>(QStringLiteral("HelpLanguage1"))) {
        item->setEnabled(form != nullptr);
        connect(item, &QAction::triggered, this, &TMainForm::HelpLanguage1Click);
    }
}

void TMainForm::HelpLanguage1Click() {
    if (language_form_) language_form_->exec();
}

} // namespace orv::ui
