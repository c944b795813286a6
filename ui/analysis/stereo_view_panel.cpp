// SPDX-License-Identifier: MIT
#include "ui/analysis/stereo_view_panel.h"

namespace orv::ui {

// The description has no setup item, so the pop-up menu offers no "Setup ..." entry; prints use
// the square frame of eighths of the shorter page side.
Tsteroviewpanel::Tsteroviewpanel(QWidget* parent)
    : PictureWindow(
          {"Tsteroviewpanel", QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Stero Map"), "stero_map",
           nullptr, QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Print S Map"),
           QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "&Close"), PrintFrame::SquareEighths},
          parent) {
    stero_map = picture();
    // A fixed size, so the user cannot resize the window.
    setFixedSize(387, 362);
}

} // namespace orv::ui
