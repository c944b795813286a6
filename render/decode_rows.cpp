// SPDX-License-Identifier: MIT
#include "render/decode_rows.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>

namespace orv::render {

namespace {
// Slack added to a text's width before it counts as fitting its box.
constexpr double kTextMargin = 4.0; // pixels left free around a box's text
} // namespace

// A sample index becomes a display entry: two entries per sample pair, counted from
// overlay.first_sample. With first_sample 100 and pairs_per_sample 0.5, sample 110 gives entry 10.
// The end uses end + 1, so the box also covers the mark's last sample.
MarkColumns mark_columns(const DecodeOverlay& overlay, const DecodeMark& mark, const TimeAxis& axis) {
    auto entry = [&](double sample) {
        return 2.0 * (sample - static_cast<double>(overlay.first_sample)) * overlay.pairs_per_sample;
    };
    return {axis.column(entry(static_cast<double>(mark.start))), axis.column(entry(static_cast<double>(mark.end) + 1.0))};
}

// Returns the first non-empty text that fits `width` with the margin. Returns -1 when none fits,
// including for an empty list, and the box is then drawn without text.
int choose_text(const std::vector<std::string>& texts, double width,
                const std::function<double(std::string_view)>& text_width) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty() && text_width(texts[i]) + kTextMargin <= width) return static_cast<int>(i);
    return -1;
}

uint32_t class_colour(int ann_class) {
    static constexpr std::array<uint32_t, 12> kPalette = {0xEF2929, 0xF57900, 0xC4A000, 0x73D216, 0x3465A4, 0x75507B,
                                                          0xCC0000, 0xCE5C00, 0x4E9A06, 0x204A87, 0x5C3566, 0x8F5902};
    // Negative classes use their magnitude, then wrap over the twelve colours, so -13 and 13 both
    // give index 1.
    const std::size_t i = static_cast<std::size_t>(ann_class < 0 ? -ann_class : ann_class) % kPalette.size();
    return kPalette[i];
}

// Lanes are stacked against the bottom edge, each kDecodeLaneHeight tall. Lane 0 is the highest
// and the last lane ends at `height`.
int lane_top(int lane, int lanes, int height) { return height - (lanes - lane) * kDecodeLaneHeight; }

void draw_decode_rows(const DecodeOverlay& overlay, const TimeAxis& axis, QImage& image) {
    if (image.isNull() || !axis.scalable || (overlay.lanes.empty() && overlay.notice.empty())) return;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(kDecodeLaneHeight - 6);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const auto width_of = [&](std::string_view t) {
        return metrics.horizontalAdvance(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    };
    const int lanes = static_cast<int>(overlay.lanes.size());
    const double right_edge = image.width();
    for (const DecodeMark& m : overlay.marks) {
        // Marks naming a lane the overlay lacks are skipped, so lane_top is never given an unknown
        // lane.
        if (m.lane < 0 || m.lane >= lanes) continue;
        const MarkColumns c = mark_columns(overlay, m, axis);
        if (c.right < 0 || c.left > right_edge) continue;
        // Clamping to one pixel past either edge keeps a long box's rectangle within the image's
        // width plus a pixel on each side.
        const double left = std::max(c.left, -1.0), right = std::min(c.right, right_edge + 1.0);
        const int top = lane_top(m.lane, lanes, image.height()) + 2;
        // A pixel between neighbours keeps a run of short boxes (bits) apart.
        const double width = right - left > 3.0 ? right - left - 1.0 : std::max(right - left, 1.0);
        const QRectF box(left, top, width, kDecodeLaneHeight - 4);
        const QColor fill = QColor::fromRgb(class_colour(m.ann_class));
        painter.fillRect(box, fill);
        // Choosing against the box's drawn width lets a narrow box fall back to a later, shorter
        // text or to none.
        const int chosen = choose_text(m.texts, box.width(), width_of);
        if (chosen < 0) continue;
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(m.texts[static_cast<std::size_t>(chosen)]));
    }
    // The captions over the left end of their lanes.
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    for (int i = 0; i < lanes; ++i) {
        const QString caption = QString::fromStdString(overlay.lanes[static_cast<std::size_t>(i)]);
        const QRectF r(2, lane_top(i, lanes, image.height()) + 2, width_of(overlay.lanes[static_cast<std::size_t>(i)]) + 6,
                       kDecodeLaneHeight - 4);
        painter.fillRect(r, QColor(0x20, 0x20, 0x20));
        painter.drawText(r, Qt::AlignCenter, caption);
    }
    if (!overlay.notice.empty()) {
        const QString text = QString::fromStdString(overlay.notice);
        const double w = width_of(overlay.notice) + 8;
        // The notice sits at the right edge, one lane above the top lane. With no lanes it is
        // placed as if there were one.
        const QRectF r(image.width() - w - 2, lane_top(0, std::max(lanes, 1), image.height()) - kDecodeLaneHeight + 2, w,
                       kDecodeLaneHeight - 4);
        painter.fillRect(r, QColor(0x80, 0x00, 0x00));
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter, text);
    }
}

} // namespace orv::render
