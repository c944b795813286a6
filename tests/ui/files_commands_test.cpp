// SPDX-License-Identifier: MIT
// The file commands in a real main window against the simulated instrument: data and mode files
// through the shared dialog, the text snapshot (also against the CLI's export-txt), the real-time
// text records, the spreadsheet hand-off, the trace picture (JPEG, clipboard, print) and batch
// delete.
#include "front_panel_fixture.h"

#include "core/files/csv_capture.h"
#include "core/files/mode_file.h"
#include "core/files/sigrok_session.h"
#include "djpeg_decode.h"
#include "core/scope/register_command.h"
#include "ui/application/application.h"
#include "ui/analysis/fft_form.h"
#include "ui/files/files_links.h"
#include "ui/files/interval_form.h"
#include "ui/analysis/print_support.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"
#include "ui/shared/trace_view.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Runs a real main window against the simulated instrument with three recorder forms beside it,
// both link sets wired to them, and the file dialog replaced by a stub. Tests set `chosen` before
// they trigger a command and read `requests` afterwards to see what the dialog was asked.
class FilesWindow : public orv::test::MainWindowFixture {
protected:
    // Returns before touching form() when the base fixture skipped or failed. Both attach calls
    // get the same name lookup over `extra_`, which gives nullptr for any name that was not
    // created here.
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The order of these names fixes the indexes in `extra_`: the tests reach the text record
        // form as `extra_[2]`.
        for (const char* name : {"Tplaybacksettingpanel", "TStandard_DAQ_set_Form", "Trecord_txt_form"})
            extra_.emplace_back(orv::ui::create_recorder_form(name, ctx_));
        const auto window_of = [this](const QString& name) -> QWidget* {
            for (auto& w : extra_)
                if (w->objectName() == name) return w.get();
            return nullptr;
        };
        form().attach_recorder(window_of);
        form().attach_files(window_of);
        // Every dialog request is recorded and answered with the current `chosen`, so one path
        // serves each later command until a test changes it.
        form().files()->choose_file = [this](const orv::ui::FileDialogRequest& d) {
            requests.push_back(d);
            return chosen;
        };
    }
    // The base fixture tears down first, and the recorder forms are destroyed only afterwards. The
    // lookup lambda hands out raw pointers into `extra_`, so those pointers stay valid while the
    // base teardown runs.
    void TearDown() override {
        MainWindowFixture::TearDown();
        extra_.clear();
    }
    // Builds a path inside the base fixture's temporary `folder_`, which is the form the stubbed
    // dialog hands back.
    QString file(const char* name) const { return QString::fromStdString((folder_.path() / name).string()); }
    // Presses the Hold run button and lets the event loop run for 100 ms so the mode change takes
    // effect before the test reads the screen or files.
    void hold() {
        form().sp_control0Click(static_cast<int>(orv::RunMode::Hold));
        QTest::qWait(100);
    }

    // Finds a pop-up menu action of the trace view by its object name, for example "SaveasJPG1".
    // If no action has that name it gives nullptr.
    QAction* view_item(const char* name) { return form().trace_image()->findChild<QAction*>(QString::fromLatin1(name)); }
    // Waits for a rendered trace picture and stops the acquisition, so it stays the same.
    QImage held_picture() {
        // This is EXPECT rather than ASSERT, so after a 5 s timeout the caller still gets a
        // picture, possibly a null one, and has to check it itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form().last_trace_image().isNull(); }, 5000));
        hold();
        return form().last_trace_image();
    }

    // The path the stubbed dialog returns for every request.
    QString chosen;
    // Every dialog request in the order made. Tests read `[0]` after a single command, or `back()`
    // for the latest one.
    std::vector<orv::ui::FileDialogRequest> requests;
    // Owns the recorder forms created in SetUp, in the order of their names there.
    std::vector<std::unique_ptr<QWidget>> extra_;
};

