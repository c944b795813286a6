// SPDX-License-Identifier: MIT
#include "ui/statistics/log_form.h"

#include "core/analysis/measurement_statistics.h"
#include "core/analysis/statistics_text.h"
#include "ui/analysis/analysis_links.h"
#include "ui/main_window/main_form.h"
#include "ui/statistics/statistics_links.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace orv::ui {

TLogForm::TLogForm(TMainForm& form, StatisticsLinks& links, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint), form_(form), links_(links) {
    setObjectName(QStringLiteral("TLogForm"));
    setWindowTitle(tr("Log Measurements"));
    auto* col = new QVBoxLayout(this);

    col->addWidget(new QLabel(tr("Items"), this));
    items_ = new QListWidget(this);
    items_->setObjectName(QStringLiteral("log_items"));
    for (int item = 0; item < orv::kStatItems; ++item) {
        auto* row = new QListWidgetItem(QString::fromStdString(orv::stat_item_caption(item)), items_);
        row->setData(Qt::UserRole, item);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    // One checkable row per statistics item, numbered 0 to kStatItems-1. Each row stores its item
    // number under Qt::UserRole, and chosen_items and choose_items read that stored number rather
    // than the row's index.
    col->addWidget(items_, 1);

    every_frame_ = new QRadioButton(tr("Every frame"), this);
    every_frame_->setObjectName(QStringLiteral("log_every_frame"));
    // Every frame is the default, so interval_s returns 0 until the interval choice is picked.
    // Both radio buttons have this dialog as their parent, so ticking one clears the other.
    every_frame_->setChecked(true);
    col->addWidget(every_frame_);
    auto* interval_row = new QHBoxLayout;
    every_interval_ = new QRadioButton(tr("Every"), this);
    every_interval_->setObjectName(QStringLiteral("log_every_interval"));
    interval_ = new QDoubleSpinBox(this);
    interval_->setObjectName(QStringLiteral("log_interval"));
    // The spin box keeps values from 0.1 s to 86400 s at one decimal. A value taken from it is
    // therefore always above zero, which leaves zero free to mean every frame.
    interval_->setRange(0.1, 86400.0);
    interval_->setDecimals(1);
    interval_->setValue(1.0);
    interval_->setSuffix(tr(" s"));
    interval_row->addWidget(every_interval_);
    interval_row->addWidget(interval_);
    interval_row->addWidget(new QLabel(tr("(mean, min and max of the interval)"), this));
    interval_row->addStretch(1);
    col->addLayout(interval_row);

    auto* file_row = new QHBoxLayout;
    file_row->addWidget(new QLabel(tr("File:"), this));
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("log_file"));
    file_->setMinimumWidth(320);
    file_row->addWidget(file_, 1);
    auto* browse = new QPushButton(tr("Browse..."), this);
    file_row->addWidget(browse);
    col->addLayout(file_row);

    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("log_status"));
    buttons->addWidget(status_, 1);
    start_ = new QPushButton(tr("Start"), this);
    start_->setObjectName(QStringLiteral("log_start"));
    stop_ = new QPushButton(tr("Stop"), this);
    stop_->setObjectName(QStringLiteral("log_stop"));
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    col->addLayout(buttons);

    // The save dialog opens at the current file text. A cancelled dialog returns an empty name,
    // and the field then keeps its old text.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name =
            QFileDialog::getSaveFileName(this, tr("Log Measurements"), file_->text(), tr("CSV files (*.csv)"));
        if (!name.isEmpty()) file_->setText(name);
    });
    connect(start_, &QPushButton::clicked, this, [this] { start(); });
    connect(stop_, &QPushButton::clicked, this, [this] { links_.stop_log(); });
    connect(&links_, &StatisticsLinks::logging_changed, this, [this](bool on) {
        // A log that stopped on a write error says so.
        const std::string& error = links_.log().error();
        status_->setText(on ? tr("Logging to %1").arg(file_->text())
                         : error.empty() ? tr("Not logging")
                                         : tr("Cannot write the file") + QStringLiteral(" (") +
                                               QString::fromStdString(error) + QStringLiteral(")"));
        refresh();
    });
    // The default file is measurements.csv in the Excel user folder. When that folder path is
    // empty the field stays blank, and start refuses until the user gives a name.
    if (const auto folder = form_.context().program_folder.user_folder(orv::UserFolder::Excel); !folder.empty())
        file_->setText(QString::fromStdString((folder / "measurements.csv").string()));
    refresh();
}

