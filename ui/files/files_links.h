// SPDX-License-Identifier: MIT
// What the main window keeps for its file commands: the shared file dialog (tests replace it),
// the spreadsheet opener, the open real-time text record with its low-speed counters, and the
// "Low-Speed DAQ Interval Setting" window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "core/files/text_export.h"

class QLabel;
class QSlider;

namespace orv::ui {

// What one use of the shared file dialog is asked: title, "*.dat|*.dat" style filter, default
// extension, initial folder.
struct FileDialogRequest {
    bool save = true;
    QString title;
    QString filter;
    QString default_suffix;
    QString folder;
};

class Trecord_interval_setting_form;

class FilesLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The file dialog; an empty name is a cancel.
    std::function<QString(const FileDialogRequest&)> choose_file;
    // Starts the spreadsheet application detached with an argument list (no shell); false when
    // none is found or it does not start.
    std::function<bool(const QStringList& arguments)> start_spreadsheet;

    orv::files::TextRecord text;
    char decimal_point = '.';
    int daq_interval_ticks = 0;
    int daq_line_number = 0;
    bool write_error_queued = false;
    Trecord_interval_setting_form* interval_form = nullptr;
    QString last_batch_filter = QStringLiteral("*.dat|*.dat");
};

// Deletes `name` and its numbered companions name0, name1, ... up to the first missing number.
void batch_delete(const std::string& name);

// The program's "*.txt|*.txt" filters in the toolkit's own form ("*.txt (*.txt);;...").
QString dialog_filter(const QString& filter);
// The language code LibreOffice's text filter takes for the locale that wrote the numbers.
int spreadsheet_language_id(char decimal_point, const QString& locale_name);

} // namespace orv::ui
