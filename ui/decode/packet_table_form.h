// SPDX-License-Identifier: MIT
// "Packets": the annotations of the decoded frame on display, one a line (time from the start of
// the frame, decoder, row, text), with Copy and Save As CSV. A click on a line scrolls the view
// to that annotation.
#pragma once

#include <QDialog>

#include <functional>

class QTableWidget;

namespace orv::ui {

class DecodeLinks;

class TPacketTableForm : public QDialog {
    Q_OBJECT
public:
    TPacketTableForm(DecodeLinks& links, QWidget* parent = nullptr);

    // Fills the table from what the view shows (only while the window is visible).
    void refresh();
    QTableWidget* table() const { return table_; }
    // The lines as CSV, a heading line first (the selected lines only when `selected`).
    QString csv(bool selected) const;
    bool save_csv(const QString& file);
    // Called with the record pair (sample of the frame on display) of a clicked line.
    std::function<void(double)> on_show_pair;

private:
    void copy();
    void save_as();

    DecodeLinks& links_;
    QTableWidget* table_ = nullptr;
    std::vector<double> pairs_;
};

} // namespace orv::ui
