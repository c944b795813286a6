// SPDX-License-Identifier: MIT
#include "ui/references/reference_menu.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QStringList>

#include "core/files/capture.h"
#include "core/panel/reference_measurements.h"
#include "core/scope/acquisition.h"
#include "ui/main_window/main_form.h"
#include "ui/shared/message_forms.h"
#include "ui/shared/worker_thread.h"

namespace orv::ui {

// The kept references are loaded before build_menu so that each Show item can start with its saved
// check state. Every slot is then copied into traces_, and the whole array is handed to the time
// thread in a single call, so the renderer starts with what was kept.
ReferenceMenu::ReferenceMenu(TMainForm& form) : QObject(&form), form_(form) {
    refs_ = orv::panel::load_references(form_.context().program_folder);
    build_menu();
    // take() only fills traces_. Nothing is saved and nothing is handed to the thread per slot
    // here.
    for (int i = 0; i < orv::panel::kReferences; ++i) take(i);
    if (TimeThread* thread = form_.time_thread()) thread->set_references(traces_);
}

void ReferenceMenu::build_menu() {
    // Without a Tools1 menu nothing is built, and show_ stays all null; changed() checks for that
    // before touching a Show item.
    QMenu* tools = form_.findChild<QMenu*>(QStringLiteral("Tools1"));
    if (!tools) return;
    QMenu* menu = tools->addMenu(tr("Re&ferences"));
    menu->setObjectName(QStringLiteral("References1"));
    for (int i = 0; i < orv::panel::kReferences; ++i) {
        // i is captured by value in each lambda, so the items of every REF submenu act on their
        // own slot only.
        const QString ref = QStringLiteral("REF%1").arg(i + 1);
        QMenu* sub = menu->addMenu(ref);
        sub->setObjectName(ref);
        connect(sub->addAction(tr("Save As Reference From A")), &QAction::triggered, this,
                [this, i] { save_from_display(i, 0); });
        connect(sub->addAction(tr("Save As Reference From B")), &QAction::triggered, this,
                [this, i] { save_from_display(i, 1); });
        connect(sub->addAction(tr("&Load From File...")), &QAction::triggered, this, [this, i] {
            const QString name = QFileDialog::getOpenFileName(&form_, tr("Load Reference"), QString(),
                                                              tr("Captures (*.dat *.csv *.sr)"));
            // An empty name means the dialog was cancelled, so the slot keeps its reference.
            if (name.isEmpty()) return;
            bool ok = false;
            const QStringList channels{QStringLiteral("A"), QStringLiteral("B")};
            const QString channel =
                QInputDialog::getItem(&form_, tr("Load Reference"), tr("Channel:"), channels, 0, false, &ok);
            // getItem is not editable, so the text is always one of the two entries: indexOf gives
            // 0 for A and 1 for B. On cancel ok stays false and nothing is loaded.
            if (ok) load_file(i, name, channels.indexOf(channel));
        });
        sub->addSeparator();
        QAction* show = sub->addAction(tr("&Show"));
        show->setCheckable(true);
        // The state is set before toggled is connected, so the start-up state does not run
        // set_shown or save.
        show->setChecked(refs_[static_cast<std::size_t>(i)].shown);
        connect(show, &QAction::toggled, this, [this, i](bool on) { set_shown(i, on); });
        show_[static_cast<std::size_t>(i)] = show;
        // Up passes +1 and Down −1. move() turns each step into half a division of the reference's
        // channel.
        connect(sub->addAction(tr("Move &Up")), &QAction::triggered, this, [this, i] { move(i, 1); });
        connect(sub->addAction(tr("Move &Down")), &QAction::triggered, this, [this, i] { move(i, -1); });
        connect(sub->addAction(tr("&Measurements...")), &QAction::triggered, this, [this, i] { show_measurements(i); });
        sub->addSeparator();
        connect(sub->addAction(tr("&Clear")), &QAction::triggered, this, [this, i] { clear(i); });
    }
}

QString ReferenceMenu::measurements_text(int index) const {
    const orv::panel::Reference& r = refs_[static_cast<std::size_t>(index)];
    const QString name = QStringLiteral("REF%1").arg(index + 1);
    // An empty slot gets this one line instead of the measurements.
    if (r.empty()) return tr("%1 holds no waveform.").arg(name);
    QStringList lines;
    for (const std::string& line : orv::panel::reference_readout_texts(orv::panel::measure_reference(r), name.toStdString()))
        lines << QString::fromStdString(line);
    return lines.join(QLatin1Char('\n'));
}

void ReferenceMenu::show_measurements(int index) {
    show_message_box(measurements_text(index).toStdString(), tr("References").toStdString());
}

bool ReferenceMenu::save_from_display(int index, int channel) {
    const orv::files::Capture c = orv::files::capture_on_display(form_.scope());
    // The capture needs at least two analog channels and a non-empty first one. Otherwise the slot
    // keeps its reference.
    if (c.analog.size() < 2 || c.analog[0].empty()) {
        show_message_box(tr("No frame of the channels on display to save as a reference.").toStdString(),
                         tr("References").toStdString());
        return false;
    }
    orv::panel::Reference r = orv::panel::reference_from_capture(c, channel, channel ? "B" : "A");
    // Laid where the trace was: the channel's position on the panel becomes the reference's own.
    const orv::ScopeContext& ctx = form_.context();
    const orv::Torv& s = ctx.current_settings;
    // The panel position is in counts. Scaling by volts per division over counts per division
    // gives volts: position 50, 2 V/div and 25 counts per division give an offset of 4 V.
    r.offset_volts = (channel ? s.b_position * s.b_volts_per_div : s.a_position * s.a_volts_per_div) /
                     ctx.counts_per_div;
    refs_[static_cast<std::size_t>(index)] = std::move(r);
    changed(index);
    return true;
}

bool ReferenceMenu::load_file(int index, const QString& path, int channel) {
    const orv::panel::ReferenceLoad load = orv::panel::load_reference(path.toStdString(), channel, form_.context());
    // On failure the loader's message follows the path in the box, and refs_ is left untouched.
    if (!load.ok) {
        show_message_box(path.toStdString() + ": " + load.message, tr("References").toStdString());
        return false;
    }
    refs_[static_cast<std::size_t>(index)] = load.reference;
    changed(index);
    return true;
}

void ReferenceMenu::set_shown(int index, bool shown) {
    auto& r = refs_[static_cast<std::size_t>(index)];
    // An unchanged state returns early, so no save or hand-over follows.
    if (r.shown == shown) return;
    r.shown = shown;
    changed(index);
}

void ReferenceMenu::move(int index, int half_divisions) {
    auto& r = refs_[static_cast<std::size_t>(index)];
    // An empty slot has nothing to move, and nothing is saved.
    if (r.empty()) return;
    const orv::Torv& s = form_.context().current_settings;
    // For a channel B reference at 2 V/div, Up (+1) adds 1 V and Down (−1) takes 1 V off.
    r.offset_volts += half_divisions * 0.5 * (r.channel ? s.b_volts_per_div : s.a_volts_per_div);
    changed(index);
}

void ReferenceMenu::clear(int index) {
    // A default Reference is empty, so take() hands the renderer a null volts pointer for this
    // slot.
    refs_[static_cast<std::size_t>(index)] = orv::panel::Reference{};
    changed(index);
}

void ReferenceMenu::take(int index) {
    const auto& r = refs_[static_cast<std::size_t>(index)];
    auto& t = traces_[static_cast<std::size_t>(index)];
    // A new block each time: a render in progress keeps reading the one it was handed.
    t.volts = r.empty() ? nullptr : std::make_shared<const std::vector<float>>(r.volts);
    t.samplerate_hz = static_cast<double>(r.samplerate_hz);
    t.trigger_sample = r.trigger_sample;
    t.offset_volts = r.offset_volts;
    t.channel = r.channel;
    // The colour comes from the slot index, not from the reference, so REF1 and REF2 keep their
    // colours whatever is loaded into them.
    t.colour = orv::render::kRefColours[index];
    t.shown = r.shown;
}

// The steps run in order: renderer copy, Show item, hand-over, then save. A failed save only shows
// a message; the new reference stays in use.
void ReferenceMenu::changed(int index) {
    const auto& r = refs_[static_cast<std::size_t>(index)];
    take(index);
    if (QAction* show = show_[static_cast<std::size_t>(index)]) {
        // The blocker keeps setChecked from emitting toggled and running set_shown again.
        const QSignalBlocker block(show);
        show->setChecked(r.shown);
    }
    if (TimeThread* thread = form_.time_thread()) thread->set_references(traces_);
    // Every change writes both references to the program folder at once.
    if (!orv::panel::save_references(form_.context().program_folder, refs_))
        show_message_box(tr("The references could not be kept in the setup folder.").toStdString(),
                         tr("References").toStdString());
}

// The form becomes the menu's QObject parent, so the menu is deleted with it.
ReferenceMenu* attach_references(TMainForm& form) { return new ReferenceMenu(form); }

} // namespace orv::ui