// Saves the frame on screen as a data file, disturbs the settings, and reopens the file. Both the
// frame and both settings records must come back.
TEST_F(FilesWindow, DataFileOpensIntoBothSettingsRecords) {
    // Waits for the first frame, then holds so the samples copied next are the ones saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_length() > 0; }, 5000));
    hold();
    const uint32_t length = form().scope().frame_length();
    // Copies the samples before saving, because reopening the file replaces the frame buffer.
    const std::vector<uint16_t> frame(form().scope().frame_samples(), form().scope().frame_samples() + length);
    chosen = file("view.dat");
    form().Save3Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Save Current View As Oscilloscope Data File"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("*.dat|*.dat"));
    EXPECT_TRUE(requests[0].folder.endsWith(QStringLiteral("user_data")));
    EXPECT_TRUE(fs::is_directory(requests[0].folder.toStdString()));
    // Two bytes per 16-bit sample plus 10 more. For example, a frame length of 5000 gives a
    // 10010-byte file.
    ASSERT_EQ(fs::file_size(chosen.toStdString()), length * 2 + 10);

    const orv::Torv saved = ctx_.frame_settings;
    // Each of these always differs from the saved value. `(v + 3) % 10` moves 8 to 1, and the time
    // base swaps between 3 and 4. So the checks below can only pass if the open restored them.
    ctx_.current_settings.a_volt_div = static_cast<uint8_t>((saved.a_volt_div + 3) % 10);
    ctx_.current_settings.b_position = static_cast<int16_t>(saved.b_position + 9);
    ctx_.current_settings.time_base = static_cast<uint8_t>(saved.time_base == 3 ? 4 : 3);
    // Opens the same `view.dat`, because `chosen` is unchanged since the save.
    form().Open3Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Open Oscilloscope Data File"));
    ASSERT_EQ(form().scope().frame_length(), length);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), form().scope().frame_samples()));
    // Both the live settings and the frame's settings take the file's values. Volts per division
    // is compared with the frame record as it stands after the open.
    for (const orv::Torv* s : {&ctx_.current_settings, &ctx_.frame_settings}) {
        EXPECT_EQ(s->time_base, saved.time_base);
        EXPECT_EQ(s->a_volt_div, saved.a_volt_div);
        EXPECT_EQ(s->b_volt_div, saved.b_volt_div);
        EXPECT_EQ(s->a_position, saved.a_position);
        EXPECT_EQ(s->b_position, saved.b_position);
        EXPECT_EQ(s->a_volts_per_div, ctx_.frame_settings.a_volts_per_div);
    }
    EXPECT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Hold);

    // Without an instrument the commands ask nothing.
    requests.clear();
    // With NoDevice set, each handler is called through a pointer to member, and none of them may
    // open the dialog.
    ctx_.current_settings.run_mode = orv::RunMode::NoDevice;
    for (auto handler : {&orv::ui::TMainForm::Save3Click, &orv::ui::TMainForm::Open3Click,
                         &orv::ui::TMainForm::ModeSave1Click, &orv::ui::TMainForm::ModeRestore1Click,
                         &orv::ui::TMainForm::SaveAsTxtFile1Click, &orv::ui::TMainForm::Delete1Click,
                         &orv::ui::TMainForm::SaveAsSigrokSession1Click, &orv::ui::TMainForm::SaveAsCsv1Click})
        (form().*handler)();
    EXPECT_TRUE(requests.empty());
    // Puts back Hold, so the rest of the fixture sees a running instrument state again.
    ctx_.current_settings.run_mode = orv::RunMode::Hold;
}

// Saves a mode file while in Single, changes the mode and the settings, then restores. The run
// mode, the highlighted button and the settings all return, and they are sent to the instrument.
TEST_F(FilesWindow, ModeRestoreReentersTheSavedRunModeAndSends) {
    // Single is active when the file is saved, so the mode file records it.
    form().sp_control0Click(static_cast<int>(orv::RunMode::Single));
    orv::Torv& s = ctx_.current_settings;
    s.a_volt_div = 2;
    s.b_coupling = orv::kCouplingAC;
    s.trigger_edge = orv::kTriggerEdgeRising;
    form().refresh_front_panel();
    chosen = file("single.uat");
    form().ModeSave1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Backup Current Mode"));
    // 475 bytes is the only mode-file size the reader accepts, as the error text in the
    // malformed-file test states.
    ASSERT_EQ(fs::file_size(chosen.toStdString()), 475u);

    // Switching to Hold and changing three settings gives the restore something to undo.
    hold();
    s.a_volt_div = 7;
    s.b_coupling = orv::kCouplingDC;
    s.trigger_edge = orv::kTriggerEdgeFalling;
    // Cleared so the check below counts only the writes the restore itself makes.
    lib_.writes.clear();
    form().ModeRestore1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Restore User Mode"));
    EXPECT_EQ(s.run_mode, orv::RunMode::Single);
    EXPECT_EQ(form().highlighted_run_button(), static_cast<int>(orv::RunMode::Single));
    EXPECT_EQ(s.a_volt_div, 2);
    EXPECT_EQ(s.b_coupling, orv::kCouplingAC);
    EXPECT_EQ(s.trigger_edge, orv::kTriggerEdgeRising);
    EXPECT_FALSE(lib_.writes.empty()) << "the restored settings reach the instrument";
    EXPECT_EQ(ctx_.sent_settings.a_volt_div, 2);
    // No message box was raised during the restore.
    EXPECT_TRUE(orv::test::captured_messages().empty());
}

