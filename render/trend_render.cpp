// SPDX-License-Identifier: MIT
#include "render/trend_render.h"

#include "core/analysis/statistics_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace orv::render {
namespace {

// The palette shared by both pictures; kCursorColours is indexed like TrendPlot::cursors, so
// cursor 0 is drawn in green and cursor 1 in magenta.
const QColor kBackground(0, 0, 0);
const QColor kGrid(60, 60, 60);
const QColor kAxisText(200, 200, 200);
const QColor kTrace(255, 255, 0);
const QColor kBars(0, 200, 255);
const QColor kMean(255, 80, 80);
const QColor kSigma(255, 160, 0);
const std::array<QColor, 2> kCursorColours{QColor(0, 255, 0), QColor(255, 0, 255)};

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A tick label: the value divided by the axis's prefix factor, without trailing zeros.
QString tick_text(double v, double factor, double step) {
    const double scaled = v / factor;
    const double scaled_step = step / factor;
    // The number of decimals follows the scaled step. A step of 0.2 gives -log10 = 0.699, which
    // rounds up to 1 decimal; a step of 5 gives -0.7, which rounds up to 0. The result is clamped
    // to 0..9.
    const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(scaled_step))), 0, 9);
    // A tick that is zero only up to the rounding error built up by repeated additions in the tick
    // loop prints as a plain "0".
    if (std::fabs(scaled) < scaled_step * 1e-6) return QStringLiteral("0");
    return QString::number(scaled, 'f', decimals);
}

// The axis title with the prefixed unit: "A: Freq (kHz)".
QString axis_title(const std::string& title, const orv::SiScale& scale, const std::string& unit) {
    if (unit.empty()) return qs(title);
    return qs(title) + QStringLiteral(" (") + QString::fromLatin1(scale.prefix) + qs(unit) + QStringLiteral(")");
}

QFont plot_font(const QImage& image) {
    QFont f;
    // The font size is a fortieth of the picture's height, clamped to 11..16 px: 480 rows give 12
    // px and 1080 rows give 16 px.
    f.setPixelSize(std::clamp(image.height() / 40, 11, 16));
    return f;
}

} // namespace

// Returns the y of the point whose x is nearest `at`, skipping NaN values. On a tie the earlier
// point wins because the comparison is strict. Only the first min(x.size(), y.size()) points are
// considered.
double value_at(std::span<const float> x, std::span<const float> y, double at, bool sorted) {
    double best = NAN;
    double distance = std::numeric_limits<double>::infinity();
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t from = 0, to = n;
    if (sorted) {
        // Around the position: the nearest valued points on either side lie within a few frames
        // unless the item had no value for long; then the whole walk below finds them.
        const auto at_or_after = static_cast<std::size_t>(
            std::lower_bound(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), at) - x.begin());
        // The search window is at most 64 points on either side of the first x at or after `at`.
        from = at_or_after > 64 ? at_or_after - 64 : 0;
        to = std::min(n, at_or_after + 64);
    }
    for (std::size_t i = from; i < to; ++i) {
        if (std::isnan(y[i])) continue;
        const double d = std::fabs(x[i] - at);
        if (d < distance) {
            distance = d;
            best = y[i];
        }
    }
    // If the window held no valued point and did not already span everything, the whole range is
    // searched again without the window.
    if (std::isnan(best) && sorted && (from > 0 || to < n)) return value_at(x, y, at, false);
    return best;
}

