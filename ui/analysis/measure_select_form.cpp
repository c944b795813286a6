// SPDX-License-Identifier: MIT
#include "ui/analysis/measure_select_form.h"

#include "ui/analysis/analysis_swatch.h"
#include "ui/shared/dialog_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {
namespace {

// The twelve item names, in the order their radio buttons get ids 0 to 11. That id is what
// selection_index returns and what on_ok stores as the read-out's item, so reordering the list
// changes the meaning of stored preferences. QT_TRANSLATE_NOOP only marks the names; tr()
// translates them when the buttons are built.
constexpr const char* kItems[] = {
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Vavg"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Vrms"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Vmax"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Vmin"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Vp-p"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-A Freq"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Vavg"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Vrms"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Vmax"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Vmin"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Vp-p"),
    QT_TRANSLATE_NOOP("orv::ui::Tmeasureselectform", "Ch-B Freq"),
};

} // namespace

Tmeasureselectform::Tmeasureselectform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tmeasureselectform"));
    setWindowTitle(tr("Measurement"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(tr("Measurement View"), this);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* grid = new QGridLayout(box);
    RadioGroup1 = new QButtonGroup(box);
    // Each button's id is its index into kItems. i % 6 gives the row and i / 6 the column, so
    // channel A fills column 0 and channel B column 1. For example, item 7 (Ch-B Vrms) lands at
    // row 1, column 1.
    for (int i = 0; i < 12; ++i) {
        auto* b = new QRadioButton(tr(kItems[i]), box);
        grid->addWidget(b, i % 6, i / 6);
        RadioGroup1->addButton(b, i);
    }
    top->addWidget(box);
    auto* count = new QVBoxLayout;
    TrackBar1 = new QSlider(Qt::Vertical, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The slider value is the number of read-outs shown, from 0 (none) to all 12. Label1 shows the
    // number under the slider.
    TrackBar1->setRange(0, 12);
    TrackBar1->setTickPosition(QSlider::TicksRight);
    Label1 = new QLabel(QStringLiteral("12"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    count->addWidget(TrackBar1, 1, Qt::AlignHCenter);
    count->addWidget(Label1, 0, Qt::AlignHCenter);
    top->addLayout(count);
    col->addLayout(top);
    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(tr("Color"), this));
    Label7 = new ColourSwatch("Label7", this);
    colour->addWidget(Label7);
    colour->addStretch(1);
    col->addLayout(colour);
    // The three buttons are OK, Cancel and Default, in that order, each with its handler.
    dialog_buttons(this, col, {"BitBtn1", "BitBtn2", "Button1"}, [this] { BitBtn1Click(); },
                   [this] { BitBtn2Click(); }, [this] { Button1Click(); });
    connect(TrackBar1, &QSlider::valueChanged, this, &Tmeasureselectform::TrackBar1Change);
    adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

// Clamping lets out-of-range preferences still fill the controls: a count of 15 sets the slider to
// 12, and index -3 checks button 0. Label1 is set directly because setValue to the value already
// held emits no valueChanged, so TrackBar1Change would not run.
void Tmeasureselectform::load(int selection_index, uint32_t colour_value, int shown) {
    TrackBar1->setValue(std::clamp(shown, 0, 12));
    Label1->setText(QString::number(TrackBar1->value()));
    if (QAbstractButton* b = RadioGroup1->button(std::clamp(selection_index, 0, 11))) b->setChecked(true);
    Label7->set_colour(colour_value);
}

// checkedId is -1 while no button is checked, as before the first load; max turns that into item
// 0.
int Tmeasureselectform::selection_index() const { return std::max(0, RadioGroup1->checkedId()); }
uint32_t Tmeasureselectform::colour() const { return Label7->colour(); }
int Tmeasureselectform::count() const { return TrackBar1->value(); }

// on_ok reads selection_index, colour and count from the controls. Cancel hides the dialog without
// any callback, so nothing is stored.
void Tmeasureselectform::BitBtn1Click() {
    if (on_ok) on_ok();
    hide();
}

void Tmeasureselectform::BitBtn2Click() { hide(); }

// Default only refills the controls through on_default and leaves the dialog open; nothing is
// stored until OK.
void Tmeasureselectform::Button1Click() {
    if (on_default) on_default();
}

// Keeps the number under the slider in step while it is dragged.
void Tmeasureselectform::TrackBar1Change(int position) { Label1->setText(QString::number(position)); }

} // namespace orv::ui