// Playback needs the set that was open when the file was saved: the restore brings the settings
// back and runs in Auto, with frames on the screen again, instead of an empty player.
TEST_F(FilesWindow, ModeFileSavedInPlaybackRestoresIntoAuto) {
    // The mode file is written directly with a run mode of Playback. The restore has to turn that
    // into Auto and still send the file's volts per division.
    hold();
    orv::files::ModeImage image{ctx_.current_settings, ctx_.user_prefs, {true, true, true}};
    image.settings.run_mode = orv::RunMode::Playback;
    image.settings.a_volt_div = 3;
    chosen = file("playback.uat");
    // Written without the dialog. The restore below then reaches the file through the stubbed
    // dialog's `chosen`.
    ASSERT_EQ(orv::files::write_mode_file(chosen.toStdString(), image), orv::files::ModeStatus::Ok);
    form().ModeRestore1Click();
    EXPECT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Auto);
    EXPECT_EQ(form().highlighted_run_button(), static_cast<int>(orv::RunMode::Auto));
    EXPECT_EQ(ctx_.sent_settings.run_mode, orv::RunMode::Auto);
    EXPECT_EQ(ctx_.sent_settings.a_volt_div, 3);
    // Frames arriving again show the restore left a running acquisition rather than an empty
    // player.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_length() > 0; }, 5000));
    EXPECT_TRUE(orv::test::captured_messages().empty());
}

// Three bad files: a truncated mode file, a full-length mode file with time base 200, and a
// 49-byte data file. Each gives exactly one "File Open Error" with its reason and leaves the
// settings byte for byte as they were.
TEST_F(FilesWindow, MalformedFilesChangeNothingAndSayWhy) {
    hold();
    const orv::Torv before = ctx_.current_settings;
    orv::files::ModeImage image;
    image.settings = before;
    // A time base of 200 is encoded in full, so the file has the right length and is rejected only
    // for its time base.
    image.settings.time_base = 200;
    auto bytes = orv::files::encode_mode(image);
    const std::string mode_reason = "Can't perform mode operations: Open, Read or Close.\n";
    // This reason text lists the data-file limits: under 50 bytes, over 32000 entries, or a bad
    // trailer.
    const std::string data_reason =
        ": not an oscilloscope data file (under 50 bytes, over 32000 entries or a bad trailer)";
    const struct {
        const char* name;
        std::size_t size;
        void (orv::ui::TMainForm::*open)();
        std::string text;
    } cases[] = {
        {"short.uat", 100, &orv::ui::TMainForm::ModeRestore1Click,
         mode_reason + "short.uat: not a mode file (not 475 bytes long, or a time base no table has)"},
        {"tb200.uat", bytes.size(), &orv::ui::TMainForm::ModeRestore1Click,
         mode_reason + "tb200.uat: not a mode file (not 475 bytes long, or a time base no table has)"},
        {"short.dat", 49, &orv::ui::TMainForm::Open3Click, "short.dat" + data_reason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orv::test::captured_messages().clear();
        chosen = file(c.name);
        // Writes the first `c.size` bytes of the encoded image. This needs each size to be at most
        // `bytes.size()`: 100 and 49 are both below 475.
        std::ofstream(chosen.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(c.size));
        (form().*c.open)();
        ASSERT_EQ(orv::test::captured_messages().size(), 1u);
        EXPECT_EQ(orv::test::captured_messages()[0].text, c.text);
        EXPECT_EQ(orv::test::captured_messages()[0].caption, "File Open Error");
        // Compares the whole struct as raw bytes, so a failed open may not touch any field.
        EXPECT_EQ(std::memcmp(&before, &ctx_.current_settings, sizeof before), 0);
    }
}

// The text snapshot starts with its fixed heading and has one CRLF-ended line per A/B pair after
// the "A B" column line.
TEST_F(FilesWindow, TextSnapshotHasOneLinePerPair) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_length() > 0; }, 5000));
    hold();
    chosen = file("snap.txt");
    form().SaveAsTxtFile1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Save Current View As Txt File"));
    EXPECT_TRUE(requests.back().folder.endsWith(QStringLiteral("user_excel")));
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    ASSERT_TRUE(text.startsWith("Data From\tRTM5800\r\nDate\t"));
    // Skips past the 7 characters of the "\r\nA\tB\r\n" heading, so the count below sees only data
    // lines.
    const int start = text.indexOf("\r\nA\tB\r\n") + 7;
    // The frame length counts both channels' samples, so a length of 5000 must give 2500 lines.
    EXPECT_EQ(text.mid(start).count("\r\n"), static_cast<int>(form().scope().frame_length() / 2));
}

