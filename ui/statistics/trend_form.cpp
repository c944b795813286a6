// SPDX-License-Identifier: MIT
#include "ui/statistics/trend_form.h"

#include "core/analysis/measurement_statistics.h"
#include "core/analysis/statistics_text.h"
#include "core/files/measurement_log.h"
#include "render/jpeg_picture.h"
#include "render/trend_render.h"
#include "ui/analysis/analysis_links.h"
#include "ui/main_window/main_form.h"
#include "ui/statistics/statistics_links.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace orv::ui {
namespace {

// Period of the redraw timer in milliseconds. The pictures are rebuilt at most four times a
// second, and only when something has marked them dirty.
constexpr int kRedrawMs = 250;

// Converts a std::string to a QString, reading its bytes as UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TTrendForm::TTrendForm(TMainForm& form, StatisticsLinks& links, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), links_(links) {
    setObjectName(QStringLiteral("TTrendForm"));
    setWindowTitle(tr("Measurement Trend"));
    resize(1000, 520);
    auto* col = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Measurement:"), this));
    items_ = new QComboBox(this);
    items_->setObjectName(QStringLiteral("trend_item"));
    row->addWidget(items_);
    row->addWidget(new QLabel(tr("Span:"), this));
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("trend_span"));
    span_->addItems({tr("Last minute"), tr("Last 10 minutes"), tr("Last hour"), tr("All")});
    // The stored span is used directly as the combo index, so the four captions must stay in the
    // order of the TrendSpan values.
    span_->setCurrentIndex(static_cast<int>(links_.setup().span));
    row->addWidget(span_);
    row->addWidget(new QLabel(tr("Bins:"), this));
    bins_ = new QSpinBox(this);
    bins_->setObjectName(QStringLiteral("trend_bins"));
    // setValue clamps a saved bin count into this range. Both values are set before the
    // valueChanged connections below, so restoring them neither saves the setup again nor redraws.
    bins_->setRange(orv::kMinHistogramBins, orv::kMaxHistogramBins);
    bins_->setValue(links_.setup().bins);
    row->addWidget(bins_);
    row->addStretch(1);
    // Creates a named button and appends it to the row after the stretch, which keeps the buttons
    // at the right edge.
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    QPushButton* reset = button(tr("Reset"), "trend_reset");
    QPushButton* csv = button(tr("Save As CSV"), "trend_csv");
    QPushButton* jpg = button(tr("Save As JPG"), "trend_jpg");
    QPushButton* copy = button(tr("Copy"), "trend_copy");
    col->addLayout(row);

    auto* split = new QSplitter(Qt::Horizontal, this);
    trend_view_ = new QWidget(split);
    trend_view_->setObjectName(QStringLiteral("trend_view"));
    trend_view_->setMinimumSize(300, 200);
    trend_view_->setToolTip(tr("Cursor 1: left button; cursor 2: right button"));
    histogram_view_ = new QWidget(split);
    histogram_view_->setObjectName(QStringLiteral("histogram_view"));
    histogram_view_->setMinimumSize(160, 200);
    split->addWidget(trend_view_);
    split->addWidget(histogram_view_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    col->addWidget(split, 1);
    // Both views are plain widgets. The form paints them, notices their resizes and takes their
    // mouse clicks in eventFilter.
    for (QWidget* w : {trend_view_, histogram_view_}) w->installEventFilter(this);

    cursors_ = new QLabel(this);
    cursors_->setObjectName(QStringLiteral("trend_cursors"));
    cursors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(cursors_);

    timer_ = new QTimer(this);
    timer_->setInterval(kRedrawMs);
    // The timer runs all the time but redraws only a dirty, visible form. Many counted frames
    // within one tick therefore cost a single redraw, and a hidden window costs nothing.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (dirty_ && isVisible()) redraw();
    });
    timer_->start();
    // New values only mark the pictures stale, and the next timer tick draws them.
    connect(&links_, &StatisticsLinks::counted, this, [this] { dirty_ = true; });
    // After a reset the old cursor positions refer to data that is gone. Both cursors are
    // therefore removed (set to NaN) before the next redraw.
    connect(&links_, &StatisticsLinks::was_reset, this, [this] {
        cursors_at_ = {NAN, NAN};
        dirty_ = true;
    });
    connect(items_, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    connect(span_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is clamped into the TrendSpan range before it is stored. The setup is then
        // saved and the picture rebuilt at once, without waiting for the timer.
        links_.setup().span = static_cast<orv::TrendSpan>(std::clamp(i, 0, orv::kTrendSpans - 1));
        links_.save_setup();
        redraw();
    });
    connect(bins_, &QSpinBox::valueChanged, this, [this](int bins) {
        links_.setup().bins = bins;
        links_.save_setup();
        redraw();
    });
    // Only the statistics are reset here. The was_reset handler above clears the cursors and marks
    // the form dirty.
    connect(reset, &QPushButton::clicked, this, [this] { links_.reset(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        // The dialog opens in the spreadsheet user folder when ensure_user_folder yields one, and
        // with no starting folder otherwise.
        const auto folder = form_.context().program_folder.ensure_user_folder(orv::UserFolder::Excel);
        const QString name = QFileDialog::getSaveFileName(this, tr("Save As CSV"),
                                                          folder ? qs(folder->string()) : QString(),
                                                          tr("CSV files (*.csv)"));
        // A cancelled dialog gives an empty name, and then nothing happens. A failed write shows
        // its message in the cursor label until the next redraw replaces the text.
        if (!name.isEmpty() && !save_csv(name)) cursors_->setText(tr("Cannot write the file"));
    });
    connect(jpg, &QPushButton::clicked, this, [this] {
        const auto folder = form_.context().program_folder.ensure_user_folder(orv::UserFolder::Jpg);
        const QString name = QFileDialog::getSaveFileName(this, tr("Save As JPG"),
                                                          folder ? qs(folder->string()) : QString(),
                                                          tr("JPEG pictures (*.jpg)"));
        if (!name.isEmpty() && !save_jpg(name)) cursors_->setText(tr("Cannot write the file"));
    });
    connect(copy, &QPushButton::clicked, this, [this] { copy_picture(); });
    fill_items();
}

