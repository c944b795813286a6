// SPDX-License-Identifier: MIT
#include "ui/statistics/statistics_table.h"

#include "core/analysis/measurement_statistics.h"
#include "core/analysis/statistics_text.h"
#include "render/colour.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace orv::ui {
namespace {

constexpr int kLeft = 10;
constexpr int kTop = 4;
constexpr int kGap = 14;      // between columns
constexpr int kFigures = 6;   // current, min, max, mean, sigma, n
constexpr int kSlack = 3;     // the advances are rounded; eliding measures the exact widths
// A light grey used for the switch's label and for every heading cell.
const QColor kHeadingColour(0xC0, 0xC0, 0xC0);

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

StatisticsTable::StatisticsTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statistics_table"));
    switch_ = new QCheckBox(tr("Statistics"), this);
    switch_->setObjectName(QStringLiteral("statistics_switch"));
    // The switch starts ticked because the table is only shown while statistics are on. Unticking
    // it is the only change it reports.
    switch_->setChecked(true);
    QPalette pal = switch_->palette();
    pal.setColor(QPalette::WindowText, kHeadingColour);
    switch_->setPalette(pal);
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName(QStringLiteral("statistics_reset"));
    trend_ = new QPushButton(tr("Trend..."), this);
    trend_->setObjectName(QStringLiteral("statistics_trend"));
    // The six headings match the six figures in order. The sigma and n headings are not
    // translated.
    headings_ = {tr("current"), tr("min"), tr("max"), tr("mean"), QStringLiteral("\u03c3"), QStringLiteral("n")};
}

// Colours are converted with to_qcolor. The list is then cut or padded with green to one colour
// per item, so 3 items with 2 colours give a green third row. When items and colours are
// unchanged, the call returns and keeps the texts. Otherwise the texts are cleared and refilled
// from the last statistics shown.
void StatisticsTable::set_rows(std::span<const int> items, std::span<const uint32_t> colours) {
    std::vector<QColor> shades;
    for (const uint32_t c : colours) shades.push_back(orv::render::to_qcolor(c));
    shades.resize(items.size(), QColor(Qt::green));
    if (std::equal(items.begin(), items.end(), items_.begin(), items_.end()) && shades == colours_) return;
    items_.assign(items.begin(), items.end());
    colours_ = std::move(shades);
    texts_.assign(items_.size(), {});
    if (statistics_) show_statistics(*statistics_);
}

// Only a pointer to the statistics is kept, because set_rows refills from it later. The statistics
// object must therefore outlive the table. Each row gets its caption and six formatted figures,
// with the count written as a plain integer.
void StatisticsTable::show_statistics(const orv::MeasurementStatistics& statistics) {
    statistics_ = &statistics;
    for (std::size_t r = 0; r < items_.size(); ++r) {
        const int item = items_[r];
        const orv::RunningStatistics& s = statistics.item(item);
        const std::string_view unit = orv::stat_unit(item);
        texts_[r] = {qs(orv::stat_item_caption(item)),      qs(orv::format_stat_value(s.current(), unit)),
                     qs(orv::format_stat_value(s.min(), unit)), qs(orv::format_stat_value(s.max(), unit)),
                     qs(orv::format_stat_value(s.mean(), unit)), qs(orv::format_stat_value(s.sigma(), unit)),
                     QString::number(s.count())};
    }
    // The texts of the cells laid out last; the geometry stays.
    for (Cell& c : cells_)
        if (c.row >= 0 && static_cast<std::size_t>(c.row) < texts_.size())
            c.text = texts_[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.field)];
    update();
}