// "Save As sigrok Session" and "Save As CSV": the frame on display with the same volts in both,
// time zero at the trigger point.
TEST_F(FilesWindow, FrameOnDisplaySavesForOtherPrograms) {
    // A non-zero serial means a frame has been committed, so there is something to export.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_serial() != 0; }, 5000));
    hold();
    chosen = file("view.sr");
    form().SaveAsSigrokSession1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Save Current View As sigrok Session"));
    EXPECT_EQ(requests.back().filter, QStringLiteral("*.sr|*.sr"));
    const auto sr = orv::files::read_sigrok_session(chosen.toStdString());
    ASSERT_TRUE(sr.ok) << sr.message;
    // One sample per channel per pair, so the session holds half the frame length.
    EXPECT_EQ(sr.capture.samples(), form().scope().frame_length() / 2);
    EXPECT_EQ(sr.capture.analog_names, (std::vector<std::string>{"A", "B"}));

    chosen = file("view.csv");
    form().SaveAsCsv1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Save Current View As CSV File"));
    const auto csv = orv::files::read_capture_csv_file(chosen.toStdString());
    ASSERT_TRUE(csv.ok) << csv.message;
    // The CSV must carry the same volts and rate as the sigrok session, and its trigger sample
    // must be the scope's trigger position.
    EXPECT_EQ(csv.capture.analog, sr.capture.analog);
    EXPECT_EQ(csv.capture.samplerate_hz, sr.capture.samplerate_hz);
    EXPECT_EQ(csv.capture.trigger_sample, form().scope().trigger_position());
}

// A fake `soffice` script writes each argument on its own line to a log. PATH is then set to only
// the script's folder, so the command under test finds the fake.
TEST_F(FilesWindow, SpreadsheetGetsTheFilterAndTheFile) {
    hold();
    const fs::path bin = folder_.path() / "fakebin";
    fs::create_directories(bin);
    const fs::path log = folder_.path() / "soffice.args";
    {
        std::ofstream script(bin / "soffice");
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << log.string() << "'\n";
    }
    // Makes the script executable for its owner. Without this, the start would fail.
    fs::permissions(bin / "soffice", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    form().OutputToExcel1Click();
    // Polls for up to 5 s until the log is non-empty, because the script runs as a separate
    // process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(log) && fs::file_size(log) > 0; }, 5000));
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    const fs::path tmp = folder_.path() / "user_excel" / "oscilloscope_system_tmp.txt";
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "--calc");
    // `rfind(prefix, 0) == 0` is a starts-with test, because the filter's tail is not compared.
    EXPECT_EQ(args[1].rfind("--infilter=Text - txt - csv (StarCalc):9,34,76,1,,", 0), 0u) << args[1];
    EXPECT_EQ(fs::path(args[2]), tmp);
    QFile f(QString::fromStdString(tmp.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The temporary file the spreadsheet receives holds the unit line and the channel headings.
    EXPECT_TRUE(f.readAll().contains("\r\nUnit\tV\r\nCh-A\tCh-B\r\n"));
    EXPECT_TRUE(orv::test::captured_messages().empty());

    ::setenv("PATH", (folder_.path() / "nothing-here").c_str(), 1);
    form().OutputToExcel1Click();
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Can't Startup Excel !");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "RTM5800");
}

// The low-speed record at a 0.1 s interval numbers its rows 1, 2, 3 and so on without a gap across
// a pause. It repeats the heading on resume, and Stop hides the form and closes the file.
TEST_F(FilesWindow, LowSpeedRecordNumbersLinesAcrossPauseAndResume) {
    // This is the third form created in SetUp, the text record form.
    auto* daq = qobject_cast<orv::ui::Trecord_txt_form*>(extra_[2].get());
    // The test owns the interval form, and `files()` keeps only a raw pointer to it, so it must
    // outlive the command.
    auto interval = std::make_unique<orv::ui::Trecord_interval_setting_form>();
    form().files()->interval_form = interval.get();
    // Track bar position 1 is the setting that the checks below tie to time base 16 and "0.1 S".
    interval->TrackBar1->setValue(1);
    chosen = file("slow.txt");
    form().RecordAsTxtFile1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Record As Txt File"));
    ASSERT_TRUE(daq->isVisible());
    EXPECT_EQ(ctx_.current_settings.time_base, 16);
    EXPECT_EQ(daq->Label2->text(), QStringLiteral("DAQ Interval : 0.1 S"));
    // Reads the number of the last data line written, which the waits below use to track progress.
    const auto lines = [&] { return form().files()->daq_line_number; };
    daq->recorderbarClick(orv::ui::MediaBar::Record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines() >= 2; }, 10000));
    daq->recorderbarClick(orv::ui::MediaBar::Pause);
    const int paused_at = lines();
    daq->recorderbarClick(orv::ui::MediaBar::Record);
    // Waits for two more lines after the resume, so rows exist on both sides of the pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines() >= paused_at + 2; }, 10000));
    daq->recorderbarClick(orv::ui::MediaBar::Stop);
    EXPECT_FALSE(daq->isVisible());
    EXPECT_FALSE(form().files()->text.open());
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // One heading at the start and one after the resume.
    EXPECT_EQ(text.count("\r\nSampling Interval\t0.1s\r\nNo.\tDate\tTime\tA\tB"), 2);
    const QList<QByteArray> rows = text.split('\n');
    int expected = 1;
    // Skips headings and any row without five cells. The remaining rows must number consecutively
    // from 1, so the resume continues the count instead of restarting.
    for (const QByteArray& row : rows) {
        const QList<QByteArray> cells = row.trimmed().split('\t');
        if (cells.size() != 5 || cells[0] == "No.") continue;
        EXPECT_EQ(cells[0].toInt(), expected++) << row.constData();
    }
    // `expected - 1` is the number of data rows checked, and it must reach the last count waited
    // for.
    EXPECT_GE(expected - 1, paused_at + 2);
}

