// SPDX-License-Identifier: MIT
#include "ui/application/guarded_events.h"

#include "ui/application/application.h"
#include "ui/shared/message_forms.h"

#include <exception>

namespace orv::ui {

// A std::exception shows its what() text and any other exception shows a fixed text; either way
// the delivery reports false.
bool deliver_guarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        show_message_box(e.what(), kApplicationTitle);
    } catch (...) {
        show_message_box("Unknown exception.", kApplicationTitle);
    }
    return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Every event the application dispatches passes through this guard.
    return deliver_guarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace orv::ui