void TTrendForm::fill_items() {
    // The wanted list holds each distinct item behind the first measure_count read-outs, clamped
    // to 0..kMeasureTexts, followed by period, positive width and duty for channels 0 and 1.
    std::vector<int> wanted;
    if (const AnalysisLinks* a = form_.analysis()) {
        const int shown = std::clamp<int>(form_.context().current_settings.measure_count, 0, kMeasureTexts);
        for (int i = 0; i < shown; ++i) {
            const int item = orv::stat_item_of_selection(a->items[static_cast<std::size_t>(i)]);
            if (std::find(wanted.begin(), wanted.end(), item) == wanted.end()) wanted.push_back(item);
        }
    }
    for (int ch = 0; ch < 2; ++ch)
        for (const auto q : {orv::StatQuantity::Period, orv::StatQuantity::PositiveWidth, orv::StatQuantity::Duty})
            wanted.push_back(orv::stat_item(ch, q));
    std::vector<int> have;
    for (int i = 0; i < items_->count(); ++i) have.push_back(items_->itemData(i).toInt());
    // When the combo already holds exactly this list, nothing is touched. The call made on every
    // redraw then costs only the comparison and keeps the selection.
    if (have == wanted) return;
    const int keep = item();
    // Signals are blocked so that clear and addItem do not fire currentIndexChanged. That signal
    // would call redraw, which calls fill_items again.
    const QSignalBlocker block(items_);
    items_->clear();
    for (const int item : wanted) items_->addItem(qs(orv::stat_item_caption(item)), item);
    const int at = items_->findData(keep);
    // The previous item is selected again if it is still listed, and the first entry otherwise.
    items_->setCurrentIndex(at >= 0 ? at : 0);
}

// An empty combo has index -1 and gives -1, which every caller here treats as nothing to plot.
int TTrendForm::item() const { return items_->currentIndex() >= 0 ? items_->currentData().toInt() : -1; }

void TTrendForm::set_item(int item) {
    // The list is refreshed first so that an item a read-out has just started showing can be
    // found. An item that is not listed leaves the selection as it is.
    fill_items();
    const int at = items_->findData(item);
    if (at >= 0) items_->setCurrentIndex(at);
}

std::pair<double, double> TTrendForm::span() const {
    const orv::TrendStore& t = links_.trend();
    const auto x = t.x();
    // With no points the range is 0..1. Otherwise it runs from the first to the last position when
    // the store reports them sorted, and from a min/max scan when it does not.
    double first = 0.0, last = 1.0;
    if (!x.empty()) {
        if (t.sorted()) {
            first = x.front();
            last = x.back();
        } else {
            const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
            first = *lo;
            last = *hi;
        }
        // Equal positions would give a zero-width range. The last position is pushed one frame or
        // 1 ms past the first, so a single point at frame 40 gives 40..41.
        last = std::max(last, first + (links_.trend_axis() == TrendAxis::Frames ? 1.0 : 1e-3));
    }
    // A played-back set without times has frames, not seconds: every frame is shown.
    const bool seconds = links_.trend_axis() == TrendAxis::Seconds || links_.trend_recorded_seconds();
    const double length = seconds ? orv::trend_span_seconds(static_cast<orv::TrendSpan>(span_->currentIndex())) : 0.0;
    // Only second-based positions are cut to the chosen length. For example, data from 0 to 500 s
    // with a length of 60 gives 440..500. Frames, or a length of 0, keep the whole range.
    if (length > 0.0) return {std::max(first, last - length), last};
    return {first, last};
}