// Files `set.orv`, `set.orv0`, `set.orv1` and `set.orv3` exist with no `set.orv2`. Batch delete
// removes the chosen file and its numbered segments up to the first missing number, so `set.orv3`
// and the unrelated `other.dat` remain.
TEST_F(FilesWindow, BatchDeleteStopsAtTheFirstMissingSegment) {
    const fs::path dir = folder_.path() / "user_recorder";
    fs::create_directories(dir);
    for (const char* n : {"set.orv", "set.orv0", "set.orv1", "set.orv3", "other.dat"}) std::ofstream(dir / n) << "x";
    chosen = QString::fromStdString((dir / "set.orv").string());
    form().Delete1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("Batch Delete oscilloscope File"));
    EXPECT_EQ(requests.back().filter, QStringLiteral("*.orv|*.orv|*.dat|*.dat|*.uat|*.uat|*.txt|*.txt|*.gda|*.gda"));
    for (const char* gone : {"set.orv", "set.orv0", "set.orv1"}) EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    EXPECT_TRUE(fs::exists(dir / "set.orv3"));
    EXPECT_TRUE(fs::exists(dir / "other.dat"));
}

// The view's pop-up menu below its own items, each doing what its command does: the JPEG
// decodes (with an independent decoder) to the picture on screen, "Copy" works without an
// instrument too, "Print Main Window" stretches the picture to 1/8 page margins.
TEST_F(FilesWindow, TracePictureCommandsFromTheViewMenu) {
    // Separators are left out, so only the item texts and their order are compared.
    QStringList texts;
    for (QAction* a : form().trace_image()->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Set Trigger Location (Time-Axis)", "Setup Main Window", "Save As JPG", "Copy",
                                  "Print Setup", "Print Main Window"}));
    // The held picture is the reference both for the JPEG and for the clipboard.
    const QImage picture = held_picture();
    ASSERT_FALSE(picture.isNull());

    chosen = file("view.jpg");
    view_item("SaveasJPG1")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Save Current View As JPG File"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("*.jpg|*.jpg"));
    EXPECT_EQ(requests[0].default_suffix, QStringLiteral("jpg"));
    EXPECT_TRUE(requests[0].folder.endsWith(QStringLiteral("user_jpg")));
    EXPECT_TRUE(fs::is_directory(requests[0].folder.toStdString()));
    // A missing decoder fails the test rather than skipping it.
    if (!orv::test::djpeg_available()) GTEST_FAIL() << "djpeg missing: run scripts/install-deps.sh";
    const orv::test::DecodedRgb d = orv::test::djpeg_decode(chosen.toStdString());
    ASSERT_EQ(d.width, picture.width());
    ASSERT_EQ(d.height, picture.height());
    // The callback gives channel c of the screen pixel, 0 red, 1 green, 2 blue, for comparison
    // with the decoded JPEG. Only the mean error is checked.
    const auto [mean, worst] = orv::test::jpeg_error(d, [&](int x, int y, int c) {
        const QRgb p = picture.pixel(x, y);
        return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
    });
    EXPECT_LT(mean, 8.0);
    (void)worst;
    // Red and blue in their places: where the picture is yellow or cyan, the decoded pixel leans
    // the same way (swapped, the traces would trade colours).
    int coloured = 0, same = 0;
    // Counts only strongly coloured pixels, where red and blue differ by 200 or more. In each one,
    // the decoded pixel must lean the same way.
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qBlue(p)) < 200) continue;
            ++coloured;
            same += (qRed(p) > qBlue(p)) == (d.at(x, y)[0] > d.at(x, y)[2]);
        }
    ASSERT_GT(coloured, 100);
    // Allows for JPEG smear. For example, with 400 coloured pixels, more than 300 must agree.
    EXPECT_GT(same, coloured * 3 / 4);

    // A folder that does not exist makes the save fail, which must give exactly one "File Save
    // Error".
    chosen = file("no/such/folder/view.jpg");
    view_item("SaveasJPG1")->trigger();
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "Can't perform jpg file Save operation.");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "File Save Error");
    // Cleared so the later steps start with no messages.
    orv::test::captured_messages().clear();

    // Without an instrument, Copy still puts the picture on the clipboard while Save As JPG asks
    // nothing.
    ctx_.current_settings.run_mode = orv::RunMode::NoDevice;
    requests.clear();
    QGuiApplication::clipboard()->clear();
    view_item("copy1")->trigger();
    view_item("SaveasJPG1")->trigger(); // nothing without an instrument
    EXPECT_TRUE(requests.empty());
    // Both sides are converted to RGB32, so that only the pixels are compared, whatever format the
    // clipboard returns.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              form().last_trace_image().convertToFormat(QImage::Format_RGB32));
    ctx_.current_settings.run_mode = orv::RunMode::Hold;

    // `QProcess::execute` returns a negative value when the program cannot be started or crashes.
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) < 0)
        GTEST_FAIL() << "pdftoppm missing: run scripts/install-deps.sh";
    QTemporaryDir dir;
    // Points the application's shared printer at a PDF file on A4 portrait before printing.
    QPrinter& printer = orv::ui::application_printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("main.pdf")));
    printer.setFullPage(true); // fractions of the printable area are fractions of the sheet
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    view_item("PrintMainWindow1")->trigger();
    // Clears the output file name and the full-page flag on the shared printer after the print.
    printer.setOutputFileName(QString());
    printer.setFullPage(false);
    // Renders the PDF at 40 dpi to a single `main.png`. An A4 sheet then comes out at roughly 331
    // by 468 pixels.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                 QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("main.pdf")),
                                 dir.filePath(QStringLiteral("main"))}),
              0);
    const QImage page(dir.filePath(QStringLiteral("main.png")));
    ASSERT_FALSE(page.isNull());
    // The picture's extent: everything that is not the white sheet.
    int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "nothing printed";
    const double w = page.width(), h = page.height(), tol = 0.012;
    // Each edge must sit at 1/8 or 7/8 of the sheet within 0.012, about 4 pixels across and 6 down
    // at this size. `x1 + 1` and `y1 + 1` turn the inclusive last pixel into an edge.
    EXPECT_NEAR(x0 / w, 1 / 8.0, tol);
    EXPECT_NEAR(y0 / h, 1 / 8.0, tol);
    EXPECT_NEAR((x1 + 1) / w, 7 / 8.0, tol);
    EXPECT_NEAR((y1 + 1) / h, 7 / 8.0, tol) << "portrait: stretched to 3/4 of the height, aspect not kept";
}

