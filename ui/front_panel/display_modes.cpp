// SPDX-License-Identifier: MIT
// Persistence and averaging in the window: the tool bar's "Persistence" choices and "Clear", the
// choices of "Main Window Setting", the "AVG" count on the channel labels, and setup/display.cfg.
// The persistence picture itself is the renderer's (render/persistence.h), the mean the engine's
// (core/scope/frame_average.h); the window only says which, and when the picture starts anew.
#include "ui/main_window/main_form.h"
#include "ui/front_panel/mainview_setup_form.h"
#include "ui/shared/message_forms.h"

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/frame_average.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>

namespace orv::ui {
namespace {

// The notice groups after which the persistence picture starts anew.
constexpr orv::panel::Change kPersistenceClearGroups =
    orv::panel::Change::Range | orv::panel::Change::Coupling | orv::panel::Change::Position |
    orv::panel::Change::TimeBase | orv::panel::Change::RunMode | orv::panel::Change::Instrument;

// Tool-bar pictures in the style of the others: a small screen with traces.
QIcon display_icon(bool clear) {
    // Paints a 24×24 transparent pixmap: a dark-bordered, dark-green rectangle from (2,3), 20 wide
    // and 18 high, as the screen, with traces drawn inside it below.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(20, 40, 20));
    p.drawRect(QRectF(2, 3, 20, 18));
    // Each trace is one cubic curve from x=4 to x=20 that starts and ends at y=12+dy, so dy shifts
    // the whole curve vertically; dy=-3 runs it at y=9.
    const auto wave = [&](double dy, const QColor& c) {
        QPainterPath path(QPointF(4, 12 + dy));
        path.cubicTo(QPointF(8, 4 + dy), QPointF(12, 20 + dy), QPointF(20, 12 + dy));
        p.setPen(QPen(c, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // The "Clear" picture is one bright trace with a red cross over the lower-right corner
    // (13..21). The "Persistence" picture stacks three traces from dim to bright, with the
    // brightest drawn last so it lies on top.
    if (clear) {
        wave(0, QColor(60, 220, 60));
        p.setPen(QPen(QColor(180, 30, 30), 2.5));
        p.drawLine(QPointF(13, 13), QPointF(21, 21));
        p.drawLine(QPointF(21, 13), QPointF(13, 21));
    } else {
        wave(-3, QColor(30, 90, 30));
        wave(3, QColor(40, 140, 40));
        wave(0, QColor(90, 255, 90));
    }
    return QIcon(pm);
}

} // namespace

void TMainForm::wire_display_modes() {
    // The saved setup is read before anything else so the averager and the menu below start from
    // it; the averaging count goes to the engine at once.
    display_setup_ = orv::read_display_setup(ctx_.program_folder);
    scope_->averaging().set_frames(display_setup_.averaging);
    // Either label may be null if the panel lacks it; show_average_labels checks for that before
    // writing.
    channel_labels_ = {controlpanel->findChild<QLabel*>(QStringLiteral("Label1")),
                       controlpanel->findChild<QLabel*>(QStringLiteral("Label2"))};

    ToolBar1->addSeparator();
    persistence_menu_ = new QMenu(this);
    persistence_menu_->setObjectName(QStringLiteral("persistence_menu"));
    auto* group = new QActionGroup(persistence_menu_);
    // One checkable entry per persistence choice, made exclusive by the action group. The object
    // name "persistence_<i>" is how set_persistence finds the entry again.
    for (int i = 0; i < static_cast<int>(orv::kPersistenceSeconds.size()); ++i) {
        QAction* a = persistence_menu_->addAction(TMainview_Setup_Panel::persistence_text(i));
        a->setObjectName(QStringLiteral("persistence_%1").arg(i));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { set_persistence(i); });
    }
    persistence_tool_ = ToolBar1->addAction(display_icon(false), tr("Persistence"));
    persistence_tool_->setObjectName(QStringLiteral("ToolButtonPersistence"));
    persistence_tool_->setMenu(persistence_menu_);
    // InstantPopup opens the menu on a plain click, since the tool action has no triggered handler
    // of its own.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(persistence_tool_)))
        b->setPopupMode(QToolButton::InstantPopup);
    persistence_clear_ = ToolBar1->addAction(display_icon(true), tr("Clear"));
    persistence_clear_->setObjectName(QStringLiteral("ToolButtonPersistenceClear"));
    persistence_clear_->setToolTip(tr("Clear the persistence picture"));
    connect(persistence_clear_, &QAction::triggered, this, &TMainForm::PersistenceClearClick);
    // Applies the loaded choice to the menu, tooltip and Clear button. It saves only when clamping
    // changed the stored index, for example a file index past the end of the list.
    set_persistence(display_setup_.persistence);

    // Any panel change touching range, coupling, position, time base, run mode or instrument bumps
    // the epoch, the same signal Clear gives.
    panel_->add_listener([this](orv::panel::Change changed) {
        if (orv::panel::touches(changed, kPersistenceClearGroups)) ++persistence_epoch_;
    });
}

void TMainForm::save_display_setup() {
    // The choice holds for this run even when its file cannot be written.
    if (!orv::save_display_setup(ctx_.program_folder, display_setup_))
        show_message_box("Can't Operate Setup Files.", "Error");
}

void TMainForm::set_persistence(int index) {
    // Out-of-range indexes are pinned to the list: -1 becomes 0, and the list size becomes the
    // last entry.
    index = std::clamp(index, 0, static_cast<int>(orv::kPersistenceSeconds.size()) - 1);
    const bool changed = index != display_setup_.persistence;
    display_setup_.persistence = index;
    // The epoch is bumped even when the choice is unchanged, so picking the current entry again
    // also restarts the picture.
    ++persistence_epoch_;
    // The actions were created by addAction on the menu, so they are found as its children.
    // setChecked emits no triggered signal, so this does not call back into set_persistence.
    if (QAction* a = persistence_menu_->findChild<QAction*>(QStringLiteral("persistence_%1").arg(index)))
        a->setChecked(true);
    persistence_tool_->setToolTip(tr("Persistence: %1").arg(TMainview_Setup_Panel::persistence_text(index)));
    // Clear is disabled on the first choice, index 0.
    persistence_clear_->setEnabled(index != 0);
    if (changed) save_display_setup();
}

void TMainForm::PersistenceClearClick() { ++persistence_epoch_; }

bool TMainForm::set_averaging(int frames) {
    // Only counts above 1 are refused when the current settings do not offer averaging; 0 or 1 are
    // always accepted. The refusal shows a message and returns false with nothing changed.
    if (frames > 1 && !orv::averaging_offered(ctx_.current_settings)) {
        show_message_box(orv::kAveragingRefusedMessage, orv::kAveragingCaption);
        return false;
    }
    if (frames == display_setup_.averaging) return true;
    scope_->averaging().set_frames(frames);
    // Stores what the averager reports after set_frames rather than the request, so the file and
    // the labels hold the count actually in use.
    display_setup_.averaging = scope_->averaging().frames();
    ++persistence_epoch_; // the frames mean something else now
    save_display_setup();
    show_average_labels();
    return true;
}

void TMainForm::apply_display_setup(const orv::DisplaySetup& setup) {
    // Persistence is set only when it differs, avoiding a needless restart. Averaging is always
    // passed on, and set_averaging returns early when it is equal.
    if (setup.persistence != display_setup_.persistence) set_persistence(setup.persistence);
    set_averaging(setup.averaging);
}

void TMainForm::show_average_labels() {
    const orv::FrameAverage& average = scope_->averaging();
    const bool applies = average.on() && !scope_->logic_mode && orv::averaging_offered(ctx_.current_settings);
    const int count = scope_->shown_average_count();
    // Packs count and frame total into one key for change detection: count 3 of 16 gives 3016. The
    // key is -1 whenever the suffix does not apply.
    const int shown = applies ? count * 1000 + average.frames() : -1;
    // When a label is missing, average_shown_ stays unchanged, so a later call tries again.
    if (shown == average_shown_ || !channel_labels_[0] || !channel_labels_[1]) return;
    average_shown_ = shown;
    const QString captions[2] = {tr("CH-A"), tr("CH-B")};
    QString suffix;
    // While the mean is still filling the label reads "AVG 3/16"; once count reaches the total it
    // reads "AVG 16". When averaging does not apply the suffix is empty and the plain captions
    // return.
    if (applies)
        suffix = QLatin1Char(' ') + (count >= average.frames() ? tr("AVG %1").arg(average.frames())
                                                               : tr("AVG %1/%2").arg(count).arg(average.frames()));
    for (int ch = 0; ch < 2; ++ch) channel_labels_[static_cast<std::size_t>(ch)]->setText(captions[ch] + suffix);
}

} // namespace orv::ui
