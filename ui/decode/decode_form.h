// SPDX-License-Identifier: MIT
// "Decode": the decoder stacks the window runs. A decoder is picked from the library's list (its
// long name and description shown), its channels mapped to A or B and its options set (the
// library's defaults and allowed values); the stack text this makes can be extended by hand
// (",eeprom24xx" on an I2C stack). The analog inputs' levels are set here too. A bad choice is
// said in the dialog in the decoding core's words.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "core/decode/decoder_library.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv::ui {

class DecodeLinks;

class TDecodeForm : public QDialog {
    Q_OBJECT
public:
    TDecodeForm(DecodeLinks& links, QWidget* parent = nullptr);

    // Shows the stacks and levels the window runs now (a remote command may have changed them).
    void refresh();
    // The decoder picked in the list, by id; false when the library has none of that id.
    bool select_decoder(const QString& id);
    // Sets a channel's input ("A", "B" or "" for none) or an option's value of the picked decoder.
    bool set_choice(const QString& key, const QString& value);
    // The stack text the choices make (what Add adds).
    QString stack_text() const;
    // Adds the stack text; false with the reason shown in the dialog.
    bool add();
    void remove(int row);
    QString message() const;

private:
    void show_decoder();
    void update_stack_text();
    void apply_thresholds();

    DecodeLinks& links_;
    std::vector<orv::decode::DecoderInfo> catalogue_;
    QListWidget* stacks_ = nullptr;
    QPushButton* remove_ = nullptr;
    QComboBox* decoder_ = nullptr;
    QLabel* description_ = nullptr;
    QFormLayout* channels_ = nullptr;
    QFormLayout* options_ = nullptr;
    std::vector<std::pair<std::string, QComboBox*>> channel_boxes_;
    std::vector<std::pair<std::string, QWidget*>> option_boxes_; // QComboBox or QLineEdit
    QLineEdit* stack_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* message_ = nullptr;
    QCheckBox* automatic_[2]{};
    QDoubleSpinBox* level_[2]{};
    bool filling_ = false;
};

} // namespace orv::ui
