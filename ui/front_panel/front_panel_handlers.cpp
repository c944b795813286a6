// SPDX-License-Identifier: MIT
// The front panel's handlers: knobs, volts/div, position and level lists, spin and zero buttons,
// coupling, trigger source and edge, run modes, show/hide labels, colour swatches and the math
// trace. The settings' rules are the panel controller's: a handler turns a pointer or a list row
// into a value, hands it over and keeps only what is about its widgets.
#include "ui/main_window/main_form.h"

#include "core/panel/panel_controller.h"
#include "core/panel/trigger_marker.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"
#include "core/scope/value_text.h"
#include "render/colour.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"
#include "ui/shared/trace_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace orv::ui {
namespace {

// The volts/div lists run in the order of orv::kVoltDivChoices.
constexpr const auto& kVoltDivListOrder = orv::kVoltDivChoices;
// Rows for the values -126..126, 253 in all: row = value + 126, so value 0 is row 126 and -126 is
// row 0.
constexpr int kPositionEntries = 253;
constexpr int kPositionOffset = 126;

// Maps a volts/div index to its list row. It returns -1 for an index not among the choices, and
// setCurrentIndex(-1) then leaves the list with no selection.
int list_row_of_volt_div(int index) {
    const auto* it = std::find(kVoltDivListOrder.begin(), kVoltDivListOrder.end(), index);
    return it == kVoltDivListOrder.end() ? -1 : static_cast<int>(it - kVoltDivListOrder.begin());
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

void caption_colour(QPushButton* b, const char* colour) {
    if (b) b->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

// The blocker keeps a selection made from code from emitting the list's signals.
void select_quietly(QComboBox* list, int row) {
    if (!list) return;
    const QSignalBlocker block(list);
    list->setCurrentIndex(row);
}

} // namespace

// ------------------------------------------------------------------ FrontPanel

FrontPanel::FrontPanel(TMainForm* form) : QObject(form), form_(form) {
    setObjectName(QStringLiteral("front_panel"));
    // Opens the colour dialog at the current colour. An invalid result means cancel and returns
    // false with colour untouched. Otherwise red goes in bits 0–7, green in 8–15 and blue in
    // 16–23, so (255,128,0) packs to 0x0080FF; alpha is dropped.
    pick_colour = [form](uint32_t& colour) {
        const QColor c = QColorDialog::getColor(orv::render::to_qcolor(colour), form);
        if (!c.isValid()) return false;
        colour = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                 (static_cast<uint32_t>(c.blue()) << 16);
        return true;
    };
}

bool FrontPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button presses and double clicks are handled; all other events pass to the base
    // filter.
    const bool click = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!click || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return QObject::eventFilter(watched, event);
    const QString name = watched->objectName();
    // Returning true consumes the click, so the label itself never sees it.
    if (name == QLatin1String("Label1")) form_->Label1Click();
    else if (name == QLatin1String("Label2")) form_->Label2Click();
    else if (name == QLatin1String("Label3")) form_->Label3Click();
    // The swatches open a dialog: a double click must not open a second one.
    else if (event->type() == QEvent::MouseButtonDblClick) return true;
    else if (name == QLatin1String("Label7")) form_->Label7Click();
    else if (name == QLatin1String("Label8")) form_->Label8Click();
    else if (name == QLatin1String("Label5")) form_->Label5Click();
    else return QObject::eventFilter(watched, event);
    return true;
}

// Both buttons are dereferenced, so neither may be null. Auto-repeat makes a held button keep
// emitting clicked, and each click becomes one changingEx step of +1 or -1.
UpDownButtons::UpDownButtons(QToolButton* up, QToolButton* down, QObject* parent)
    : QObject(parent), up_(up), down_(down) {
    for (QToolButton* b : {up_, down_}) {
        b->setEnabled(true);
        b->setAutoRepeat(true);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit changingEx(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit changingEx(-1); });
}

// ------------------------------------------------------------------ wiring

void TMainForm::wire_front_panel() {
    // The panel object is parented to the form. The finder helpers below dereference what
    // findChild returns without checks, so the layout must contain every named widget.
    fp_ = new FrontPanel(this);
    QWidget* panel = controlpanel;
    const auto knob = [panel](const char* name) { return panel->findChild<KnobWidget*>(QLatin1String(name)); };
    const auto list = [panel](const char* name) {
        auto* c = panel->findChild<QComboBox*>(QLatin1String(name));
        c->setEnabled(true);
        c->setMaxVisibleItems(20);
        return c;
    };
    const auto push = [panel](const char* name) {
        auto* b = panel->findChild<QPushButton*>(QLatin1String(name));
        b->setEnabled(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    // The names must follow the Knob enum's order, since index i fills knobs[i]. Every knob's
    // mouseUp goes to v1posMouseUp, which releases all of them.
    const char* knob_names[FrontPanel::KnobCount] = {"timediv", "v1div", "v2div", "v1pos", "v2pos", "trigglelevel"};
    for (int i = 0; i < FrontPanel::KnobCount; ++i) {
        KnobWidget* k = knob(knob_names[i]);
        fp_->knobs[static_cast<std::size_t>(i)] = k;
        k->setEnabled(true);
        connect(k, &KnobWidget::mouseUp, this, &TMainForm::v1posMouseUp);
    }
    connect(fp_->knobs[FrontPanel::TimeDiv], &KnobWidget::mouseDown, this, &TMainForm::timedivMouseDown);
    connect(fp_->knobs[FrontPanel::TimeDiv], &KnobWidget::mouseMove, this, &TMainForm::timedivMousMove);
    connect(fp_->knobs[FrontPanel::V1Div], &KnobWidget::mouseDown, this, &TMainForm::v1divMouseDown);
    connect(fp_->knobs[FrontPanel::V1Div], &KnobWidget::mouseMove, this, &TMainForm::v1divMouseMove);
    connect(fp_->knobs[FrontPanel::V2Div], &KnobWidget::mouseDown, this, &TMainForm::v2divMouseDown);
    connect(fp_->knobs[FrontPanel::V2Div], &KnobWidget::mouseMove, this, &TMainForm::v2divMouseMove);
    connect(fp_->knobs[FrontPanel::V1Pos], &KnobWidget::mouseDown, this, &TMainForm::v1posMouseDown);
    connect(fp_->knobs[FrontPanel::V1Pos], &KnobWidget::mouseMove, this, &TMainForm::v1posMouseMove);
    connect(fp_->knobs[FrontPanel::V2Pos], &KnobWidget::mouseDown, this, &TMainForm::v2posMouseDown);
    connect(fp_->knobs[FrontPanel::V2Pos], &KnobWidget::mouseMove, this, &TMainForm::v2posMouseMove);
    connect(fp_->knobs[FrontPanel::TriggerLevel], &KnobWidget::mouseDown, this, &TMainForm::trigglelevelMouseDown);
    connect(fp_->knobs[FrontPanel::TriggerLevel], &KnobWidget::mouseMove, this, &TMainForm::trigglelevelMouseMove);

    fp_->a_div_cb = list("a_div_cb");
    fp_->b_div_cb = list("b_div_cb");
    fp_->a_pos_cb = list("a_pos_cb");
    fp_->b_pos_cb = list("b_pos_cb");
    fp_->trig_pos_cb = list("trig_pos_cb");
    // activated fires only on a user's choice, not on setCurrentIndex, so refilling or reselecting
    // a list from code does not call these handlers.
    connect(fp_->a_div_cb, &QComboBox::activated, this, &TMainForm::a_div_cbChange);
    connect(fp_->b_div_cb, &QComboBox::activated, this, &TMainForm::b_div_cbChange);
    connect(fp_->a_pos_cb, &QComboBox::activated, this, &TMainForm::a_pos_cbChange);
    connect(fp_->b_pos_cb, &QComboBox::activated, this, &TMainForm::b_pos_cbChange);
    connect(fp_->trig_pos_cb, &QComboBox::activated, this, &TMainForm::trig_pos_cbChange);

    // Finds "<name>_up" and "<name>_down". The pair object is owned by the panel object and named
    // after the pair.
    const auto updown = [&](const char* name) {
        const QString n = QLatin1String(name);
        auto* up = panel->findChild<QToolButton*>(n + QLatin1String("_up"));
        auto* down = panel->findChild<QToolButton*>(n + QLatin1String("_down"));
        auto* u = new UpDownButtons(up, down, fp_);
        u->setObjectName(n);
        return u;
    };
    fp_->UpDown2 = updown("UpDown2");
    fp_->UpDown3 = updown("UpDown3");
    fp_->UpDown4 = updown("UpDown4");
    connect(fp_->UpDown2, &UpDownButtons::changingEx, this, &TMainForm::UpDown2ChangingEx);
    connect(fp_->UpDown3, &UpDownButtons::changingEx, this, &TMainForm::UpDown3ChangingEx);
    connect(fp_->UpDown4, &UpDownButtons::changingEx, this, &TMainForm::UpDown4ChangingEx);

    // Button i on each channel sends couple_codes[i]; the DC, GND, AC order here must match the
    // order of a_couple and b_couple.
    const char* couple_names[2][3] = {{"acoupledc", "acouplegnd", "acoupleac"}, {"bcoupledc", "bcouplegnd", "bcoupleac"}};
    const int couple_codes[3] = {orv::kCouplingDC, orv::kCouplingGND, orv::kCouplingAC};
    for (int i = 0; i < 3; ++i) {
        fp_->a_couple[static_cast<std::size_t>(i)] = push(couple_names[0][i]);
        fp_->b_couple[static_cast<std::size_t>(i)] = push(couple_names[1][i]);
        const int code = couple_codes[i];
        connect(fp_->a_couple[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, code] { acoupledcClick(code); });
        connect(fp_->b_couple[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, code] { bcoupledcClick(code); });
    }
    fp_->atrigbt = push("atrigbt");
    fp_->btrigbt = push("btrigbt");
    // Source 0 is channel A and 1 is channel B, matching the highlight test in
    // refresh_front_panel.
    connect(fp_->atrigbt, &QPushButton::clicked, this, [this] { atrigbtClick(0); });
    connect(fp_->btrigbt, &QPushButton::clicked, this, [this] { atrigbtClick(1); });
    fp_->trigedgetop = push("trigedgetop");
    fp_->trigedgelevel = push("trigedgelevel");
    fp_->trigedgebot = push("trigedgebot");
    connect(fp_->trigedgetop, &QPushButton::clicked, this, [this] { trigedgetopClick(orv::kTriggerEdgeRising); });
    connect(fp_->trigedgelevel, &QPushButton::clicked, this, [this] { trigedgetopClick(orv::kTriggerEdgeLevel); });
    connect(fp_->trigedgebot, &QPushButton::clicked, this, [this] { trigedgetopClick(orv::kTriggerEdgeFalling); });

    // Button i presses run mode i. The playback button is left unconnected and keeps whatever
    // state the layout gave it.
    for (int i = 0; i < orv::kRunButtons; ++i) {
        QPushButton* b = sp_control[static_cast<std::size_t>(i)];
        if (i == static_cast<int>(orv::RunMode::Playback)) continue; // the player's own handler
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this, i] { sp_control0Click(i); });
    }
    connect(push("SpeedButton1"), &QPushButton::clicked, this, &TMainForm::SpeedButton1Click);
    connect(push("SpeedButton2"), &QPushButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(push("SpeedButton3"), &QPushButton::clicked, this, &TMainForm::SpeedButton3Click);
    connect(push("AB1"), &QPushButton::clicked, this, &TMainForm::AB1Click);

    fp_->Label1 = panel->findChild<QLabel*>(QStringLiteral("Label1"));
    fp_->Label2 = panel->findChild<QLabel*>(QStringLiteral("Label2"));
    fp_->Label3 = panel->findChild<QLabel*>(QStringLiteral("Label3"));
    // All six labels, the three captions and the three colour swatches, get the panel's filter and
    // a pointing cursor; a null label here would crash.
    for (QLabel* l : {fp_->Label1, fp_->Label2, fp_->Label3, Label7, Label8, Label5}) {
        l->installEventFilter(fp_);
        l->setCursor(Qt::PointingHandCursor);
    }
}

// ------------------------------------------------------------------ shared operations

void TMainForm::send_or_reconnect() {
    // A failed send falls back to reconnecting the scope.
    if (!scope_->send_settings()) scope_->reconnect();
}

namespace {

// Builds 253 entries, counts -126..126 converted to volts at the channel's scale, in level or
// volts format. The selection is clamped to the list: a stored 200 selects the last row, 252.
void fill_position_list(QComboBox* list, double volts_per_div, double counts_per_div, bool level, int selected) {
    if (!list) return;
    const QSignalBlocker block(list);
    list->clear();
    QStringList items;
    items.reserve(kPositionEntries);
    for (int n = -kPositionOffset; n <= kPositionOffset; ++n) {
        const double v = orv::counts_to_volts(n, volts_per_div, counts_per_div);
        items.push_back(qs(level ? orv::format_level(v) : orv::format_volts(v)));
    }
    list->addItems(items);
    list->setCurrentIndex(std::clamp(selected + kPositionOffset, 0, kPositionEntries - 1));
}

} // namespace

// Each entry shows the choice's volts/div times the probe factor. With a factor of 10, a 1 V/div
// choice would read "10 V/Div"; the current index is selected without signals.
void TMainForm::fill_volt_div_lists() {
    if (!fp_) return;
    const orv::UserPrefs& p = ctx_.user_prefs;
    const orv::Torv& s = ctx_.current_settings;
    const auto fill = [](QComboBox* list, double factor, int selected) {
        const QSignalBlocker block(list);
        list->clear();
        for (int index : kVoltDivListOrder)
            list->addItem(qs(orv::format_volts_no_decimals(orv::volts_per_div(index) * factor) + "/Div"));
        list->setCurrentIndex(list_row_of_volt_div(selected));
    };
    fill(fp_->a_div_cb, orv::probe_factor(p.probe_a), s.a_volt_div);
    fill(fp_->b_div_cb, orv::probe_factor(p.probe_b), s.b_volt_div);
}

void TMainForm::refresh_front_panel() {
    if (!fp_) return;
    orv::Torv& s = ctx_.current_settings;
    // Derived fields such as a_volts_per_div are refreshed first, because the position lists below
    // are built from them.
    orv::refresh_derived(ctx_, s);
    fill_volt_div_lists();
    fill_position_list(fp_->a_pos_cb, s.a_volts_per_div, ctx_.counts_per_div, false, s.a_position);
    fill_position_list(fp_->b_pos_cb, s.b_volts_per_div, ctx_.counts_per_div, false, s.b_position);
    // The level list uses channel B's scale when the trigger source is 1 and channel A's
    // otherwise.
    fill_position_list(fp_->trig_pos_cb, s.trigger_source == 1 ? s.b_volts_per_div : s.a_volts_per_div,
                       ctx_.counts_per_div, true, s.trigger_level);
    for (int i = 0; i < 3; ++i) {
        // The caption of the button whose place equals the stored coupling turns green; the others
        // turn black.
        caption_colour(fp_->a_couple[static_cast<std::size_t>(i)], s.a_coupling == i ? "#00ff00" : "#000000");
        caption_colour(fp_->b_couple[static_cast<std::size_t>(i)], s.b_coupling == i ? "#00ff00" : "#000000");
    }
    caption_colour(fp_->atrigbt, s.trigger_source == 0 ? "#00ff00" : "#000000");
    caption_colour(fp_->btrigbt, s.trigger_source == 1 ? "#00ff00" : "#000000");
    // Loads the edge picture from the images folder. If no size is available, for example because
    // the file is missing, the button shows the fallback character instead.
    const auto glyph = [this](QPushButton* b, const char* picture, const char* fallback) {
        const QIcon icon(QString::fromStdString((ctx_.program_folder.images_dir() / picture).string()));
        if (icon.availableSizes().isEmpty()) {
            b->setIcon(QIcon());
            b->setText(QString::fromLatin1(fallback));
        } else {
            b->setText(QString());
            b->setIcon(icon);
            b->setIconSize(QSize(20, 20));
        }
    };
    glyph(fp_->trigedgetop, s.trigger_edge == orv::kTriggerEdgeRising ? "to_top.bmp" : "top_black.bmp", "/");
    glyph(fp_->trigedgelevel, s.trigger_edge == orv::kTriggerEdgeLevel ? "to_level.bmp" : "level_black.bmp", "-");
    glyph(fp_->trigedgebot, s.trigger_edge == orv::kTriggerEdgeFalling ? "to_bot.bmp" : "bot_black.bmp", "\\");
    fp_->trigedgetop->setToolTip(tr("Rising edge"));
    fp_->trigedgelevel->setToolTip(tr("Level"));
    fp_->trigedgebot->setToolTip(tr("Falling edge"));
    const orv::UserPrefs& p = ctx_.user_prefs;
    // "+" for A+B, "-" for A−B and empty for neither. Plus wins if both flags are set.
    labela_b->setText(p.show_a_plus_b ? QStringLiteral("+") : (p.show_a_minus_b ? QStringLiteral("-") : QString()));
    set_knobs_from_settings();
}

void TMainForm::set_knobs_from_settings() {
    if (!fp_) return;
    const orv::Torv& s = ctx_.current_settings;
    const bool ring = ctx_.button_3d_style != 0;
    // An invalid stored time base is drawn as the fallback time base, but the setting itself is
    // left as it is.
    const int tb = orv::valid_time_base(s.time_base) ? s.time_base : orv::kFallbackTimeBase;
    fp_->knobs[FrontPanel::TimeDiv]->draw(knob_math::time_base_angle(tb), tb, ring);
    fp_->knobs[FrontPanel::V1Div]->draw(knob_math::volt_div_angle(s.a_volt_div), 0, ring);
    fp_->knobs[FrontPanel::V2Div]->draw(knob_math::volt_div_angle(s.b_volt_div), 0, ring);
    fp_->knobs[FrontPanel::V1Pos]->draw(knob_math::position_angle(s.a_position), 0, ring);
    fp_->knobs[FrontPanel::V2Pos]->draw(knob_math::position_angle(s.b_position), 0, ring);
    fp_->knobs[FrontPanel::TriggerLevel]->draw(knob_math::position_angle(s.trigger_level), 0, ring);
    // The lists are brought in line with the knobs without signals, so no handler runs and nothing
    // is sent back to the panel.
    select_quietly(fp_->a_div_cb, list_row_of_volt_div(s.a_volt_div));
    select_quietly(fp_->b_div_cb, list_row_of_volt_div(s.b_volt_div));
    select_quietly(fp_->a_pos_cb, s.a_position + kPositionOffset);
    select_quietly(fp_->b_pos_cb, s.b_position + kPositionOffset);
    select_quietly(fp_->trig_pos_cb, s.trigger_level + kPositionOffset);
}

// ------------------------------------------------------------------ volts/div

static void volt_div_knob(TMainForm& form, FrontPanel& fp, int channel, QPoint p, int device_variant) {
    // Acts only during a drag. A pointer position that yields no angle or no volts/div index is
    // ignored, and an unchanged index is not resent.
    if (!fp.knob_drag) return;
    KnobWidget* k = fp.knobs[channel == 0 ? FrontPanel::V1Div : FrontPanel::V2Div];
    const auto angle = knob_math::pointer_angle(p.x(), p.y(), k->bitmap().width(), k->bitmap().height());
    if (!angle) return;
    const auto index = knob_math::volt_div_index(*angle, device_variant);
    if (!index) return;
    const orv::Torv& s = form.context().current_settings;
    if (*index == (channel == 0 ? s.a_volt_div : s.b_volt_div)) return;
    form.panel().set_volt_div(channel, *index);
}

// Marks the drag and pressed look, then handles the press as a move, so a single click already
// sets the value.
void TMainForm::v1divMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::V1Div]->set_pressed_look(true, ctx_.button_3d_style != 0);
    v1divMouseMove(p);
}
void TMainForm::v1divMouseMove(QPoint p) { volt_div_knob(*this, *fp_, 0, p, scope_->device_variant); }
void TMainForm::v2divMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::V2Div]->set_pressed_look(true, ctx_.button_3d_style != 0);
    v2divMouseMove(p);
}
void TMainForm::v2divMouseMove(QPoint p) { volt_div_knob(*this, *fp_, 1, p, scope_->device_variant); }

