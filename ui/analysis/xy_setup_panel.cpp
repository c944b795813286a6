// SPDX-License-Identifier: MIT
#include "ui/analysis/xy_setup_panel.h"

#include "core/scope/user_prefs.h"
#include "ui/analysis/analysis_swatch.h"
#include "ui/shared/dialog_buttons.h"
#include "ui/analysis/fft_setup_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv::ui {

// prefs_ and defaults_ are references held for the dialog's whole life, so both objects must
// outlive it; only OKClick writes, and it writes only into prefs.
Txy_setup_panel::Txy_setup_panel(orv::UserPrefs& prefs, const orv::UserPrefs& defaults, QWidget* parent)
    : QDialog(parent), prefs_(prefs), defaults_(defaults) {
    setObjectName(QStringLiteral("Txy_setup_panel"));
    setWindowTitle(tr("X-Y Window Setting"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* col = new QVBoxLayout(this);
    RadioGroup2 = radio_group(this, col, "RadioGroup2", tr("X-Y Plot"), {tr("A VS B"), tr("B VS A")});
    auto* colours = new QGridLayout;
    Label2 = new ColourSwatch("Label2", this);
    Label10 = new ColourSwatch("Label10", this);
    colours->addWidget(new QLabel(tr("Background Color"), this), 0, 0);
    colours->addWidget(Label2, 0, 1);
    colours->addWidget(new QLabel(tr("Line Color"), this), 1, 0);
    colours->addWidget(Label10, 1, 1);
    col->addLayout(colours);
    // The three callbacks commit and hide, hide without writing, and reload the controls from the
    // defaults; that reload reaches the prefs only if OK follows.
    dialog_buttons(this, col, {}, [this] { OKClick(); }, [this] { hide(); }, [this] { DefaultClick(); });
    load(prefs_);
}

void Txy_setup_panel::load(const orv::UserPrefs& p) {
    // Any nonzero xy_mode selects the button with id 1 ("B VS A"); zero selects id 0.
    RadioGroup2->button(p.xy_mode != 0 ? 1 : 0)->setChecked(true);
    Label2->set_colour(static_cast<uint32_t>(p.xy_background_colour));
    Label10->set_colour(static_cast<uint32_t>(p.xy_line_colour));
}

void Txy_setup_panel::OKClick() {
    // checkedId is -1 when no button is checked, so that case stores 0, the same as the first
    // button.
    prefs_.xy_mode = RadioGroup2->checkedId() > 0 ? 1 : 0;
    // The colours round-trip between uint32_t and int32_t with their bits unchanged.
    prefs_.xy_background_colour = static_cast<int32_t>(Label2->colour());
    prefs_.xy_line_colour = static_cast<int32_t>(Label10->colour());
    hide();
}

void Txy_setup_panel::DefaultClick() { load(defaults_); }

void Txy_setup_panel::showEvent(QShowEvent* event) {
    // Reloading on every show drops edits that were never confirmed with OK, including a Default
    // that was followed by Cancel.
    load(prefs_);
    QDialog::showEvent(event);
}

} // namespace orv::ui