TrendPicture render_trend(const TrendPlot& plot, QImage& image, std::vector<ColumnRange>& columns) {
    TrendPicture out;
    image.fill(kBackground);
    // Below 200 x 120 the picture stays black and the result keeps its defaults, with drawn false;
    // `columns` is left untouched.
    if (image.width() < 200 || image.height() < 120) return out;
    QPainter p(&image);
    const QFont font = plot_font(image);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int line = fm.height();
    // The left margin fits a label as wide as "-888.888" plus 12 px. The top margin leaves one
    // text line plus 8 px for the y title.
    out.plot = QRect(fm.horizontalAdvance(QStringLiteral("-888.888")) + 12, line + 8,
                     0, 0);
    out.plot.setRight(image.width() - 12);
    // Two text lines plus 12 px are kept below the plot for the x tick labels and the x title.
    out.plot.setBottom(image.height() - 2 * line - 12);
    const QRect& r = out.plot;

    // The decimation: each pixel column's true minimum and maximum.
    columns.resize(static_cast<std::size_t>(r.width()));
    orv::min_max_columns(plot.x, plot.y, plot.x0, plot.x1, columns, plot.sorted);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const ColumnRange& c : columns)
        if (!c.empty()) {
            lo = std::min(lo, static_cast<double>(c.lo));
            hi = std::max(hi, static_cast<double>(c.hi));
        }
    // `any` is false when every column is empty, that is, when no value falls between x0 and x1.
    const bool any = lo <= hi;
    if (!any) {
        lo = 0.0;
        hi = 1.0;
    } else if (hi - lo <= std::max(std::fabs(hi), std::fabs(lo)) * 1e-6) {
        const double half = lo == 0.0 ? 0.5 : std::fabs(lo) * 1e-3;
        lo -= half;
        hi += half;
    } else {
        // Otherwise a 5% margin is added on each side: values from 10 to 20 give an axis from 9.5
        // to 20.5.
        const double margin = (hi - lo) * 0.05;
        lo -= margin;
        hi += margin;
    }
    out.y_lo = lo;
    out.y_hi = hi;
    // Maps lo to the plot's bottom row and hi to one plot height above it; larger values get
    // smaller rows.
    const auto py = [&](double v) { return r.bottom() - (v - lo) / (hi - lo) * r.height(); };
    const auto px = [&](double x) { return r.left() + (x - plot.x0) / (plot.x1 - plot.x0) * r.width(); };

    // Grid and tick labels.
    const double y_step = orv::nice_step(hi - lo, std::max(2, r.height() / (3 * line)));
    // One SI prefix, chosen from the larger end of the axis, is shared by every y label and by the
    // title.
    const orv::SiScale y_scale = orv::si_scale(std::max(std::fabs(lo), std::fabs(hi)), plot.y_unit);
    // About one x tick per 90 px, which matches the 90 px wide box each x label is centred in.
    const double x_step = orv::nice_step(plot.x1 - plot.x0, std::max(2, r.width() / 90));
    p.setPen(kGrid);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The first tick is the smallest multiple of the step at or above lo.
    for (double v = std::ceil(lo / y_step) * y_step; v <= hi; v += y_step) {
        const int y = static_cast<int>(std::lround(py(v)));
        p.setPen(kGrid);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(kAxisText);
        p.drawText(QRect(0, y - line / 2, r.left() - 6, line), Qt::AlignRight | Qt::AlignVCenter,
                   tick_text(v, y_scale.factor, y_step));
    }
    for (double x = std::ceil(plot.x0 / x_step) * x_step; x <= plot.x1; x += x_step) {
        const int xp = static_cast<int>(std::lround(px(x)));
        p.setPen(kGrid);
        p.drawLine(xp, r.top(), xp, r.bottom());
        p.setPen(kAxisText);
        p.drawText(QRect(xp - 45, r.bottom() + 4, 90, line), Qt::AlignHCenter | Qt::AlignTop,
                   tick_text(x, 1.0, x_step));
    }
    p.setPen(kAxisText);
    p.drawText(QRect(r.left(), 2, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               axis_title(plot.y_title, y_scale, plot.y_unit));
    p.drawText(QRect(r.left(), r.bottom() + line + 6, r.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
               qs(plot.x_title));

    // The trace: a vertical run per column over its range, joined to the column before; written
    // into the pixels (a painter's line per column costs more than the whole decimation).
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    // For any other image format the trace is drawn with painter lines, so the pen is set once
    // here.
    if (!direct) p.setPen(kTrace);
    const QRgb trace = kTrace.rgb();
    uchar* const bits = direct ? image.bits() : nullptr;
    // Rows are addressed by bytesPerLine, so a direct write goes to the right row of the image's
    // memory.
    const qsizetype stride = image.bytesPerLine();
    const ColumnRange* before = nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnRange& c = columns[i];
        if (c.empty()) continue;
        // Each column's run is stretched to overlap the previous non-empty column so that steps
        // look joined. Previous 2..3 and current 7..8 give a run from 3 to 8.
        double top = c.hi, bottom = c.lo;
        if (before) {
            top = std::max(top, static_cast<double>(before->lo));
            bottom = std::min(bottom, static_cast<double>(before->hi));
        }
        const int x = r.left() + static_cast<int>(i);
        // Both ends are clamped to the plot's rows, so direct pixel writes never land on the axes
        // or outside the image.
        const int y0 = std::clamp(static_cast<int>(std::lround(py(top))), r.top(), r.bottom());
        const int y1 = std::clamp(static_cast<int>(std::lround(py(bottom))), r.top(), r.bottom());
        if (direct) {
            for (int y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(bits + y * stride)[x] = trace;
        } else {
            p.drawLine(x, y0, x, y1);
        }
        // Empty columns are skipped without resetting `before`, so the next drawn column joins the
        // last non-empty one across the gap.
        before = &c;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const double at = plot.cursors[k];
        // A cursor that is unset or outside x0..x1 is not drawn, and its read-out stays NaN.
        if (std::isnan(at) || at < plot.x0 || at > plot.x1) continue;
        const int x = static_cast<int>(std::lround(px(at)));
        p.setPen(QPen(kCursorColours[k], 1, Qt::DashLine));
        p.drawLine(x, r.top(), x, r.bottom());
        // The read-out is taken from the raw points, not from the column ranges.
        out.cursor_values[k] = value_at(plot.x, plot.y, at, plot.sorted);
    }
    // Even when nothing was drawn, the frame, grid and labels for the default 0..1 axis are
    // already in the picture.
    out.drawn = any;
    return out;
}

void render_histogram(const HistogramPlot& plot, QImage& image) {
    image.fill(kBackground);
    if (image.width() < 120 || image.height() < 120) return;
    QPainter p(&image);
    const QFont font = plot_font(image);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int line = fm.height();
    // Four text lines plus 24 px are kept below the plot for the end labels and the two figure
    // lines.
    const QRect r(12, line + 8, image.width() - 24, image.height() - 4 * line - 24);
    p.setPen(kGrid);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const orv::HistogramFigures& f = plot.figures;
    const orv::SiScale scale = orv::si_scale(std::max(std::fabs(f.lo), std::fabs(f.hi)), plot.unit);
    p.setPen(kAxisText);
    p.drawText(QRect(r.left(), 2, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               axis_title(plot.title, scale, plot.unit) + QStringLiteral("  n = %1").arg(f.count));
    // With no values, only the frame and the title with n = 0 are drawn.
    if (f.count == 0 || plot.counts.empty()) return;
    const uint32_t most = *std::max_element(plot.counts.begin(), plot.counts.end());
    // Bin edges are rounded from a fractional width. A width of 100 with 3 bins gives 33.33 per
    // bin: bin 0 spans columns 0..32 and bin 1 spans 33..66.
    const double bin_width = static_cast<double>(r.width()) / static_cast<double>(plot.counts.size());
    for (std::size_t i = 0; i < plot.counts.size(); ++i) {
        const int left = r.left() + static_cast<int>(std::lround(i * bin_width));
        const int right = r.left() + static_cast<int>(std::lround((i + 1) * bin_width)) - 1;
        // The tallest bin reaches the plot height minus 4 px, and the other bins are scaled
        // against it.
        const int h = static_cast<int>(std::lround(static_cast<double>(plot.counts[i]) / most * (r.height() - 4)));
        if (h > 0) p.fillRect(QRect(left, r.bottom() - h + 1, std::max(1, right - left), h), kBars);
    }
    const auto px = [&](double v) {
        return static_cast<int>(std::lround(r.left() + (v - f.lo) / (f.hi - f.lo) * r.width()));
    };
    const auto mark = [&](double v, const QColor& colour, Qt::PenStyle style) {
        // A marker outside lo..hi is not drawn, for example ±σ when it lies beyond the histogram's
        // range.
        if (v < f.lo || v > f.hi) return;
        p.setPen(QPen(colour, 2, style));
        p.drawLine(px(v), r.top(), px(v), r.bottom());
    };
    mark(f.mean, kMean, Qt::SolidLine);
    mark(f.mean - f.sigma, kSigma, Qt::DashLine);
    mark(f.mean + f.sigma, kSigma, Qt::DashLine);
    const double step = f.hi - f.lo;
    p.setPen(kAxisText);
    p.drawText(QRect(r.left(), r.bottom() + 4, r.width(), line), Qt::AlignLeft | Qt::AlignTop,
               tick_text(f.lo, scale.factor, step / 1000.0));
    p.drawText(QRect(r.left(), r.bottom() + 4, r.width(), line), Qt::AlignRight | Qt::AlignTop,
               tick_text(f.hi, scale.factor, step / 1000.0));
    // Each figure in its marker's colour, on a line of its own so a narrow picture keeps them whole.
    p.setPen(kMean);
    p.drawText(QRect(r.left(), r.bottom() + line + 6, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("mean %1").arg(qs(orv::format_stat_value(f.mean, plot.unit))));
    p.setPen(kSigma);
    p.drawText(QRect(r.left(), r.bottom() + 2 * line + 8, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("\u00b1\u03c3 %1").arg(qs(orv::format_stat_value(f.sigma, plot.unit))));
}

} // namespace orv::render