static void volt_div_list(TMainForm& form, QComboBox* list, int channel) {
    const int row = list->currentIndex();
    // Rows outside the list, including -1 for no selection, are ignored; a valid row maps back
    // through the list order.
    if (row < 0 || row >= static_cast<int>(kVoltDivListOrder.size())) return;
    form.panel().set_volt_div(channel, kVoltDivListOrder[static_cast<std::size_t>(row)]);
}

void TMainForm::a_div_cbChange() {
    volt_div_list(*this, fp_->a_div_cb, 0);
    // Moves keyboard focus off the list to CheckBox1.
    CheckBox1->setFocus();
}

void TMainForm::b_div_cbChange() {
    volt_div_list(*this, fp_->b_div_cb, 1);
    CheckBox1->setFocus();
}

// ------------------------------------------------------------------ position and level

namespace {

enum class Target { A, B, Level };

// Level goes to the trigger level; A and B go to the position of channel 0 or 1.
void store_value(orv::panel::PanelController& panel, Target t, int value) {
    if (t == Target::Level) panel.set_trigger_level(value);
    else panel.set_position(t == Target::A ? 0 : 1, value);
}

QComboBox* list_of(FrontPanel& fp, Target t) {
    return t == Target::A ? fp.a_pos_cb : (t == Target::B ? fp.b_pos_cb : fp.trig_pos_cb);
}

int16_t value_of(const orv::Torv& s, Target t) {
    return t == Target::A ? s.a_position : (t == Target::B ? s.b_position : s.trigger_level);
}

} // namespace

