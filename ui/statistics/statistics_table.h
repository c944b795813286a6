// SPDX-License-Identifier: MIT
// The measurement panel with its "Statistics" switch on: a line of controls ("Statistics",
// "Reset", "Trend...") and per shown measurement a row current / min / max / mean / sigma / n, in
// the panel's font and each read-out's colour. The columns keep their width whatever the values
// (sized for the widest a value can be); a panel too narrow for a row gives each figure its
// heading and wraps them onto further lines, so no two texts ever overlap, and the panel scrolls
// what does not fit.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <span>
#include <vector>

class QCheckBox;
class QPushButton;

namespace orv {
class MeasurementStatistics;
}

namespace orv::ui {

class StatisticsTable : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsTable(QWidget* parent = nullptr);

    // The statistics items shown (in the panel's order) and their colours (BGR, as the
    // preferences hold them).
    void set_rows(std::span<const int> items, std::span<const uint32_t> colours);
    // Takes the figures of the rows' items.
    void show_statistics(const orv::MeasurementStatistics& statistics);
    // Lays the table out across `width` and returns its height.
    int lay_out(int width);

    QCheckBox* switch_box() const { return switch_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* trend_button() const { return trend_; }

    struct Cell {
        QRect rect;
        QString text;
        QColor colour;
        bool right = true; // aligned right in its column
        int row = -1;      // the measurement's row; -1 the headings
        int field = 0;     // 0 the caption, 1..6 the figures
    };
    const std::vector<Cell>& cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    QCheckBox* switch_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* trend_ = nullptr;
    std::vector<int> items_;
    std::vector<QColor> colours_;
    // Per row: the caption and the six figures.
    std::vector<std::array<QString, 7>> texts_;
    const orv::MeasurementStatistics* statistics_ = nullptr;
    std::array<QString, 6> headings_;
    std::vector<Cell> cells_;
};

} // namespace orv::ui