// The caption follows the same three cases as span(): live seconds, recorded seconds of a
// playback, or frame numbers.
QString TTrendForm::position_title() const {
    if (links_.trend_axis() == TrendAxis::Seconds) return tr("Time (s)");
    return links_.trend_recorded_seconds() ? tr("Recorded time (s)") : tr("Frame");
}

void TTrendForm::set_cursor(int k, double x) {
    // k is clamped, so any index moves one of the two cursors. The redraw is immediate, so the
    // read-out follows the click.
    cursors_at_[static_cast<std::size_t>(std::clamp(k, 0, 1))] = x;
    redraw();
}

QString TTrendForm::cursor_text() const {
    const int it = item();
    if (it < 0) return {};
    const std::string unit(orv::stat_unit(it));
    const bool seconds = links_.trend_axis() == TrendAxis::Seconds || links_.trend_recorded_seconds();
    // Positions print as seconds with format_stat_value, or as whole frame numbers.
    const auto position = [&](double x) {
        return seconds ? qs(orv::format_stat_value(x, "s")) : QString::number(x, 'f', 0);
    };
    QStringList parts;
    // Each cursor that is not NaN reports its position and the value render_trend read there
    // during the last redraw.
    for (std::size_t k = 0; k < 2; ++k)
        if (!std::isnan(cursors_at_[k]))
            parts << QStringLiteral("C%1: %2, %3").arg(k + 1).arg(position(cursors_at_[k]),
                                                                  qs(orv::format_stat_value(cursor_values_[k], unit)));
    // The difference is cursor 2 minus cursor 1 for both position and value. For example, C1 at
    // frame 10 with 2 and C2 at frame 25 with 5 give a delta of 15 and 3.
    if (!std::isnan(cursors_at_[0]) && !std::isnan(cursors_at_[1]))
        parts << QStringLiteral("\u0394: %1, %2")
                     .arg(position(cursors_at_[1] - cursors_at_[0]),
                          qs(orv::format_stat_value(cursor_values_[1] - cursor_values_[0], unit)));
    return parts.join(QStringLiteral("    "));
}

void TTrendForm::redraw() {
    // The flag is cleared first, so any change signalled after this point still gets a later
    // redraw.
    dirty_ = false;
    fill_items();
    const int it = item();
    const orv::TrendStore& t = links_.trend();
    const auto [x0, x1] = span();
    const qreal dpr = trend_view_->devicePixelRatioF();
    // Images are kept in device pixels so they stay sharp on high-DPI screens. They are
    // reallocated only when the view size changes and are reused otherwise.
    const QSize trend_size = trend_view_->size() * dpr;
    if (trend_image_.size() != trend_size) trend_image_ = QImage(trend_size, QImage::Format_RGB32);
    const QSize histogram_size = histogram_view_->size() * dpr;
    if (histogram_image_.size() != histogram_size) histogram_image_ = QImage(histogram_size, QImage::Format_RGB32);
    // A zero-size view gives a null image. In that case, or with no item, drawing stops and the
    // label keeps its old text.
    if (it < 0 || trend_image_.isNull() || histogram_image_.isNull()) return;

    orv::render::TrendPlot plot;
    plot.x = t.x();
    plot.y = t.values(it);
    plot.sorted = t.sorted();
    plot.x0 = x0;
    plot.x1 = x1;
    plot.x_title = position_title().toStdString();
    plot.y_title = orv::stat_item_caption(it);
    plot.y_unit = std::string(orv::stat_unit(it));
    plot.cursors = cursors_at_;
    const orv::render::TrendPicture drawn = orv::render::render_trend(plot, trend_image_, columns_);
    // The plot rectangle returned is kept so eventFilter can map clicks to positions, and the
    // cursor values are kept for cursor_text.
    plot_ = drawn.plot;
    cursor_values_ = drawn.cursor_values;

    // The bin counts restart at zero on every redraw. The histogram gets the same positions,
    // values and span as the trend plot.
    counts_.assign(static_cast<std::size_t>(bins_->value()), 0u);
    orv::render::HistogramPlot h;
    h.figures = orv::histogram(t.x(), t.values(it), x0, x1, counts_);
    h.counts = counts_;
    h.title = plot.y_title;
    h.unit = plot.y_unit;
    orv::render::render_histogram(h, histogram_image_);
    // With an empty store the label shows a placeholder instead of the cursor read-out.
    cursors_->setText(t.size() == 0 ? tr("No values yet") : cursor_text());
    // update() only schedules paint events, which eventFilter answers from the cached images.
    trend_view_->update();
    histogram_view_->update();
}

