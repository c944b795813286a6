// SPDX-License-Identifier: MIT
// The main window's menus, tool bar and panels. Items whose commands arrive with later
// subsystems are present and disabled until then.
#include "ui/main_window/main_form.h"

#include "core/scope/tables.h"
#include "render/colour.h"
#include "ui/shared/core_texts.h"
#include "ui/shared/knob_widget.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace orv::ui {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, bool enabled = false) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(40); // the panel's columns share its width; a caption never sets it
    b->setEnabled(enabled);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption = QString()) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void swatch(QLabel* l, uint32_t colour) {
    const QColor c = orv::render::to_qcolor(colour);
    l->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
    l->setMinimumSize(24, 14);
}

// A knob component: the program draws the knob itself into its bitmap.
KnobWidget* knob(QWidget* parent, const char* name, orv::render::KnobKind kind, int size, int shown = 0) {
    auto* k = new KnobWidget(kind, size, shown > 0 ? shown : size, parent);
    k->setObjectName(QString::fromLatin1(name));
    return k;
}

// A zero button with the up-down pair of its position or level list.
QHBoxLayout* zero_and_spin(QWidget* parent, const char* zero, const char* updown) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(button(parent, zero, QStringLiteral("0")), 1);
    for (const char* dir : {"_up", "_down"}) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(updown) + QString::fromLatin1(dir));
        b->setArrowType(dir[1] == 'u' ? Qt::UpArrow : Qt::DownArrow);
        b->setEnabled(false);
        row->addWidget(b);
    }
    return row;
}

QComboBox* list(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    c->setEnabled(false);
    return c;
}

// On a window too short for the whole panel the knobs are drawn smaller, down to 60 %, so the
// run keys stay in view without scrolling; the controls keep their order and the knobs their
// angle rule (a knob maps its pointer back to its bitmap). The keys below the run keys may scroll.
class KnobFit : public QObject {
public:
    KnobFit(QScrollArea* scroll, QVBoxLayout* column, int run_item) : QObject(scroll), scroll_(scroll), column_(column), run_item_(run_item) {
        for (KnobWidget* k : scroll->widget()->findChildren<KnobWidget*>()) knobs_.push_back(k);
        scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit(scroll_->viewport()->height());
        return false;
    }

private:
    void fit(int room) {
        for (const double scale : {1.0, 0.9, 0.8, 0.7, 0.6}) {
            for (KnobWidget* k : knobs_) {
                const int side = static_cast<int>(std::lround(k->bitmap().width() * scale));
                if (k->width() != side) k->setFixedSize(side, side);
            }
            if (run_keys_bottom() <= room) return;
        }
    }

    // Where the run keys end when every row above them has its preferred height.
    int run_keys_bottom() const {
        int y = column_->contentsMargins().top();
        for (int i = 0; i <= run_item_; ++i) {
            QLayoutItem* item = column_->itemAt(i);
            if (QLayout* l = item->layout()) l->invalidate();
            y += item->sizeHint().height() + (i > 0 ? column_->spacing() : 0);
        }
        return y;
    }

    QScrollArea* scroll_;
    QVBoxLayout* column_;
    int run_item_;
    std::vector<KnobWidget*> knobs_;
};

} // namespace