// The high-speed record: the chosen rate's time base, streaming, and while recording every
// sample pair of every committed frame (whole stream frames of 2500 pairs), headings again on
// resume; no frame reaches the display threads meanwhile.
TEST_F(FilesWindow, HighSpeedRecordWritesWholeFramesAcrossPauseAndResume) {
    // The same text record form is reused, this time with the real-time record title.
    auto* daq = qobject_cast<orv::ui::Trecord_txt_form*>(extra_[2].get());
    chosen = file("fast.txt");
    lib_.writes.clear();
    form().HighSpeed1Click();
    EXPECT_EQ(requests.back().title, QStringLiteral("RealTime Record As Txt File"));
    EXPECT_TRUE(requests.back().folder.endsWith(QStringLiteral("user_excel")));
    ASSERT_TRUE(daq->isVisible());
    EXPECT_EQ(daq->windowTitle(), QStringLiteral("RealTime Record As TXT File"));
    // The high-speed command sets time base 10 and Auto, and it sends 5 to the run register.
    EXPECT_EQ(ctx_.current_settings.time_base, 10);
    EXPECT_EQ(ctx_.current_settings.run_mode, orv::RunMode::Auto);
    EXPECT_EQ(lib_.last(orv::reg::kRun), 5) << "the streaming run command";
    // The frames-shown count is read after a 300 ms settle. From here on it must not change while
    // recording.
    QTest::qWait(300);
    const uint64_t shown = form().frames_shown();
    const auto size = [&] { return fs::file_size(chosen.toStdString()); };
    // The file already holds its heading before Record is pressed, so growth is measured from this
    // size.
    const uint64_t heading = size();
    daq->recorderbarClick(orv::ui::MediaBar::Record);
    // Counts 12 bytes per line, so the target is more than 3 × 2500 × 12 = 90000 bytes past the
    // heading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return size() > heading + 3 * 2500 * 12; }, 15000));
    daq->recorderbarClick(orv::ui::MediaBar::Pause);
    const uint64_t paused = size();
    QTest::qWait(300);
    // The size must stay the same for 300 ms while paused.
    EXPECT_EQ(size(), paused) << "nothing is written while paused";
    daq->recorderbarClick(orv::ui::MediaBar::Record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return size() > paused + 2 * 2500 * 12; }, 15000));
    EXPECT_EQ(form().frames_shown(), shown) << "frames went to the display threads while recording";
    daq->recorderbarClick(orv::ui::MediaBar::Stop);
    EXPECT_FALSE(daq->isVisible());
    EXPECT_FALSE(form().files()->text.open());

    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    ASSERT_TRUE(text.startsWith("Data From\tRTM5800\r\nStart Date\t"));
    const QByteArray rate = "\r\nSampling Rate\t" + form().recorder()->daq_setting->rate_text().toUtf8() + "\r\nA\tB\r\n";
    EXPECT_EQ(text.count(rate), 2);
    // `first` is the start of the block after the first rate heading. `second` is the start of the
    // second heading, and the second block runs to the end of the file.
    const int first = text.indexOf(rate) + rate.size();
    const int second = text.indexOf(rate, first);
    for (const QByteArray& block : {text.mid(first, second - first), text.mid(second + rate.size())}) {
        const int lines = block.count("\r\n");
        EXPECT_GE(lines, 2 * 2500);
        // A line count that is not a multiple of 2500 would mean part of a stream frame was
        // written.
        EXPECT_EQ(lines % 2500, 0) << "a frame was written in part";
        EXPECT_TRUE(block.endsWith("\r\n"));
        // Only the first 50 lines are checked: each must have two cells with three decimals.
        for (const QByteArray& line : block.split('\n').mid(0, 50)) {
            const QList<QByteArray> cells = line.trimmed().split('\t');
            ASSERT_EQ(cells.size(), 2) << line.constData();
            // The length after the point is 4 including the point. For example, "-1.250" has
            // length 6 with the '.' at 2. A value with no point gives `indexOf` -1 and fails.
            for (const QByteArray& v : cells) EXPECT_EQ(v.size() - v.indexOf('.'), 4) << "three decimals: " << v.constData();
        }
    }
}

