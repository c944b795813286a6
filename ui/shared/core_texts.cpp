// SPDX-License-Identifier: MIT
#include "ui/shared/core_texts.h"

#include <QCoreApplication>

#include <string>

namespace orv::ui {
namespace {

// Never read: lupdate finds the engine's texts here, since it does not look into core/.
// Each must stay byte-identical to its constant there, or its translation is silently lost.
[[maybe_unused]] constexpr const char* kListedForTranslation[] = {
    // core/scope/setup_files.h
    QT_TRANSLATE_NOOP("CoreTexts", "Can't Open Setup File!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Can't Open Setup Files."),
    QT_TRANSLATE_NOOP("CoreTexts", "Open Error"),
    // core/calibration/calibration_data.h
    QT_TRANSLATE_NOOP("CoreTexts", "No Calibration Data About This Device.\r\nThis Oscilloscope Need To Be Auto-Calibrated."),
    QT_TRANSLATE_NOOP("CoreTexts", "Can't Operate Setup Files."),
    QT_TRANSLATE_NOOP("CoreTexts", "Factory Recovery Error"),
    // core/scope/acquisition.h
    QT_TRANSLATE_NOOP("CoreTexts", "Link errors: no whole frame comes from the instrument. Check the USB cable."),
    // core/analysis/multimeter.h
    QT_TRANSLATE_NOOP("CoreTexts", "Invalid Input !"),
    // core/scope/search.h
    QT_TRANSLATE_NOOP("CoreTexts", "Searching  Oscilloscope ,Pls Wait . . ."),
    QT_TRANSLATE_NOOP("CoreTexts", "Enter &Demo"),
    // core/scope/tables.cpp: the run buttons
    QT_TRANSLATE_NOOP("CoreTexts", "&HOLD"),
    QT_TRANSLATE_NOOP("CoreTexts", "&AUTO"),
    QT_TRANSLATE_NOOP("CoreTexts", "&NORMAL"),
    QT_TRANSLATE_NOOP("CoreTexts", "&SINGLE"),
    QT_TRANSLATE_NOOP("CoreTexts", "FREE RUN"),
    QT_TRANSLATE_NOOP("CoreTexts", "RECORDE"),
    QT_TRANSLATE_NOOP("CoreTexts", "&PlayBack"),
    QT_TRANSLATE_NOOP("CoreTexts", "&DEMO"),
    // core/scope/frame_average.h
    QT_TRANSLATE_NOOP("CoreTexts", "Averaging works at the triggered time bases only (10mS/Div and faster)."),
    QT_TRANSLATE_NOOP("CoreTexts", "Averaging"),
    // core/logic/logic_file.h
    QT_TRANSLATE_NOOP("CoreTexts", "Logic Scope File Format Error."),
    QT_TRANSLATE_NOOP("CoreTexts", "Can't perform file operations: Open, Read or Close."),
    QT_TRANSLATE_NOOP("CoreTexts", "File Open Error"),
    QT_TRANSLATE_NOOP("CoreTexts", "Can't perform file Save operation."),
    QT_TRANSLATE_NOOP("CoreTexts", "File Save Error"),
    // why a file cannot be read: core/files/dat_file.h, mode_file.h, core/logic/logic_file.h,
    // core/recorder/recorder_set.h
    QT_TRANSLATE_NOOP("CoreTexts", "not an oscilloscope data file (under 50 bytes, over 32000 entries or a bad trailer)"),
    QT_TRANSLATE_NOOP("CoreTexts", "not a mode file (not 475 bytes long, or a time base no table has)"),
    QT_TRANSLATE_NOOP("CoreTexts", "not a logic data file (under 48 bytes, a header field out of range or fewer entries than it counts)"),
    QT_TRANSLATE_NOOP("CoreTexts", "not a recorder file set (a header under 8 bytes, or counts that do not fit its segments)"),
    // ui/logic/logic_handlers.cpp: shown through the same message box
    QT_TRANSLATE_NOOP("CoreTexts", "Failed To Copy Current Data To Clipboard!"),
};

} // namespace

QString core_text(std::string_view text) {
    const std::string source(text); // translate() wants a terminated string
    return QCoreApplication::translate(kCoreTextContext, source.c_str());
}

} // namespace orv::ui
