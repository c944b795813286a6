// SPDX-License-Identifier: MIT
// The real-time record in standard format in a real main window against the simulated
// instrument: the rate chosen in "Standard DAQ Setting" becomes the time base, the instrument
// streams, the set grows by whole frames only, nothing is dropped, and closing the DAQ window
// ends the streaming and writes the set's counts.
#include "recorder_fixture.h"

#include "core/recorder/recorder_set.h"
#include "ui/recorder/recorder_forms.h"
#include "ui/recorder/recorder_links.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using orv::ui::MediaBar;

// A stream packet carries 2500 sample pairs; a block packet at these time bases 3072.
constexpr uint32_t kStreamFrame = 5000;
constexpr uint32_t kBlockFrame = 6144;
constexpr uint64_t kStreamRecordBytes = 2 * kStreamFrame + 10;

class StandardRecordWindow : public orv::test::RecorderWindowFixture {
protected:
    StandardRecordWindow() : RecorderWindowFixture("daq.orv") {}
    orv::ui::Trecord_txt_form& daq() { return *links().daq; }

    // Starts a standard record at rate `index` of the setting window; true when the DAQ window
    // came up.
    bool start(int index) {
        links().daq_setting->DAQ_SS_List->setCurrentIndex(index);
        lib_.writes.clear();
        form().StandardRealTimeRecordToORV1Click();
        return daq().isVisible();
    }
    void click(MediaBar::Button b) { daq().recorderbar->button(b)->click(); }

    // Reads the set back as a player would and checks every record: segments of whole records
    // of 2N + 10 bytes, 100 to a segment, each with time base 7 in its trailer.
    void expect_whole_set(uint32_t frames) {
        const std::string header = chosen.toStdString();
        orv::recorder::SetInfo info;
        ASSERT_EQ(orv::recorder::read_set_info(header, info), orv::recorder::OpenStatus::Ok);
        EXPECT_EQ(info.total_frames, frames);
        ASSERT_EQ(info.samples_per_frame, kStreamFrame);
        uint64_t records = 0;
        for (uint32_t seg = 0;; ++seg) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(header + std::to_string(seg), ec);
            if (ec) break;
            EXPECT_EQ(size % kStreamRecordBytes, 0u) << "segment " << seg << " ends in a partial record";
            const uint64_t here = size / kStreamRecordBytes;
            if (records + here < frames) {
                EXPECT_EQ(here, orv::recorder::kRecordsPerSegment) << seg;
            }
            records += here;
        }
        EXPECT_EQ(records, frames);
        orv::recorder::SetReader reader;
        reader.attach(header, info);
        std::vector<uint16_t> buffer(orv::files::kDatLoadBufferEntries);
        const std::span<uint16_t, orv::files::kDatLoadBufferEntries> view(buffer.data(), buffer.size());
        for (uint32_t p = 0; p < info.total_frames; ++p) {
            orv::files::DatSettings s;
            ASSERT_EQ(reader.load(static_cast<int32_t>(p), view, s), orv::recorder::SetReader::LoadStatus::Ok) << p;
            ASSERT_EQ(s.time_base, 7) << "record " << p;
        }
    }

};

TEST_F(StandardRecordWindow, EachRateOfTheSettingWindowStreamsAtItsTimeBase) {
    // Model 1 runs on a 50 MHz clock: the divider on 153/154 gives the rate.
    struct Row {
        const char* text;
        int time_base;
        int divider;
    };
    const Row rows[] = {{"25 KS/S", 10, 2000}, {"50 KS/S", 9, 1000}, {"125 KS/S", 8, 400}, {"250 KS/S", 7, 200}};
    ASSERT_EQ(links().daq_setting->DAQ_SS_List->count(), 4);
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(start(i));
        EXPECT_EQ(links().daq_setting->DAQ_SS_List->currentText(), QString::fromLatin1(row.text));
        EXPECT_EQ(daq().Label2->text(), QStringLiteral("Sampling Rate : ") + QString::fromLatin1(row.text));
        EXPECT_EQ(settings().time_base, row.time_base);
        EXPECT_EQ(settings().run_mode, orv::RunMode::Auto);
        EXPECT_EQ(lib_.last(153), row.divider & 0xFF);
        EXPECT_EQ(lib_.last(154), row.divider >> 8);
        EXPECT_EQ(lib_.last(15), 5) << "streaming";
        daq().exit_button->click();
        EXPECT_FALSE(daq().isVisible());
        EXPECT_FALSE(links().rec.open());
    }
}

