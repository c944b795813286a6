// SPDX-License-Identifier: MIT
// The reference waveforms REF1 and REF2 in the window (Tools > References): saved from channel A
// or B of the frame on display, loaded from a data file, a CSV file or a sigrok session, shown
// or hidden, moved up and down, cleared. Every change is kept in the setup folder at once and
// handed to the trace renderer; the references kept there are loaded when the window starts.
#pragma once

#include <QObject>

#include <array>

#include "core/panel/reference.h"
#include "render/reference_trace.h"

class QAction;
class QString;

namespace orv::ui {

class TMainForm;

class ReferenceMenu : public QObject {
    Q_OBJECT
public:
    explicit ReferenceMenu(TMainForm& form);

    // The items' work (index 0 REF1, 1 REF2; channel 0 A, 1 B). False with a message shown when
    // nothing was taken; the reference in use then stays.
    bool save_from_display(int index, int channel);
    bool load_file(int index, const QString& path, int channel);
    void set_shown(int index, bool shown);
    // By half a division of the reference's channel on the panel now.
    void move(int index, int half_divisions);
    void clear(int index);
    // The panel's six measurements read on the reference, a line each (Measurements...).
    QString measurements_text(int index) const;
    void show_measurements(int index);

    const orv::panel::Reference& reference(int index) const { return refs_[static_cast<std::size_t>(index)]; }

private:
    void build_menu();
    void take(int index);    // the renderer's copy of a reference
    void changed(int index); // taken, handed over and kept

    TMainForm& form_;
    std::array<orv::panel::Reference, orv::panel::kReferences> refs_;
    std::array<orv::render::RefTrace, orv::render::kRefTraces> traces_;
    std::array<QAction*, orv::panel::kReferences> show_{};
};

ReferenceMenu* attach_references(TMainForm& form);

} // namespace orv::ui