// The window's "Save As Txt" after opening a data file and the CLI's export-txt of that file
// write the same text (bar the date and time); under a decimal-comma locale the CLI writes the
// same numbers with commas.
TEST_F(FilesWindow, SaveAsTxtOfAnOpenedFileMatchesTheCli) {
    // Skipped rather than failed when the CLI binary is not beside the program.
    const char* dir = std::getenv("ORV_PROGRAM_DIR");
    const fs::path cli = dir ? fs::path(dir) / "orv5800-cli" : fs::path();
    if (cli.empty() || !fs::exists(cli)) GTEST_SKIP() << "orv5800-cli not built";
    // Waits for a frame and holds it, so the data file saved next is a stable one.
    held_picture();
    chosen = file("frame.dat");
    // Saves and then reopens the same file, so the window's Save As Txt below works from the
    // opened file, as the CLI does.
    form().Save3Click();
    form().Open3Click();
    chosen = file("window.txt");
    form().SaveAsTxtFile1Click();
    // Runs the CLI through the shell with LC_ALL set for that command only, against the test's
    // home folder. It returns the exit code, or -1 if the CLI did not exit normally.
    const auto export_txt = [&](const char* locale, const char* out) {
        const std::string cmd = std::string("LC_ALL=") + locale + " '" + cli.string() + "' --home '" +
                                folder_.path().string() + "' export-txt '" + file("frame.dat").toStdString() + "' '" +
                                file(out).toStdString() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto body = [&](const char* name) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        QList<QByteArray> lines = f.readAll().split('\n');
        // Drops the second and third lines before comparing. Files of three lines or fewer are
        // left whole.
        if (lines.size() > 3) lines.remove(1, 2); // the date and time of the run
        return lines;
    };
    // The first export uses a locale whose decimal mark matches the system's, so its numbers are
    // written like the window's.
    ASSERT_EQ(export_txt(QLocale::system().decimalPoint() == QStringLiteral(",") ? "de_DE.UTF-8" : "C.UTF-8", "cli.txt"), 0);
    const QList<QByteArray> window = body("window.txt");
    EXPECT_EQ(window.size(), static_cast<int>(form().scope().frame_length() / 2) + 4); // 3 heading lines, the tail
    EXPECT_EQ(body("cli.txt"), window);

    ASSERT_EQ(export_txt("de_DE.UTF-8", "cli_de.txt"), 0);
    QList<QByteArray> comma = window;
    // Every '.' becomes ',' in every line, headings included, and the de_DE export must equal
    // that.
    for (QByteArray& line : comma) line.replace('.', ',');
    EXPECT_EQ(body("cli_de.txt"), comma);
}