// Every call rebuilds all cells from scratch. Each line is the font height plus 6 px, but never
// less than 26 px.
int StatisticsTable::lay_out(int width) {
    cells_.clear();
    const QFontMetrics fm(font());
    const int line = std::max(fm.height() + 6, 26);

    // The controls flow across the width like the read-outs do.
    int x = kLeft;
    int y = kTop;
    int controls_height = 0;
    for (QWidget* w : {static_cast<QWidget*>(switch_), static_cast<QWidget*>(reset_), static_cast<QWidget*>(trend_)}) {
        const QSize size = w->sizeHint();
        // A control moves to a new line only when it is not first on its line. A control wider
        // than the whole width is still placed.
        if (x > kLeft && x + size.width() > width) {
            x = kLeft;
            y += controls_height + 4;
            controls_height = 0;
        }
        w->setGeometry(x, y, size.width(), size.height());
        x += size.width() + kGap;
        controls_height = std::max(controls_height, size.height());
    }
    y += controls_height + 4;

    // Every column is as wide as the widest text it can hold.
    int caption_width = 0;
    // Every item's caption is measured, not only the shown rows. This keeps the caption column the
    // same width when rows are added or removed.
    for (int item = 0; item < orv::kStatItems; ++item)
        caption_width = std::max(caption_width, fm.horizontalAdvance(qs(orv::stat_item_caption(item))));
    caption_width += kGap + kSlack;
    // The figure column fits the widest sample value or heading. Because of this, a changing value
    // never moves a column.
    int figure_width = std::max(fm.horizontalAdvance(QStringLiteral("-999.99 mHz")),
                                fm.horizontalAdvance(QStringLiteral("999999999")));
    for (const QString& h : headings_) figure_width = std::max(figure_width, fm.horizontalAdvance(h));
    figure_width += kGap + kSlack;
    int heading_width = 0;
    for (const QString& h : headings_) heading_width = std::max(heading_width, fm.horizontalAdvance(h));
    heading_width += kGap / 2 + kSlack;
    // A table with a line of headings when the six figures fit across; otherwise each figure
    // with its heading in front, as many pairs to a line as fit.
    const bool table = width - kLeft - caption_width >= kFigures * figure_width;
    const int pair_width = table ? figure_width : heading_width + figure_width;
    const int per_line = std::clamp((width - kLeft - caption_width) / pair_width, 1, kFigures);

    // One row: the caption, then the figures wrapped `per_line` to a line.
    const auto add_row = [&](int row, const QString& caption, const std::array<QString, kFigures>& figures,
                             const QColor& colour) {
        // The caption is field 0. The figures take fields 1 to 6, matching the texts_ index that
        // show_statistics uses.
        cells_.push_back({QRect(kLeft, y, caption_width - kGap, line), caption, colour, false, row, 0});
        for (int f = 0; f < kFigures; ++f) {
            const int left = kLeft + caption_width + (f % per_line) * pair_width;
            const int top = y + (f / per_line) * line;
            if (!table)
                cells_.push_back({QRect(left, top, heading_width - kGap / 2, line),
                                  headings_[static_cast<std::size_t>(f)], kHeadingColour, false, -1, 0});
            cells_.push_back({QRect(left + pair_width - figure_width, top, figure_width - kGap, line),
                              figures[static_cast<std::size_t>(f)], colour, true, row, f + 1});
        }
        // The row advances by a rounded-up count of lines. For example, 6 figures at 4 per line
        // take 2 lines.
        y += ((kFigures + per_line - 1) / per_line) * line;
    };
    // Heading cells get row -1, so show_statistics never replaces their text.
    if (table) add_row(-1, QString(), headings_, kHeadingColour);
    for (std::size_t r = 0; r < items_.size(); ++r) {
        std::array<QString, kFigures> figures;
        std::copy(texts_[r].begin() + 1, texts_[r].end(), figures.begin());
        add_row(static_cast<int>(r), texts_[r][0], figures, colours_[r]);
    }
    update();
    // The returned height includes a bottom margin equal to the top one.
    return y + kTop;
}

void StatisticsTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    for (const Cell& c : cells_) {
        p.setPen(c.colour);
        // Each text is cut to its cell width with an ellipsis, so an overlong value never runs
        // into the next column.
        const QString text = fm.elidedText(c.text, Qt::ElideRight, c.rect.width());
        p.drawText(c.rect, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}

} // namespace orv::ui