static void position_knob(TMainForm& form, FrontPanel& fp, Target t, QPoint p) {
    if (!fp.knob_drag) return;
    KnobWidget* k = fp.knobs[t == Target::A ? FrontPanel::V1Pos : (t == Target::B ? FrontPanel::V2Pos : FrontPanel::TriggerLevel)];
    const auto angle = knob_math::pointer_angle(p.x(), p.y(), k->bitmap().width(), k->bitmap().height());
    if (!angle) return;
    double draw_angle = 0;
    // position_value also returns the pointer's own angle through draw_angle, which is used below
    // to draw the knob.
    const auto value = knob_math::position_value(*angle, &draw_angle);
    if (!value) return;
    store_value(form.panel(), t, *value);
    // The dragged knob's pointer follows the hand, between the value's steps.
    k->draw(draw_angle, 0, form.context().button_3d_style != 0);
}

void TMainForm::v1posMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::V1Pos]->set_pressed_look(true, ctx_.button_3d_style != 0);
    v1posMouseMove(p);
}
void TMainForm::v1posMouseMove(QPoint p) { position_knob(*this, *fp_, Target::A, p); }
void TMainForm::v2posMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::V2Pos]->set_pressed_look(true, ctx_.button_3d_style != 0);
    v2posMouseMove(p);
}
void TMainForm::v2posMouseMove(QPoint p) { position_knob(*this, *fp_, Target::B, p); }
void TMainForm::trigglelevelMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::TriggerLevel]->set_pressed_look(true, ctx_.button_3d_style != 0);
    trigglelevelMouseMove(p);
}
void TMainForm::trigglelevelMouseMove(QPoint p) { position_knob(*this, *fp_, Target::Level, p); }