// "Output To Excel": the file gone after the spreadsheet started is the plain "File Error!".
TEST_F(FilesWindow, SpreadsheetFileMissingAfterTheStart) {
    hold();
    // The stub deletes the file passed as the last argument and reports the start as successful
    // when the deletion succeeds. The command's later check then finds the file gone.
    form().files()->start_spreadsheet = [](const QStringList& arguments) {
        return QFile::remove(arguments.last());
    };
    form().OutputToExcel1Click();
    ASSERT_EQ(orv::test::captured_messages().size(), 1u);
    EXPECT_EQ(orv::test::captured_messages()[0].text, "File Error!");
    EXPECT_EQ(orv::test::captured_messages()[0].caption, "RTM5800");
}

// The whole program without an instrument (the spectrum window among its windows), for the
// layout a mode file holds.
class ModeLayout : public ::testing::Test {
protected:
    // Skips when the program folder lacks its setup files. `create()` returns a value only on
    // failure.
    void SetUp() override {
        if (!folder_.ok()) GTEST_SKIP() << "ORV_PROGRAM_DIR has no setup files";
        orv::ui::AppOptions o;
        o.home = folder_.path();
        app_ = std::make_unique<orv::ui::Application>(o);
        ASSERT_FALSE(app_->create().has_value());
        app_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->main_form()));
    }
    // Closes the main window only if it is still visible, then destroys the application.
    void TearDown() override {
        if (app_ && app_->main_form()->isVisible()) app_->main_form()->close();
        app_.reset();
    }

    // A temporary program folder named after the running test.
    orv::test::TempProgramFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<orv::ui::Application> app_;
};

// The panels, the time cursors and the spectrum window's cursors come back as the file holds
// them, and the spectrum window goes on from the file's cursors instead of writing its own back.
TEST_F(ModeLayout, RestoreBringsBackPanelsAndCursors) {
    orv::ui::TMainForm& form = *app_->main_form();
    // The spectrum window is looked up by its object name and must be shown before the restore, so
    // its cursors are live.
    auto* fft = qobject_cast<orv::ui::TFFT_Form*>(app_->window(QStringLiteral("TFFT_Form")));
    ASSERT_NE(fft, nullptr);
    fft->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fft));
    QTest::qWait(50);
    // The image keeps the form's current width and height, and sets its own splitter sizes and
    // cursor positions.
    orv::files::ModeImage image{form.context().current_settings, form.context().user_prefs, {true, true, true}};
    orv::UserPrefs& p = image.prefs;
    p.main_width = form.width();
    p.main_height = form.height();
    p.control_panel_width = 300;
    p.measure_panel_height = 120;
    const std::array<int32_t, 4> cursors{31, 72, 43, 94};
    std::copy(cursors.begin(), cursors.end(), p.cursor_pixels);
    const std::vector<int> fft_pixels{55, 66, 77};
    std::copy(fft_pixels.begin(), fft_pixels.end(), p.fftview_cursor_pixels);
    p.fftview_cursor_fractions[0] = 0.25;
    const QString name = QString::fromStdString((folder_.path() / "layout.uat").string());
    ASSERT_EQ(orv::files::write_mode_file(name.toStdString(), image), orv::files::ModeStatus::Ok);

    // Restores directly by path, without the dialog.
    ASSERT_TRUE(form.restore_mode_file(name));
    QTest::qWait(50);
    // Index 1 of each splitter holds the panel size stored in the file: 300 for the control panel
    // and 120 for the measure panel.
    EXPECT_EQ(form.findChild<QSplitter*>(QStringLiteral("Splitter1"))->sizes().value(1), 300);
    EXPECT_EQ(form.findChild<QSplitter*>(QStringLiteral("Splitter2"))->sizes().value(1), 120);
    EXPECT_EQ(form.cursors(), cursors);
    const orv::ui::FftCursorPixels live = fft->cursor_pixels();
    EXPECT_EQ(std::vector<int>({live.cx, live.cy_a, live.cy_b}), fft_pixels);
    // Resized, the spectrum window places its column cursor from the file's fraction.
    const int width = fft->FFT_map->width();
    // Widening the window by 40 makes the spectrum view lay out again, and it waits for the map's
    // width to change.
    fft->resize(fft->width() + 40, fft->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fft->FFT_map->width() != width; }, 5000));
    // The column cursor comes from the file's fraction 0.25. For example, a map 401 pixels wide
    // gives (401 - 1) / 4 = 100.
    EXPECT_EQ(fft->cursors().cx, (fft->FFT_map->width() - 1) / 4);
    // The preferences then hold the live column, written back after the resize.
    EXPECT_EQ(form.context().user_prefs.fftview_cursor_pixels[0], fft->cursors().cx);
}

} // namespace