void TMainForm::build_tool_bar() {
    ToolBar1 = addToolBar(tr("Tool Bar"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    auto tool = [this](const char* name, const QString& caption) {
        // Tool captions carry no accelerators: a literal "&" is doubled for the toolkit.
        QAction* a = ToolBar1->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        return a;
    };
    tool("ToolButton1", tr("Main View"));
    tool("ToolButton2", tr("Control"));
    tool("ToolButton4", tr("Measurement"));
    ToolBar1->addSeparator();
    tool("ToolButton3", tr("Cursor On/Off"));
    tool("ToolButton19", tr("Grid On/Off"));
    ToolBar1->addSeparator();
    tool("ToolButton15", tr("View To Left"));
    tool("ToolButton16", tr("View To Center"));
    tool("ToolButton17", tr("View To Right"));
    ToolBar1->addSeparator();
    tool("ToolButton21", tr("Trigger At 20%"));
    tool("ToolButton23", tr("Trigger At 50%"));
    tool("ToolButton20", tr("Trigger At 80%"));
    tool("ToolButton22", tr("Trig & View At Center"));
    ToolBar1->addSeparator();
    // The analysis, file and recorder buttons take their commands with their subsystems.
    tool("ToolButtonFFT", tr("FFT"));
    tool("ToolButtonXY", tr("X-Y Plot"));
    tool("ToolButtonCMap", tr("C Map"));
    tool("ToolButtonSMap", tr("S Map"));
    ToolBar1->addSeparator();
    tool("ToolButtonOpen", tr("Open"));
    tool("ToolButtonSave", tr("Save"));
    tool("ToolButtonRecorder", tr("Recorder "));
    tool("ToolButtonRecAsTxt", tr("Rec As Txt"));
    tool("ToolButtonModeSave", tr("Mode Save"));
    tool("ToolButtonModeRestore", tr("Mode Restore"));
    ToolButton32 = tool("ToolButton32", tr("To Logic Scope"));
    tool("ToolButtonDecode", tr("Decode"));
    ToolBar1->addSeparator();
    tool("ToolButtonMenuSwitch", tr("Menu Switch"));
    tool("ToolButton10", tr("Close Tool Bar"));
}

QWidget* TMainForm::build_control_panel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("controlpanel"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(4, 4, 4, 4);

    // The time-base knob at its full 180 x 180 between the two position knobs, the volts/div
    // knobs on either side of the trigger level below: three columns of 136 fill the panel's
    // 410 pixels without squeezing a knob.
    using orv::render::KnobKind;
    auto* top = new QGridLayout;
    top->setSpacing(2);
    top->addWidget(knob(panel, "v1pos", KnobKind::Position, 80), 0, 0, Qt::AlignCenter);
    top->addWidget(knob(panel, "timediv", KnobKind::TimeBase, 180), 0, 1, 3, 1, Qt::AlignCenter);
    top->addWidget(knob(panel, "v2pos", KnobKind::Position, 80), 0, 2, Qt::AlignCenter);
    top->addWidget(list(panel, "a_pos_cb"), 1, 0);
    top->addWidget(list(panel, "b_pos_cb"), 1, 2);
    top->addLayout(zero_and_spin(panel, "SpeedButton1", "UpDown2"), 2, 0);
    top->addLayout(zero_and_spin(panel, "SpeedButton2", "UpDown3"), 2, 2);
    col->addLayout(top);
    auto* volts = new QGridLayout;
    volts->setSpacing(2);
    volts->addWidget(knob(panel, "v1div", KnobKind::VoltDiv, 136), 0, 0, Qt::AlignCenter);
    volts->addWidget(knob(panel, "trigglelevel", KnobKind::Level, 80), 0, 1, Qt::AlignCenter);
    volts->addWidget(knob(panel, "v2div", KnobKind::VoltDiv, 136), 0, 2, Qt::AlignCenter);
    volts->addWidget(list(panel, "a_div_cb"), 1, 0);
    volts->addWidget(list(panel, "trig_pos_cb"), 1, 1);
    volts->addWidget(list(panel, "b_div_cb"), 1, 2);
    volts->addLayout(zero_and_spin(panel, "SpeedButton3", "UpDown4"), 2, 1);
    col->addLayout(volts);

    auto* couple = new QGridLayout;
    const char* names[2][3] = {{"acoupledc", "acouplegnd", "acoupleac"}, {"bcoupledc", "bcouplegnd", "bcoupleac"}};
    const char* captions[3] = {QT_TR_NOOP("DC"), QT_TR_NOOP("GND"), QT_TR_NOOP("AC")};
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3; ++i) couple->addWidget(button(panel, names[ch][i], tr(captions[i])), ch, i);
    col->addLayout(couple);

    // Controls without a caption of their own say what they set.
    const std::pair<const char*, const char*> tips[] = {
        {"v1pos", QT_TR_NOOP("Channel A position")},          {"v2pos", QT_TR_NOOP("Channel B position")},
        {"trigglelevel", QT_TR_NOOP("Trigger level")},        {"SpeedButton1", QT_TR_NOOP("Channel A position to 0")},
        {"SpeedButton2", QT_TR_NOOP("Channel B position to 0")}, {"SpeedButton3", QT_TR_NOOP("Trigger level to 0")},
        {"acoupledc", QT_TR_NOOP("Channel A coupling: DC")},  {"acouplegnd", QT_TR_NOOP("Channel A coupling: GND")},
        {"acoupleac", QT_TR_NOOP("Channel A coupling: AC")},  {"bcoupledc", QT_TR_NOOP("Channel B coupling: DC")},
        {"bcouplegnd", QT_TR_NOOP("Channel B coupling: GND")}, {"bcoupleac", QT_TR_NOOP("Channel B coupling: AC")},
    };
    for (const auto& [name, tip] : tips)
        if (auto* w = panel->findChild<QWidget*>(QString::fromLatin1(name))) w->setToolTip(tr(tip));

    auto* trig = new QHBoxLayout;
    trig->addWidget(button(panel, "atrigbt", QStringLiteral("A")));
    trig->addWidget(button(panel, "btrigbt", QStringLiteral("B")));
    trig->addWidget(button(panel, "trigedgetop", tr("up")));
    trig->addWidget(button(panel, "trigedgelevel", QStringLiteral("-")));
    trig->addWidget(button(panel, "trigedgebot", tr("down")));
    col->addLayout(trig);

    // Check boxes and colour swatches: the trace renderer reads them on every frame.
    auto* show = new QGridLayout;
    CheckBox1 = new QCheckBox(panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(panel);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(panel);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->setChecked(true);
    Label7 = label(panel, "Label7");
    Label8 = label(panel, "Label8");
    Label5 = label(panel, "Label5");
    show->addWidget(CheckBox1, 0, 0);
    show->addWidget(label(panel, "Label1", tr("CH-A")), 0, 1);
    show->addWidget(Label7, 0, 2);
    show->addWidget(CheckBox2, 1, 0);
    show->addWidget(label(panel, "Label2", tr("CH-B")), 1, 1);
    show->addWidget(Label8, 1, 2);
    show->addWidget(CheckBox3, 2, 0);
    show->addWidget(label(panel, "Label3", tr("Trig")), 2, 1);
    show->addWidget(Label5, 2, 2);
    show->addWidget(button(panel, "AB1", QStringLiteral("A+/-B")), 0, 3);
    labela_b = label(panel, "labela_b");
    show->addWidget(labela_b, 0, 4);
    col->addLayout(show);

    // The run buttons: index = run mode; the highlighted one has a red caption.
    auto* run = new QGridLayout;
    for (int i = 0; i < orv::kRunButtons; ++i) {
        const std::string_view cap = orv::run_button_caption(i);
        const std::string name = "sp_control" + std::to_string(i);
        sp_control[static_cast<std::size_t>(i)] = button(panel, name.c_str(), core_text(cap));
        run->addWidget(sp_control[static_cast<std::size_t>(i)], i / 4, i % 4);
    }
    sp_control[4]->setVisible(false); // "FREE RUN"
    sp_control[5]->setVisible(false); // "RECORDE"
    // AUTOSET in the two cells the hidden keys leave, so no other control moves; its caption,
    // which counts the progress while it runs, never sets its width.
    QPushButton* autoset = button(panel, "autoset_key", tr("A&UTOSET"));
    autoset->setSizePolicy(QSizePolicy::Ignored, autoset->sizePolicy().verticalPolicy());
    run->addWidget(autoset, 1, 0, 1, 2);
    col->addLayout(run);
    panel->setProperty("run_keys_item", col->count() - 1);

    auto* shortcuts = new QGridLayout;
    const char* ex[][2] = {{"ex_sp0", QT_TR_NOOP("FFT")},      {"ex_sp1", QT_TR_NOOP("C Map")},
                           {"ex_sp2", QT_TR_NOOP("X-Y Plot")}, {"ex_sp5", QT_TR_NOOP("S Map")},
                           {"ex_sp6", QT_TR_NOOP("FFT Option")}, {"ex_sp7", QT_TR_NOOP("X-Y Option")},
                           {"ex_sp3", QT_TR_NOOP("Recorder")}, {"ex_sp4", QT_TR_NOOP("Logic")},
                           {"ex_sp8", QT_TR_NOOP("Main Option")}};
    int n = 0;
    for (auto& e : ex) {
        QPushButton* b = button(panel, e[0], tr(e[1]));
        if (n == 7) ex_sp4 = b;
        shortcuts->addWidget(b, n / 3, n % 3);
        ++n;
    }
    sb_4 = button(panel, "sb_4", tr("Save"));
    shortcuts->addWidget(sb_4, 3, 0);
    col->addLayout(shortcuts);
    col->addStretch(1);
    return panel;
}

void TMainForm::build_measure_panel() {
    measurepanel = new QWidget;
    measurepanel->setObjectName(QStringLiteral("measurepanel"));
    measurepanel->setAutoFillBackground(true);
    QPalette pal = measurepanel->palette();
    pal.setColor(QPalette::Window, Qt::black);
    measurepanel->setPalette(pal);
    // Placed, not laid out: the read-outs keep their size and the panel may be narrower than
    // the twelve of them (the rest is clipped), so the window never outgrows the screen.
    measurepanel->setMinimumSize(0, 0);
    for (int i = 0; i < 12; ++i) {
        const std::string name = "mrl_" + std::to_string(i);
        QLabel* l = label(measurepanel, name.c_str(), QStringLiteral("      "));
        l->setFixedSize(210, 32);
        l->setStyleSheet(QStringLiteral("color: #00ff00;"));
        l->setProperty("item_index", i);
        mrl[static_cast<std::size_t>(i)] = l;
        l->move(4 + (i % 6) * 214, 4 + (i / 6) * 36);
    }
}

void TMainForm::build_panels() {
    viewpanel = new QWidget;
    viewpanel->setObjectName(QStringLiteral("viewpanel"));
    auto* v = new QVBoxLayout(viewpanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    TimeSerieimage = new TraceImage(viewpanel);
    TimeSerieimage->setObjectName(QStringLiteral("TimeSerieimage"));
    TimeSerieimage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    timebar = new QScrollBar(Qt::Horizontal, viewpanel);
    timebar->setObjectName(QStringLiteral("timebar"));
    timebar->setPageStep(0);
    timebar->setEnabled(false);
    v->addWidget(TimeSerieimage, 1);
    v->addWidget(timebar);

    build_measure_panel();
    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(viewpanel);
    Splitter2->addWidget(measurepanel);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    controlpanel = build_control_panel();
    // On a window smaller than the panel's layout the panel scrolls: its controls keep their
    // size and never overlap.
    auto* panel_scroll = new QScrollArea;
    panel_scroll->setObjectName(QStringLiteral("controlpanel_scroll"));
    panel_scroll->setWidget(controlpanel);
    panel_scroll->setWidgetResizable(true);
    panel_scroll->setFrameShape(QFrame::NoFrame);
    // It may still be folded down to a sliver by the layout commands.
    panel_scroll->setMinimumSize(1, 1);
    new KnobFit(panel_scroll, static_cast<QVBoxLayout*>(controlpanel->layout()),
                controlpanel->property("run_keys_item").toInt());
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(Splitter2);
    Splitter1->addWidget(panel_scroll);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setHandleWidth(4);
    setCentralWidget(Splitter1);
    swatch(Label7, label7_colour_);
    swatch(Label8, label8_colour_);
    wire_front_panel();
    wire_autoset();
    wire_display_modes();
    wire_navigation();
    wire_settings_layout();
}

void TMainForm::highlight_run_button(int index) {
    highlighted_run_ = orv::run_button_index(index);
    for (int i = 0; i < orv::kRunButtons; ++i) {
        // An explicit colour, so the highlight also shows on a disabled button; the others keep
        // the palette's, so a button not yet in service looks disabled.
        sp_control[static_cast<std::size_t>(i)]->setStyleSheet(i == highlighted_run_ ? QStringLiteral("color: #ff0000;")
                                                                                      : QString());
    }
}

} // namespace orv::ui
