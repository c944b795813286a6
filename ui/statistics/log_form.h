// SPDX-License-Identifier: MIT
// "Log Measurements...": which statistics items, every frame or one line per interval (the mean
// of the interval's frames with their minimum and maximum), and the CSV file; Start and Stop. The
// log itself is core/files/measurement_log.h, the same file the CLI's `measure --log` writes; it
// runs beside everything else, shown in the main window's status bar until stopped.
#pragma once

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QDoubleSpinBox;

namespace orv::ui {

class StatisticsLinks;
class TMainForm;

class TLogForm : public QDialog {
    Q_OBJECT
public:
    TLogForm(TMainForm& form, StatisticsLinks& links, QWidget* parent = nullptr);

    // The items ticked, in the list's order.
    std::vector<int> chosen_items() const;
    void choose_items(const std::vector<int>& items);
    // 0 for every frame.
    double interval_s() const;
    void set_interval_s(double seconds);
    void set_file(const QString& path);
    // Start's work; false (and the reason shown) when the log cannot start.
    bool start();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    TMainForm& form_;
    StatisticsLinks& links_;
    QListWidget* items_ = nullptr;
    QRadioButton* every_frame_ = nullptr;
    QRadioButton* every_interval_ = nullptr;
    QDoubleSpinBox* interval_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace orv::ui
