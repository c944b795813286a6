// SPDX-License-Identifier: MIT
#include "ui/analysis/fft_setup_panel.h"

#include "core/scope/user_prefs.h"
#include "ui/analysis/analysis_swatch.h"
#include "ui/shared/dialog_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::ui {

// Buttons get ids 0, 1, 2 in the order given. The group belongs to the box, and the box is added
// to `into`.
QButtonGroup* radio_group(QWidget* parent, QLayout* into, const char* name, const QString& title,
                          std::initializer_list<QString> items) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(name));
    int id = 0;
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, box);
        v->addWidget(b);
        group->addButton(b, id++);
    }
    into->addWidget(box);
    return group;
}

namespace {

// An id without a button checks the first one. For example, a stored channel display of 5 selects
// "A&B".
void select(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id)) b->setChecked(true);
    else if (QAbstractButton* first = g->button(0)) first->setChecked(true);
}

// With no button checked, 0 is returned, so a stored value is always a valid id.
int selected(const QButtonGroup* g) { return g->checkedId() < 0 ? 0 : g->checkedId(); }

} // namespace

TFFT_setup_panel::TFFT_setup_panel(orv::UserPrefs& prefs, const orv::UserPrefs& defaults, QWidget* parent)
    : QDialog(parent), prefs_(prefs), defaults_(defaults) {
    setObjectName(QStringLiteral("TFFT_setup_panel"));
    setWindowTitle(tr("FFT Window Setting"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* col = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // Ids 0, 1 and 2 match TFFT_Form::display(), where 1 means A only and 2 means B only.
    RadioGroup2 = radio_group(this, groups, "RadioGroup2", tr("Channel Display"),
                              {QStringLiteral("A&&B"), QStringLiteral(" A"), QStringLiteral(" B")});
    // The display's "Line" is a way of drawing the spectrum, not a line style.
    RadioGroup5 = radio_group(this, groups, "RadioGroup5", tr("FFT Display Mode"),
                              {tr("Line", "spectrum drawn as a line"), tr("Area", "spectrum drawn as an area")});
    RadioGroup4 = radio_group(this, groups, "RadioGroup4", tr("FFT Scheme"), {tr("Absolute"), tr("Percent")});
    col->addLayout(groups);
    auto* modes = new QHBoxLayout;
    RadioGroup1 = radio_group(this, modes, "RadioGroup1", tr("Grid Draw Mode"), {tr("Line"), tr("Dash")});
    RadioGroup3 = radio_group(this, modes, "RadioGroup3", tr("Cursor Draw Mode"), {tr("Line"), tr("Dash")});
    col->addLayout(modes);
    auto* checks = new QHBoxLayout;
    CheckBox3 = new QCheckBox(tr("Cursor On/Off"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(tr("Grid On/Off"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    checks->addWidget(CheckBox3);
    checks->addWidget(CheckBox4);
    col->addLayout(checks);
    auto* colours = new QGridLayout;
    // Each entry pairs a member slot with its object name and untranslated label. QT_TR_NOOP only
    // marks the text, and tr() below translates it.
    const std::pair<ColourSwatch**, std::pair<const char*, const char*>> swatches[] = {
        {&Label2, {"Label2", QT_TR_NOOP("Background Color")}}, {&Label5, {"Label5", QT_TR_NOOP("Ch-A Color")}},
        {&Label10, {"Label10", QT_TR_NOOP("Ch-B Color")}},     {&Label3, {"Label3", QT_TR_NOOP("Cursor Color")}},
        {&Label7, {"Label7", QT_TR_NOOP("Grid Color")}},
    };
    int row = 0;
    for (const auto& [slot, names] : swatches) {
        *slot = new ColourSwatch(names.first, this);
        colours->addWidget(new QLabel(tr(names.second), this), row, 0);
        colours->addWidget(*slot, row, 1);
        ++row;
    }
    col->addLayout(colours);
    // The three callbacks run OKClick, hide and DefaultClick; only OKClick changes the
    // preferences.
    dialog_buttons(this, col, {}, [this] { OKClick(); }, [this] { hide(); }, [this] { DefaultClick(); });
    load(prefs_);
}

void TFFT_setup_panel::load(const orv::UserPrefs& p) {
    select(RadioGroup2, p.fftview_channel_display);
    select(RadioGroup5, p.fftview_display_mode);
    select(RadioGroup4, p.fftview_scheme);
    // Any nonzero stored draw mode selects the second button ("Dash").
    select(RadioGroup1, p.fftview_grid_draw_mode != 0 ? 1 : 0);
    select(RadioGroup3, p.fftview_cursor_draw_mode != 0 ? 1 : 0);
    CheckBox3->setChecked(p.fftview_cursor_on != 0);
    CheckBox4->setChecked(p.fftview_grid_on != 0);
    Label2->set_colour(static_cast<uint32_t>(p.fftview_background_colour));
    Label5->set_colour(static_cast<uint32_t>(p.fftview_a_colour));
    Label10->set_colour(static_cast<uint32_t>(p.fftview_b_colour));
    Label3->set_colour(static_cast<uint32_t>(p.fftview_cursor_colour));
    Label7->set_colour(static_cast<uint32_t>(p.fftview_grid_colour));
}

void TFFT_setup_panel::store(orv::UserPrefs& p) const {
    p.fftview_channel_display = static_cast<int16_t>(selected(RadioGroup2));
    p.fftview_display_mode = static_cast<int16_t>(selected(RadioGroup5));
    p.fftview_scheme = static_cast<int16_t>(selected(RadioGroup4));
    p.fftview_grid_draw_mode = static_cast<int16_t>(selected(RadioGroup1));
    p.fftview_cursor_draw_mode = static_cast<int16_t>(selected(RadioGroup3));
    p.fftview_cursor_on = CheckBox3->isChecked() ? 1 : 0;
    p.fftview_grid_on = CheckBox4->isChecked() ? 1 : 0;
    // The casts between uint32_t and int32_t keep the colour bits unchanged.
    p.fftview_background_colour = static_cast<int32_t>(Label2->colour());
    p.fftview_a_colour = static_cast<int32_t>(Label5->colour());
    p.fftview_b_colour = static_cast<int32_t>(Label10->colour());
    p.fftview_cursor_colour = static_cast<int32_t>(Label3->colour());
    p.fftview_grid_colour = static_cast<int32_t>(Label7->colour());
}

void TFFT_setup_panel::OKClick() {
    store(prefs_);
    // on_stored runs after the preferences are written, so listeners see the new values.
    if (on_stored) on_stored();
    hide();
}

// The defaults fill only the controls; the preferences change only when OK is pressed.
void TFFT_setup_panel::DefaultClick() { load(defaults_); }

void TFFT_setup_panel::showEvent(QShowEvent* event) {
    // The controls are reloaded on every show, so edits discarded by closing without OK do not
    // reappear.
    load(prefs_);
    QDialog::showEvent(event);
}

} // namespace orv::ui
