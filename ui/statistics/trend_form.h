// SPDX-License-Identifier: MIT
// "Measurement Trend": one statistics item against time (the live instrument) or the frame
// number (a playback; the recorded time for a standard real-time record), over the last minute,
// ten minutes, hour or everything kept; two cursors (left and right button) with their
// difference; beside it the histogram of the same values with the mean and +-sigma marked. The
// pictures are redrawn a few times a second while new frames come, never per frame.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <cmath>
#include <vector>

#include "core/analysis/trend.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;

namespace orv::ui {

class StatisticsLinks;
class TMainForm;

class TTrendForm : public QWidget {
    Q_OBJECT
public:
    TTrendForm(TMainForm& form, StatisticsLinks& links, QWidget* parent = nullptr);

    // The item plotted (a statistics item); -1 when the list is empty.
    int item() const;
    void set_item(int item);
    // The positions shown, left and right edge.
    std::pair<double, double> span() const;
    // Cursor `k` (0 or 1) at position `x`; NaN removes it.
    void set_cursor(int k, double x);
    QString cursor_text() const;
    // Draws both pictures now.
    void redraw();
    const QImage& trend_image() const { return trend_image_; }
    const QImage& histogram_image() const { return histogram_image_; }
    // The trend and the histogram side by side, as saved and copied.
    QImage picture() const;

    // The points in the span as CSV (position, value); false when the file cannot be written.
    bool save_csv(const QString& path) const;
    bool save_jpg(const QString& path) const;
    void copy_picture() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shown read-outs' items, then the period, +width and duty of both channels.
    void fill_items();
    QString position_title() const;

    TMainForm& form_;
    StatisticsLinks& links_;
    QComboBox* items_ = nullptr;
    QComboBox* span_ = nullptr;
    QSpinBox* bins_ = nullptr;
    QWidget* trend_view_ = nullptr;
    QWidget* histogram_view_ = nullptr;
    QLabel* cursors_ = nullptr;
    QTimer* timer_ = nullptr;
    bool dirty_ = true;
    QImage trend_image_;
    QImage histogram_image_;
    std::vector<orv::ColumnRange> columns_;
    std::vector<uint32_t> counts_;
    std::array<double, 2> cursors_at_{NAN, NAN};
    std::array<double, 2> cursor_values_{NAN, NAN};
    QRect plot_;
};

} // namespace orv::ui
