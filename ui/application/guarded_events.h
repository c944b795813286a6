// SPDX-License-Identifier: MIT
// An exception that escapes an event handler must not end the program silently: the toolkit's
// standard answer is a message box with the exception's text under the program's title.
#pragma once

#include <QApplication>

#include <functional>

namespace orv::ui {

// Runs one event delivery; an exception is shown and the event counts as not handled.
bool deliver_guarded(const std::function<bool()>& deliver);

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace orv::ui
