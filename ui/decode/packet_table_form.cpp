// SPDX-License-Identifier: MIT
#include "ui/decode/packet_table_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/decode/decode_links.h"

namespace orv::ui {

namespace {

// Picks the unit from the magnitude, and the sign is kept. For example, 2.5 gives "2.500000 s",
// 0.0042 gives "4.2000 ms", and -3.1e-5 gives "-31.00 us".
QString seconds_text(double s) {
    const double a = std::abs(s);
    if (a >= 1.0) return QString::number(s, 'f', 6) + QStringLiteral(" s");
    if (a >= 1e-3) return QString::number(s * 1e3, 'f', 4) + QStringLiteral(" ms");
    return QString::number(s * 1e6, 'f', 2) + QStringLiteral(" us");
}

// Quotes a field only when it holds a comma, a quote or a newline, and doubles each inner quote.
// For example, a"b,c becomes "a""b,c".
QString csv_field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

TPacketTableForm::TPacketTableForm(DecodeLinks& links, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint), links_(links) {
    setObjectName(QStringLiteral("TPacketTableForm"));
    setWindowTitle(tr("Packets"));
    auto* col = new QVBoxLayout(this);
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("packets"));
    table_->setHorizontalHeaderLabels({tr("Time"), tr("Decoder"), tr("Row"), tr("Text")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    col->addWidget(table_);
    auto* row = new QHBoxLayout;
    auto* copy_button = new QPushButton(tr("&Copy"), this);
    copy_button->setObjectName(QStringLiteral("copy"));
    auto* save_button = new QPushButton(tr("Save As &CSV"), this);
    save_button->setObjectName(QStringLiteral("save_csv"));
    row->addWidget(copy_button);
    row->addWidget(save_button);
    row->addStretch(1);
    col->addLayout(row);
    resize(560, 420);
    connect(copy_button, &QPushButton::clicked, this, [this] { copy(); });
    connect(save_button, &QPushButton::clicked, this, [this] { save_as(); });
    // Row r maps to pairs_[r], which refresh fills in the same order as the rows. The bounds check
    // covers clicks that arrive before any refresh and the case where no callback is set.
    connect(table_, &QTableWidget::cellClicked, this, [this](int r, int) {
        if (on_show_pair && r >= 0 && static_cast<std::size_t>(r) < pairs_.size()) on_show_pair(pairs_[static_cast<std::size_t>(r)]);
    });
}

void TPacketTableForm::refresh() {
    // A hidden table is not filled, so it keeps its old rows until refresh runs again while
    // visible.
    if (!isVisible()) return;
    const auto& shown = links_.shown();
    // Repaints are held off while every cell is rewritten, then turned back on once at the end.
    table_->setUpdatesEnabled(false);
    // setRowCount drops surplus rows from a longer earlier fill, and existing items are reused, so
    // only missing cells get a new item.
    table_->setRowCount(static_cast<int>(shown.size()));
    // pairs_ is kept the same length as the rows, so a row index is always a valid index into it
    // after a refresh.
    pairs_.resize(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const orv::decode::Annotation& a = shown[i];
        // Only the first of an annotation's texts is shown. An annotation with no texts gets an
        // empty Text cell.
        const QString cells[4] = {seconds_text(links_.seconds_of(a)), QString::fromStdString(a.instance),
                                  QString::fromStdString(links_.lane_caption(a)),
                                  a.texts.empty() ? QString() : QString::fromStdString(a.texts.front())};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* item = table_->item(static_cast<int>(i), c);
            if (!item) table_->setItem(static_cast<int>(i), c, item = new QTableWidgetItem);
            item->setText(cells[c]);
        }
        pairs_[i] = links_.pair_of(a);
    }
    table_->setUpdatesEnabled(true);
}

// Reads back from the table's items, not from links_, so it gives exactly what the last refresh
// put on screen. The heading line is always written.
QString TPacketTableForm::csv(bool selected) const {
    QString out = QStringLiteral("time,decoder,row,text\n");
    for (int r = 0; r < table_->rowCount(); ++r) {
        // With `selected`, rows the selection model does not report as wholly selected are
        // skipped.
        if (selected && !table_->selectionModel()->isRowSelected(r, {})) continue;
        QStringList fields;
        for (int c = 0; c < 4; ++c) fields << csv_field(table_->item(r, c) ? table_->item(r, c)->text() : QString());
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

void TPacketTableForm::copy() {
    // With any selection only the selected rows are copied, otherwise every row is.
    const bool any = table_->selectionModel() && table_->selectionModel()->hasSelection();
    QApplication::clipboard()->setText(csv(any));
}

bool TPacketTableForm::save_csv(const QString& file) {
    // QSaveFile writes aside and replaces the target only on commit. A failure at open or commit
    // returns false, leaving any existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Always the whole table, not the selection, encoded as UTF-8.
    out.write(csv(false).toUtf8());
    return out.commit();
}

void TPacketTableForm::save_as() {
    const QString file = QFileDialog::getSaveFileName(this, tr("Save As CSV"), QString(), tr("CSV files (*.csv)"));
    // A cancelled dialog gives an empty name and nothing happens; only a failed write shows a
    // warning.
    if (!file.isEmpty() && !save_csv(file)) QMessageBox::warning(this, tr("Save As CSV"), tr("The file could not be written."));
}

} // namespace orv::ui