std::vector<int> TLogForm::chosen_items() const {
    // Rows are walked top to bottom, so the items come out in list order. No item repeats, because
    // each row holds a different item number.
    std::vector<int> out;
    for (int i = 0; i < items_->count(); ++i)
        if (items_->item(i)->checkState() == Qt::Checked) out.push_back(items_->item(i)->data(Qt::UserRole).toInt());
    return out;
}

// Ticks exactly the rows whose item number appears in `items` and clears every other row. Numbers
// with no matching row have no effect, and an empty vector clears the whole list.
void TLogForm::choose_items(const std::vector<int>& items) {
    for (int i = 0; i < items_->count(); ++i) {
        QListWidgetItem* row = items_->item(i);
        const bool on = std::find(items.begin(), items.end(), row->data(Qt::UserRole).toInt()) != items.end();
        row->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// For example, with the interval choice picked and 2.5 in the box, the result is 2.5. With every
// frame picked it is 0.0, even though the box still holds 2.5.
double TLogForm::interval_s() const { return every_interval_->isChecked() ? interval_->value() : 0.0; }

void TLogForm::set_interval_s(double seconds) {
    // Zero or less picks every frame and leaves the spin box value as it was. A positive value is
    // clamped to the box's range and rounded to one decimal, so 0.04 becomes 0.1.
    if (seconds > 0.0) {
        interval_->setValue(seconds);
        every_interval_->setChecked(true);
    } else {
        every_frame_->setChecked(true);
    }
}

void TLogForm::set_file(const QString& path) { file_->setText(path); }

bool TLogForm::start() {
    const std::vector<int> items = chosen_items();
    if (items.empty()) {
        status_->setText(tr("Choose at least one item"));
        return false;
    }
    (void)form_.context().program_folder.ensure_user_folder(orv::UserFolder::Excel);
    // The path goes to the log as bytes in the local 8-bit encoding.
    const std::string path = file_->text().toLocal8Bit().toStdString();
    // start_log stops any running log before it opens this one. On success, the status text comes
    // from the logging_changed handler and is not set here.
    if (path.empty() || !links_.start_log(path, items, interval_s())) {
        status_->setText(tr("Cannot write the file") + QStringLiteral(" (") +
                         QString::fromStdString(links_.log().error()) + QStringLiteral(")"));
        return false;
    }
    return true;
}

// Each time the dialog opens with nothing ticked, it preselects the items behind the panel's
// read-outs. A selection the user has made is kept between showings.
void TLogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Nothing chosen yet: the read-outs the panel shows.
    if (chosen_items().empty()) {
        std::vector<int> shown;
        if (const AnalysisLinks* a = form_.analysis()) {
            // The count is clamped to 0..kMeasureTexts so the loop never reads past a->items. A
            // negative count selects nothing.
            const int count = std::clamp<int>(form_.context().current_settings.measure_count, 0, kMeasureTexts);
            for (int i = 0; i < count; ++i)
                shown.push_back(orv::stat_item_of_selection(a->items[static_cast<std::size_t>(i)]));
        }
        choose_items(shown);
    }
    refresh();
}

// While a log runs, Start and every setting are disabled, so nothing the dialog shows can differ
// from what the running log records. Only Stop stays usable.
void TLogForm::refresh() {
    const bool on = links_.logging();
    start_->setEnabled(!on);
    stop_->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(items_), static_cast<QWidget*>(every_frame_),
                       static_cast<QWidget*>(every_interval_), static_cast<QWidget*>(interval_),
                       static_cast<QWidget*>(file_)})
        w->setEnabled(!on);
}

} // namespace orv::ui