TEST_F(StandardRecordWindow, RecordsWholeFramesAt250KssWithoutLossAndStopsStreamingOnClose) {
    orv::ui::RecorderLinks& r = links();
    ASSERT_TRUE(start(3));
    EXPECT_EQ(dialogs.value(0), QStringLiteral("RealTime Record As Oscilloscope Recorder File"));
    EXPECT_TRUE(daq().isModal());
    EXPECT_EQ(daq().Edit1->text(), chosen);
    EXPECT_EQ(lib_.last(15), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_count() == kStreamFrame; }, 5000))
        << "stream packets arrive";
    QTest::qWait(200);
    EXPECT_EQ(r.rec.total_frames(), 0u) << "nothing before Record";

    click(MediaBar::Record);
    ASSERT_TRUE(daq().daq_recording);
    // The header's counts are refreshed once a second while frames come.
    QTest::qWait(1500);
    orv::recorder::SetInfo early;
    ASSERT_EQ(orv::recorder::read_set_info(chosen.toStdString(), early), orv::recorder::OpenStatus::Ok);
    EXPECT_GT(early.total_frames, 0u);
    QTest::qWait(2000);
    orv::recorder::SetInfo later;
    ASSERT_EQ(orv::recorder::read_set_info(chosen.toStdString(), later), orv::recorder::OpenStatus::Ok);
    EXPECT_GT(later.total_frames, early.total_frames) << "the set grows";
    EXPECT_EQ(r.rec.skipped_frames(), 0u);
    // 250 KS/S is 100 stream packets a second; 3.5 s recorded hold well over 200 of them.
    EXPECT_GT(r.rec.total_frames(), 200u);
    EXPECT_EQ(sim_->dropped_packets(), 0u) << "the engine kept up with the stream";

    const uint32_t recorded = r.rec.total_frames();
    lib_.writes.clear();
    daq().exit_button->click();
    EXPECT_FALSE(daq().isVisible());
    EXPECT_FALSE(daq().daq_standard);
    EXPECT_FALSE(r.rec.open()) << "the set is closed";
    EXPECT_EQ(lib_.last(15), 1) << "Auto's run code ends the streaming";
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_count() == kBlockFrame; }, 5000))
        << "block packets again";
    EXPECT_EQ(settings().run_mode, orv::RunMode::Auto);
    expect_whole_set(recorded);
}

// A start whose run-mode check fails (the instrument was lost while the file dialog was up, so
// AUTO cannot be pressed) closes the set it created instead of leaving it open.
TEST_F(StandardRecordWindow, AStartThatFailsItsCheckClosesTheSet) {
    links().choose_file = [this](const orv::ui::RecorderDialog&) {
        settings().run_mode = orv::RunMode::NoDevice;
        return chosen;
    };
    EXPECT_FALSE(start(3));
    EXPECT_FALSE(links().rec.open());
    EXPECT_FALSE(links().rec.header_open());
    EXPECT_FALSE(daq().daq_standard);
}

// A minute at 250 KS/S through the same window code, for measuring by hand:
//   test_ui --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_MinuteAt250Kss*'
TEST_F(StandardRecordWindow, DISABLED_MinuteAt250Kss) {
    const auto thread_cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const auto process_cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    ASSERT_TRUE(start(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().scope().frame_count() == kStreamFrame; }, 5000));
    const uint64_t dropped_before = sim_->dropped_packets();
    const double main0 = thread_cpu(), all0 = process_cpu();
    const auto t0 = std::chrono::steady_clock::now();
    click(MediaBar::Record);
    QTest::qWait(60000);
    const uint32_t frames = links().rec.total_frames();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double main_cpu = thread_cpu() - main0, all_cpu = process_cpu() - all0;
    const uint64_t dropped = sim_->dropped_packets() - dropped_before;
    daq().exit_button->click();
    uint64_t bytes = std::filesystem::file_size(chosen.toStdString());
    for (uint32_t seg = 0;; ++seg) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(chosen.toStdString() + std::to_string(seg), ec);
        if (ec) break;
        bytes += size;
    }
    std::printf("standard record 250 KS/S: %.1f s, %u frames (%.1f/s), %llu bytes, %llu dropped packets, "
                "main thread CPU %.1f s (%.0f %%), process CPU %.1f s (%.0f %%)\n",
                wall, frames, frames / wall, static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(dropped), main_cpu, 100 * main_cpu / wall, all_cpu,
                100 * all_cpu / wall);
    EXPECT_EQ(dropped, 0u);
    expect_whole_set(frames);
}

} // namespace
