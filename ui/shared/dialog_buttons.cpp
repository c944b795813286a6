// SPDX-License-Identifier: MIT
#include "ui/shared/dialog_buttons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

namespace orv::ui {

// Creates the three buttons in the order OK, Cancel, Default, places them in one horizontal row,
// and appends that row to `into`. The returned struct lists the buttons in the same order. Each
// button is parented to `dialog`.
DialogButtons dialog_buttons(QDialog* dialog, QBoxLayout* into, const DialogButtonNames& names,
                             std::function<void()> ok, std::function<void()> cancel,
                             std::function<void()> defaults) {
    auto* row = new QHBoxLayout;
    // The caption is translated in the "orv::ui::DialogButtons" context when the button is
    // created, while the object name is copied from `names` untranslated. `dialog` is the
    // connection's context object, so a handler can only run while the dialog exists.
    auto make = [&](const char* caption, const char* name, std::function<void()> handler) {
        auto* b = new QPushButton(QCoreApplication::translate("orv::ui::DialogButtons", caption), dialog);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, dialog, std::move(handler));
        row->addWidget(b);
        return b;
    };
    // QT_TRANSLATE_NOOP only marks the captions for lupdate; the actual translation happens inside
    // `make`.
    DialogButtons made{make(QT_TRANSLATE_NOOP("orv::ui::DialogButtons", "OK"), names.ok, std::move(ok)),
                       make(QT_TRANSLATE_NOOP("orv::ui::DialogButtons", "Cancel"), names.cancel, std::move(cancel)),
                       make(QT_TRANSLATE_NOOP("orv::ui::DialogButtons", "Default"), names.defaults, std::move(defaults))};
    into->addLayout(row);
    return made;
}

} // namespace orv::ui
