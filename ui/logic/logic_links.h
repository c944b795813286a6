// SPDX-License-Identifier: MIT
// The main window's side of the logic analyser: the logic panel with the sample-rate knob and
// the run keys, the two information labels, the logic tool buttons, the two logic dialogs, and
// what the panel switch hid so that leaving shows exactly that again.
#pragma once

#include <QObject>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;

namespace orv {
struct ScopeContext;
}

namespace orv::ui {

class KnobWidget;
class TLogic_setup_form;
class Tlogic_prefer_form;

// The logic windows in their places among the application's windows; nullptr for other names.
QWidget* create_logic_form(const char* class_name, orv::ScopeContext& ctx);

// `logic_panel`: lays out its summary label on every resize.
class LogicPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void()> on_resize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class LogicLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    LogicPanel* logic_panel = nullptr;
    KnobWidget* logic_time_div = nullptr;
    // Indexed by run mode: 0 "&HOLD", 1 "&AUTO", 2 "&NORMAL", 3 "&SINGLE".
    std::array<QPushButton*, 4> run_keys{};
    QLabel* Demo_show = nullptr;
    QLabel* lb_cur_info = nullptr;
    QLabel* lb_logic_info = nullptr;
    QAction* ToolButton26 = nullptr; // "Zoom In"
    QAction* ToolButton27 = nullptr; // "Zoom Out"
    QAction* ToolButton28 = nullptr; // "Logic Setup On/Off"
    QAction* ToolButton30 = nullptr; // "Data Switch"
    QAction* ToolButton31 = nullptr; // "To Standard Scope"
    QAction* separator = nullptr;
    QAction* SaveAsVcd1 = nullptr;
    TLogic_setup_form* setup = nullptr;
    Tlogic_prefer_form* prefer = nullptr;

    uint8_t data_switch = 0; // 0 none, 1 hexadecimal, 2 binary
    bool knob_drag = false;
    bool logic_panels = false; // the panel switch stands at logic
    // What entering the mode hid (and was shown before), shown again on leaving.
    std::vector<QAction*> hidden_actions;
    std::vector<QWidget*> hidden_widgets;
    QWidget* scope_panel = nullptr; // the analogue control panel's place in the splitter
};

} // namespace orv::ui