void TMainForm::v1posMouseUp() {
    // Shared by all six knobs: ends any drag and clears the pressed look on every knob, not just
    // the one released.
    fp_->knob_drag = false;
    const bool ring = ctx_.button_3d_style != 0;
    for (KnobWidget* k : fp_->knobs) k->set_pressed_look(false, ring);
}

static void list_change(TMainForm& form, FrontPanel& fp, Target t) {
    const int row = list_of(fp, t)->currentIndex();
    // The row maps to a value by removing the offset: row 130 stores +4.
    if (row >= 0) store_value(form.panel(), t, row - kPositionOffset);
}

void TMainForm::a_pos_cbChange() {
    list_change(*this, *fp_, Target::A);
    CheckBox1->setFocus();
}
void TMainForm::b_pos_cbChange() {
    list_change(*this, *fp_, Target::B);
    CheckBox1->setFocus();
}
void TMainForm::trig_pos_cbChange() {
    list_change(*this, *fp_, Target::Level);
    CheckBox1->setFocus();
}

static void spin(TMainForm& form, Target t, int direction) {
    const int value = value_of(form.context().current_settings, t);
    // Stops at the list's ends: going up, 125 may become 126 but 126 stays; going down, -126
    // stays.
    if (direction > 0 ? value > 125 : value < -125) return;
    store_value(form.panel(), t, value + (direction > 0 ? 1 : -1));
}

