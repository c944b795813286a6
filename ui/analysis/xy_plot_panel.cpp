// SPDX-License-Identifier: MIT
#include "ui/analysis/xy_plot_panel.h"

namespace orv::ui {

// Unlike the S map window, this description has a setup item, so the pop-up menu also offers
// "Setup X-YPlot Window"; prints use the square frame of eighths.
Txyplotpanel::Txyplotpanel(QWidget* parent)
    : PictureWindow({"Txyplotpanel", QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "X-Y Plot"),
                     "xy_map", QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Setup X-YPlot Window"),
                     QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Print X-Y Plot"),
                     QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Close"),
                     PrintFrame::SquareEighths},
                    parent) {
    xy_map = picture();
    // resize only sets the starting size; the user can still change it.
    resize(400, 400);
}

} // namespace orv::ui