QImage TTrendForm::picture() const {
    // The width is the sum and the height the larger of the two, so the shorter picture leaves a
    // black strip below it.
    QImage out(trend_image_.width() + histogram_image_.width(), std::max(trend_image_.height(), histogram_image_.height()),
               QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(0, 0, trend_image_);
    p.drawImage(trend_image_.width(), 0, histogram_image_);
    return out;
}

bool TTrendForm::save_csv(const QString& path) const {
    const int it = item();
    // With nothing selected, false is returned before any file is created.
    if (it < 0) return false;
    // Binary mode keeps every row ending in a bare "\n" on every platform.
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f) return false;
    const orv::TrendStore& t = links_.trend();
    const auto [x0, x1] = span();
    const bool seconds = links_.trend_axis() == TrendAxis::Seconds || links_.trend_recorded_seconds();
    // Numbers with the decimal point whatever the locale, as the measurement log writes them.
    std::string line = seconds ? "position (s)," : "frame,";
    line += orv::stat_item_name(it) + " (" + std::string(orv::stat_unit(it)) + ")\n";
    bool ok = std::fputs(line.c_str(), f) >= 0;
    const auto x = t.x();
    const auto y = t.values(it);
    // Only points inside the shown span become rows. The loop stops at the first failed write, and
    // the result is false if any write or the close failed.
    for (std::size_t i = 0; ok && i < x.size(); ++i) {
        if (x[i] < x0 || x[i] > x1) continue;
        line.clear();
        orv::files::append_log_number(line, x[i]);
        line += ',';
        orv::files::append_log_number(line, y[i]);
        line += '\n';
        ok = std::fputs(line.c_str(), f) >= 0;
    }
    return std::fclose(f) == 0 && ok;
}

bool TTrendForm::save_jpg(const QString& path) const {
    // Writes the same side-by-side picture that Copy puts on the clipboard.
    return orv::render::write_jpeg_file(path.toLocal8Bit().toStdString(), picture());
}

void TTrendForm::copy_picture() const {
    // Nothing is copied when no clipboard is available.
    if (QClipboard* c = QApplication::clipboard()) c->setImage(picture());
}

void TTrendForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Drawing on show brings the pictures up to date at once, because the timer skips the form
    // while it is hidden.
    redraw();
}

void TTrendForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize only marks the pictures dirty, and the next tick reallocates the images.
    dirty_ = true;
}

bool TTrendForm::eventFilter(QObject* watched, QEvent* event) {
    // The cached image, in device pixels, is scaled into the view's logical rectangle, or the view
    // is filled black when the image is null. Returning true skips the widget's own painting.
    if (event->type() == QEvent::Paint && (watched == trend_view_ || watched == histogram_view_)) {
        auto* view = static_cast<QWidget*>(watched);
        QPainter p(view);
        const QImage& image = watched == trend_view_ ? trend_image_ : histogram_image_;
        if (image.isNull()) p.fillRect(view->rect(), Qt::black);
        else p.drawImage(view->rect(), image);
        return true;
    }
    if (event->type() == QEvent::Resize && (watched == trend_view_ || watched == histogram_view_)) {
        dirty_ = true;
        // Returning false lets the view handle its resize as usual.
        return false;
    }
    if (watched == trend_view_ && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // The click is converted to device pixels because plot_ is measured in image pixels. With
        // left 50, width 400 and span 0..100, a click at 250 sets the cursor at 50. The right
        // button moves cursor 2 and any other button cursor 1. A click outside the plot is
        // swallowed without effect.
        const double px = m->position().x() * trend_view_->devicePixelRatioF();
        if (plot_.width() > 0 && px >= plot_.left() && px <= plot_.right()) {
            const auto [x0, x1] = span();
            const double at = x0 + (px - plot_.left()) / plot_.width() * (x1 - x0);
            set_cursor(m->button() == Qt::RightButton ? 1 : 0, at);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv::ui
