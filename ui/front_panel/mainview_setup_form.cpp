// SPDX-License-Identifier: MIT
#include "ui/front_panel/mainview_setup_form.h"
#include "ui/shared/dialog_buttons.h"

#include "core/scope/frame_average.h"
#include "core/scope/scope_context.h"
#include "render/colour.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// Makes a titled group of three radio buttons with ids 0, 1 and 2, in row 0 at the given grid
// column. The ids are the stored draw-mode values that select and checkedId use. The button group
// is parented to the box.
QButtonGroup* radio_group(QWidget* parent, QGridLayout* grid, int column, const char* name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* col = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(name) + QStringLiteral("_items"));
    // QT_TRANSLATE_NOOP only marks the texts for translation; tr() translates them below in the
    // same context.
    const char* items[] = {QT_TRANSLATE_NOOP("orv::ui::TMainview_Setup_Panel", "Line"),
                           QT_TRANSLATE_NOOP("orv::ui::TMainview_Setup_Panel", "Dash"),
                           QT_TRANSLATE_NOOP("orv::ui::TMainview_Setup_Panel", "Dot")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(TMainview_Setup_Panel::tr(items[i]), box);
        group->addButton(r, i);
        col->addWidget(r);
    }
    grid->addWidget(box, 0, column);
    return group;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// An id with no button, such as a stored value outside 0–2, leaves the current check as it is.
void select(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

} // namespace

// Builds a fixed-size dialog that stays on top of other windows. The constructor ends with load,
// so every widget shows the preferences before the first show.
TMainview_Setup_Panel::TMainview_Setup_Panel(orv::ScopeContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TMainview_Setup_Panel"));
    setWindowTitle(tr("Main Window Setting"));
    auto* col = new QVBoxLayout(this);

    auto* radios = new QGridLayout;
    RadioGroup1 = radio_group(this, radios, 0, "RadioGroup1", tr("Channel Draw Mode"));
    RadioGroup3 = radio_group(this, radios, 1, "RadioGroup3", tr("Cursor Draw Mode"));
    RadioGroup2 = radio_group(this, radios, 2, "RadioGroup2", tr("Grid Draw Mode"));
    col->addLayout(radios);

    // Channel inversion is not offered; the fields stay cleared.
    invert_group_ = new QGroupBox(tr("Invert Mode"), this);
    invert_group_->setObjectName(QStringLiteral("GroupBox1"));
    auto* inv = new QHBoxLayout(invert_group_);
    CheckBox1 = check(invert_group_, "CheckBox1", tr("Chanel A Invert"));
    CheckBox2 = check(invert_group_, "CheckBox2", tr("Chanel B Invert"));
    inv->addWidget(CheckBox1);
    inv->addWidget(CheckBox2);
    // The inversion boxes are hidden and disabled, so the user cannot change them. load still sets
    // them from the preferences, and OK writes them back.
    invert_group_->setEnabled(false);
    invert_group_->setVisible(false);
    col->addWidget(invert_group_);

    auto* colours = new QGroupBox(tr("Color"), this);
    auto* cg = new QGridLayout(colours);
    // s indexes swatches_ and colours_, name becomes the label's object name, and caption is
    // marked for translation and translated in the loop.
    struct SwatchEntry { Swatch s; const char* name; const char* caption; };
    const SwatchEntry entries[] = {{ChannelA, "Label10", QT_TR_NOOP("Channel A")},
                                   {ChannelB, "Label8", QT_TR_NOOP("Channel B")},
                                   {MathTrace, "Label9", QT_TR_NOOP("A+/-B Color")},
                                   {Cursor, "Label3", QT_TR_NOOP("Cursor Color")},
                                   {TriggerCursor, "Label14", QT_TR_NOOP("Trig Cursor ")},
                                   {Grid, "Label5", QT_TR_NOOP("Grid Color")},
                                   {Background, "Label2", QT_TR_NOOP("BackGround Color")}};
    int n = 0;
    for (const SwatchEntry& sp : entries) {
        auto* l = new QLabel(tr(sp.caption), colours);
        l->setObjectName(QString::fromLatin1(sp.name));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(120, 24);
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(tr("Click to choose the colour"));
        // The filter sends clicks on this label to eventFilter, which opens the colour picker.
        l->installEventFilter(this);
        swatches_[static_cast<std::size_t>(sp.s)] = l;
        // Lays the swatches out in two columns: entry n goes to row n/2 and column n%2. The
        // seventh entry, Background, sits alone at row 3, column 0.
        cg->addWidget(l, n / 2, n % 2);
        ++n;
    }
    col->addWidget(colours);

    auto* boxes = new QHBoxLayout;
    CheckBox3 = check(this, "CheckBox3", tr("Cursor On/Off"));
    CheckBox4 = check(this, "CheckBox4", tr("Grid On/Off"));
    boxes->addWidget(CheckBox3);
    boxes->addWidget(CheckBox4);
    auto* interp = new QGroupBox(tr("Interpolation"), this);
    auto* il = new QHBoxLayout(interp);
    CheckBox5 = check(interp, "CheckBox5", tr(" On/Off"));
    // load at the end of the constructor overwrites this default.
    CheckBox5->setChecked(true);
    il->addWidget(CheckBox5);
    boxes->addWidget(interp);
    auto* logic = new QGroupBox(tr("Logic Scope"), this);
    auto* ll = new QHBoxLayout(logic);
    CheckBox6 = check(logic, "CheckBox6", tr("Logic Scope On/Off "));
    ll->addWidget(CheckBox6);
    boxes->addWidget(logic);
    col->addLayout(boxes);

    // Persistence and averaging: choices of their own, added below the form's fields.
    auto* modes = new QGroupBox(tr("Persistence and Averaging"), this);
    modes->setObjectName(QStringLiteral("display_modes"));
    auto* ml = new QHBoxLayout(modes);
    ml->addWidget(new QLabel(tr("Persistence"), modes));
    persistence_cb_ = new QComboBox(modes);
    persistence_cb_->setObjectName(QStringLiteral("persistence_cb"));
    // The item index is the stored persistence value. FormShow selects it by index and OK reads
    // currentIndex back.
    for (std::size_t i = 0; i < orv::kPersistenceSeconds.size(); ++i) persistence_cb_->addItem(persistence_text(static_cast<int>(i)));
    ml->addWidget(persistence_cb_);
    ml->addSpacing(16);
    ml->addWidget(new QLabel(tr("Averaging"), modes));
    averaging_cb_ = new QComboBox(modes);
    averaging_cb_->setObjectName(QStringLiteral("averaging_cb"));
    // Each item carries its frame count as data, and 0 is shown as "Off". FormShow finds the item
    // by that data, not by position.
    for (const int frames : orv::kAverageChoices)
        averaging_cb_->addItem(frames == 0 ? tr("Off") : tr("%1 frames").arg(frames), frames);
    averaging_cb_->setToolTip(tr("The mean of the last frames; at the triggered time bases (10mS/Div and faster)"));
    ml->addWidget(averaging_cb_);
    ml->addStretch(1);
    col->addWidget(modes);

    const DialogButtons made = dialog_buttons(this, col, {"Button1", "Button2", "Button3"}, [this] { Button1Click(); },
                                              [this] { Button2Click(); }, [this] { Button3Click(); });
    // With auto-default off, Enter no longer presses whichever of the three buttons has focus.
    for (QPushButton* b : {made.ok, made.cancel, made.defaults}) b->setAutoDefault(false);
    load(ctx_.user_prefs);
}