void TMainForm::UpDown2ChangingEx(int direction) { spin(*this, Target::A, direction); }
void TMainForm::UpDown3ChangingEx(int direction) { spin(*this, Target::B, direction); }
void TMainForm::UpDown4ChangingEx(int direction) { spin(*this, Target::Level, direction); }

void TMainForm::SpeedButton1Click() {
    // Zero buttons select the middle row, value 0, without signals. They then run the list's
    // handler as if it were picked, which stores 0 and moves focus.
    select_quietly(fp_->a_pos_cb, kPositionOffset);
    a_pos_cbChange();
}
void TMainForm::SpeedButton2Click() {
    select_quietly(fp_->b_pos_cb, kPositionOffset);
    b_pos_cbChange();
}
void TMainForm::SpeedButton3Click() {
    select_quietly(fp_->trig_pos_cb, kPositionOffset);
    trig_pos_cbChange();
}

// ------------------------------------------------------------------ time base

void TMainForm::timedivMouseDown(QPoint p) {
    fp_->knob_drag = true;
    fp_->knobs[FrontPanel::TimeDiv]->set_pressed_look(true, ctx_.button_3d_style != 0);
    timedivMousMove(p);
}

void TMainForm::timedivMousMove(QPoint p) {
    if (!fp_->knob_drag) return;
    KnobWidget* k = fp_->knobs[FrontPanel::TimeDiv];
    const auto angle = knob_math::pointer_angle(p.x(), p.y(), k->bitmap().width(), k->bitmap().height());
    if (!angle) return;
    // The real-time flag is true only when a recorder callback is set and reports its window
    // visible; it changes how the angle maps to a time base index.
    const bool realtime = fp_->realtime_text_window_visible && fp_->realtime_text_window_visible();
    panel_->set_time_base(knob_math::time_base_index(*angle, realtime), view_width());
}

