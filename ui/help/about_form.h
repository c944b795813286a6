// SPDX-License-Identifier: MIT
// TAbout_Form: the program's name and version, and the product line of the instrument that
// identified itself last (blank while none has).
#pragma once

#include <QDialog>

class QLabel;

namespace orv::ui {

class TAbout_Form : public QDialog {
    Q_OBJECT
public:
    explicit TAbout_Form(QWidget* parent = nullptr);

    // "Product ID: " + identifier, or empty after a disconnect.
    void set_product_line(const QString& line);
    QString product_line() const;

    QLabel* PTID = nullptr;

private:
    QLabel* name_ = nullptr;
};

} // namespace orv::ui
