// SPDX-License-Identifier: MIT
#include "ui/analysis/corr_view_panel.h"

namespace orv::ui {

Tcorrviewpanel::Tcorrviewpanel(QWidget* parent)
    : PictureWindow(
          {"Tcorrviewpanel", QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Correlation Map"),
           "corr_map", nullptr, QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "Print C Map"),
           QT_TRANSLATE_NOOP("orv::ui::PictureWindow", "&Close"), PrintFrame::StripTenths},
          parent) {
    corr_map = picture();
    // A single border: the window keeps its designed client size.
    setFixedSize(617, 57);
}

} // namespace orv::ui