int TMainForm::view_width() const { return TimeSerieimage->width(); }

double TMainForm::trigger_marker_column() const {
    return orv::panel::trigger_marker_column(ctx_, scope_->timebar_position(), scope_->logic_mode, view_width());
}

// ------------------------------------------------------------------ buttons

void TMainForm::acoupledcClick(int coupling) { panel_->set_coupling(0, coupling); }
void TMainForm::bcoupledcClick(int coupling) { panel_->set_coupling(1, coupling); }
void TMainForm::atrigbtClick(int source) { panel_->set_trigger_source(source); }
void TMainForm::trigedgetopClick(int edge) { panel_->set_trigger_edge(static_cast<uint8_t>(edge)); }

void TMainForm::sp_control0Click(int index) {
    // Out-of-range indexes are pinned to the first or last run button before becoming a RunMode.
    panel_->press_run_button(static_cast<orv::RunMode>(std::clamp(index, 0, orv::kRunButtons - 1)), view_width());
}

// A click on a channel caption toggles its show/hide check box.
void TMainForm::Label1Click() { CheckBox1->toggle(); }
void TMainForm::Label2Click() { CheckBox2->toggle(); }
void TMainForm::Label3Click() { CheckBox3->toggle(); }

static void swatch_colour(QLabel* l, uint32_t colour) {
    l->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                         .arg(orv::render::to_qcolor(colour).name()));
}

