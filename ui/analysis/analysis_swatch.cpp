// SPDX-License-Identifier: MIT
#include "ui/analysis/analysis_swatch.h"

#include "render/colour.h"

#include <QColorDialog>
#include <QMouseEvent>

namespace orv::ui {

ColourSwatch::ColourSwatch(const char* name, QWidget* parent) : QLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setMinimumSize(40, 18);
    setCursor(Qt::PointingHandCursor);
    set_colour(0);
}

void ColourSwatch::set_colour(uint32_t colour) {
    colour_ = colour;
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                      .arg(orv::render::to_qcolor(colour).name()));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event) {
    // Clicks with any other mouse button leave the colour unchanged.
    if (event->button() != Qt::LeftButton) return;
    const QColor c = QColorDialog::getColor(orv::render::to_qcolor(colour_), this);
    if (!c.isValid()) return;
    // The chosen colour is packed as 0x00BBGGRR: red in the low byte, green in bits 8 to 15 and
    // blue in bits 16 to 23. For example, pure red (255, 0, 0) gives 0x000000FF. A cancelled
    // dialog returns an invalid colour, so the old value stays.
    set_colour(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
               static_cast<uint32_t>(c.blue()) << 16);
}

} // namespace orv::ui