void TMainview_Setup_Panel::showEvent(QShowEvent* event) {
    // FormShow runs on every show, so unapplied edits from the last opening are dropped.
    QDialog::showEvent(event);
    FormShow();
}

bool TMainview_Setup_Panel::eventFilter(QObject* watched, QEvent* event) {
    // A left press on a swatch label opens the picker and is consumed. Any other event, or a press
    // elsewhere, goes to the base filter.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < SwatchCount; ++i)
            if (watched == swatches_[static_cast<std::size_t>(i)]) {
                swatch_click(static_cast<Swatch>(i));
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TMainview_Setup_Panel::paint_swatch(Swatch s) {
    const QColor c = orv::render::to_qcolor(colours_[static_cast<std::size_t>(s)]);
    // Brightness uses the 0.299/0.587/0.114 weights, and above 140 the caption is black. For
    // example, pure red gives 76.2 and white text, while yellow gives 225.9 and black text.
    const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    const QColor text = luma > 140 ? Qt::black : Qt::white;
    swatches_[static_cast<std::size_t>(s)]->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2; border: 1px solid black;").arg(c.name(), text.name()));
}

void TMainview_Setup_Panel::set_logic_box_enabled(bool enabled) { CheckBox6->setEnabled(enabled); }

// Copies the preferences into the widgets and colours_ only; the preferences themselves are not
// changed. Any nonzero flag checks its box.
void TMainview_Setup_Panel::load(const orv::UserPrefs& p) {
    select(RadioGroup1, p.channel_draw_mode);
    select(RadioGroup3, p.cursor_draw_mode);
    select(RadioGroup2, p.grid_draw_mode);
    CheckBox1->setChecked(p.invert_a != 0);
    CheckBox2->setChecked(p.invert_b != 0);
    CheckBox3->setChecked(p.cursor_on != 0);
    CheckBox4->setChecked(p.grid_on != 0);
    CheckBox5->setChecked(p.interpolation_on != 0);
    CheckBox6->setChecked(p.logic_scope_enabled != 0);
    colours_[Cursor] = static_cast<uint32_t>(p.cursor_colour);
    colours_[Background] = static_cast<uint32_t>(p.background_colour);
    colours_[MathTrace] = static_cast<uint32_t>(p.ab_colour);
    colours_[ChannelA] = static_cast<uint32_t>(p.a_colour);
    colours_[ChannelB] = static_cast<uint32_t>(p.b_colour);
    colours_[TriggerCursor] = static_cast<uint32_t>(p.trigger_cursor_colour);
    colours_[Grid] = static_cast<uint32_t>(p.grid_colour);
    for (int i = 0; i < SwatchCount; ++i) paint_swatch(static_cast<Swatch>(i));
}

// Reloads the preferences, then takes the display setup from the callback, or a
// default-constructed one if there is no callback.
void TMainview_Setup_Panel::FormShow() {
    load(ctx_.user_prefs);
    const orv::DisplaySetup d = display_setup ? display_setup() : orv::DisplaySetup{};
    persistence_cb_->setCurrentIndex(d.persistence);
    // If findData finds no item with that frame count it returns -1, which is raised to 0, the
    // first item.
    averaging_cb_->setCurrentIndex(std::max(0, averaging_cb_->findData(d.averaging)));
}

// Index 0 or below gives "Off", the last index gives "Infinite", and any other index gives its
// word from kPersistenceWords followed by " s".
QString TMainview_Setup_Panel::persistence_text(int index) {
    if (index <= 0) return tr("Off");
    if (index >= static_cast<int>(orv::kPersistenceSeconds.size()) - 1) return tr("Infinite");
    return tr("%1 s").arg(QString::fromLatin1(orv::kPersistenceWords[static_cast<std::size_t>(index)].data(),
                                              static_cast<int>(orv::kPersistenceWords[static_cast<std::size_t>(index)].size())));
}

void TMainview_Setup_Panel::swatch_click(Swatch s) {
    // The picker edits a copy. If there is no picker or it declines, the stored colour stays. Only
    // colours_ changes here; the preferences wait for OK.
    uint32_t c = colours_[static_cast<std::size_t>(s)];
    if (!pick_colour || !pick_colour(c)) return;
    colours_[static_cast<std::size_t>(s)] = c;
    paint_swatch(s);
}

// Writes every field into the live preferences, then calls on_applied, which reads them, then
// hands over the display setup, and closes last.
void TMainview_Setup_Panel::Button1Click() {
    orv::UserPrefs& p = ctx_.user_prefs;
    // The logic oscilloscope cannot be withdrawn while it is running.
    if (!(logic_mode && logic_mode())) p.logic_scope_enabled = CheckBox6->isChecked() ? 1 : 0;
    // checkedId is -1 when no button is checked, and this stores 0 in that case.
    p.channel_draw_mode = static_cast<int16_t>(std::max(0, RadioGroup1->checkedId()));
    p.cursor_draw_mode = static_cast<int16_t>(std::max(0, RadioGroup3->checkedId()));
    p.grid_draw_mode = static_cast<int16_t>(std::max(0, RadioGroup2->checkedId()));
    p.invert_a = CheckBox1->isChecked() ? 1 : 0;
    p.invert_b = CheckBox2->isChecked() ? 1 : 0;
    p.cursor_on = CheckBox3->isChecked() ? 1 : 0;
    p.grid_on = CheckBox4->isChecked() ? 1 : 0;
    p.interpolation_on = CheckBox5->isChecked() ? 1 : 0;
    p.cursor_colour = static_cast<int32_t>(colours_[Cursor]);
    p.background_colour = static_cast<int32_t>(colours_[Background]);
    p.ab_colour = static_cast<int32_t>(colours_[MathTrace]);
    p.a_colour = static_cast<int32_t>(colours_[ChannelA]);
    p.b_colour = static_cast<int32_t>(colours_[ChannelB]);
    p.trigger_cursor_colour = static_cast<int32_t>(colours_[TriggerCursor]);
    p.grid_colour = static_cast<int32_t>(colours_[Grid]);
    if (on_applied) on_applied();
    if (on_display_applied)
        on_display_applied({persistence_cb_->currentIndex(), averaging_cb_->currentData().toInt()});
    close();
}

// Cancel stores nothing; the next show reloads the preferences.
void TMainview_Setup_Panel::Button2Click() { close(); }

// Fills the widgets from the default preferences, forces the Logic Scope box on, and resets
// persistence and averaging to their first items. Nothing is stored until OK.
void TMainview_Setup_Panel::Button3Click() {
    load(ctx_.default_prefs);
    CheckBox6->setChecked(true);
    persistence_cb_->setCurrentIndex(0);
    averaging_cb_->setCurrentIndex(0);
}

} // namespace orv::ui