void TMainForm::Label7Click() {
    // The dialog starts from the swatch's current colour. On cancel nothing changes; otherwise the
    // colour goes to the member, the user prefs and the swatch.
    uint32_t c = label7_colour_;
    if (!fp_->pick_colour || !fp_->pick_colour(c)) return;
    label7_colour_ = c;
    ctx_.user_prefs.a_colour = static_cast<int32_t>(c);
    swatch_colour(Label7, c);
}

void TMainForm::Label8Click() {
    uint32_t c = label8_colour_;
    if (!fp_->pick_colour || !fp_->pick_colour(c)) return;
    label8_colour_ = c;
    ctx_.user_prefs.b_colour = static_cast<int32_t>(c);
    swatch_colour(Label8, c);
}

void TMainForm::Label5Click() {
    // The trigger cursor colour has no member of its own and is read from and written back to the
    // user prefs.
    auto c = static_cast<uint32_t>(ctx_.user_prefs.trigger_cursor_colour);
    if (!fp_->pick_colour || !fp_->pick_colour(c)) return;
    ctx_.user_prefs.trigger_cursor_colour = static_cast<int32_t>(c);
    swatch_colour(Label5, c);
}

void TMainForm::AB1Click() {
    orv::UserPrefs& p = ctx_.user_prefs;
    // Cycles none → A+B → A−B → none. If both flags are set, the plus branch runs and leaves only
    // A−B.
    if (!p.show_a_plus_b && !p.show_a_minus_b) {
        p.show_a_plus_b = 1;
    } else if (p.show_a_plus_b) {
        p.show_a_plus_b = 0;
        p.show_a_minus_b = 1;
    } else {
        p.show_a_minus_b = 0;
    }
    labela_b->setText(p.show_a_plus_b ? QStringLiteral("+") : (p.show_a_minus_b ? QStringLiteral("-") : QString()));
}

} // namespace orv::ui
