// SPDX-License-Identifier: MIT
// "Remote Control (SCPI)" on the real main window and the simulated instrument: a script's
// commands turn the panel's own controls (lists, buttons, knob, check box, placement slider), the
// instrument gets the registers those controls send, and the window shows the client and its
// last command.
#include "front_panel_fixture.h"

#include "core/remote/tcp_server.h"
#include "core/scope/register_command.h"
#include "ui/front_panel/front_panel.h"
#include "ui/remote/remote_form.h"
#include "ui/statistics/statistics_links.h"
#include "ui/front_panel/set_trig_x_loc_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <arpa/inet.h>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orv::test::MainWindowFixture;

// Attaches statistics and the remote form to the window, starts the server and connects one
// loopback client that the tests drive line by line.
class RemoteWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // In the application's order: the statistics first, so the port answers from them.
        statistics_ = orv::ui::attach_statistics(form());
        remote_ = orv::ui::attach_remote(form(), std::nullopt);
        // Port 0 lets the system pick a free port; server().port() then gives the one actually
        // bound, used by the connect below.
        ASSERT_TRUE(remote_->start(0, false));
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(remote_->server().port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The connect is done while the socket still blocks, and only then is the socket made
        // non-blocking for the polling in query.
        ASSERT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        // fd_ stays -1 when SetUp returned early, so close only runs on a socket that was opened.
        if (fd_ >= 0) ::close(fd_);
        MainWindowFixture::TearDown();
    }
    // Sends a line and lets the event loop (timer, acquisition) run until its answer is back.
    std::string query(const std::string& line) {
        const std::string out = line + "\n";
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE ending the test
        // run.
        EXPECT_EQ(::send(fd_, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
        std::string answer;
        (void)QTest::qWaitFor(
            [&] {
                char chunk[65536];
                // The socket does not block, so recv returns at once with -1 when nothing is
                // pending, and qWaitFor keeps the event loop running for the server to answer;
                // only positive counts are appended.
                const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
                if (n > 0) answer.append(chunk, static_cast<std::size_t>(n));
                // An answer is complete once it ends with a newline; on timeout the partial or
                // empty text is returned and the caller's check fails.
                return !answer.empty() && answer.back() == '\n';
            },
            3000);
        if (!answer.empty()) answer.pop_back();
        return answer;
    }

    orv::ui::StatisticsLinks* statistics_ = nullptr;
    orv::ui::TRemoteForm* remote_ = nullptr;
    int fd_ = -1;
};

TEST_F(RemoteWindow, AScriptTurnsThePanelsControls) {
    auto* item = form().findChild<QAction*>(QStringLiteral("RemoteControl1"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());

    // The time base first: the knob's first turn in a live mode centres the trigger marker.
    EXPECT_EQ(query(":TIM:SCAL 10us;:CHAN1:SCAL 0.5;:CHAN2:COUP AC;:TRIG:SOUR CHAN2;:TRIG:SLOP NEG;"
                    ":TRIG:LEV 0.4;:CHAN1:POS 1;:CHAN2:DISP OFF;:TRIG:POS 30;*OPC?"),
              "1");
    orv::ui::FrontPanel& fp = *form().front_panel();
    const orv::Torv& s = settings();
    EXPECT_EQ(fp.a_div_cb->currentText(), QStringLiteral("500mV/Div"));
    EXPECT_EQ(s.a_volt_div, 3);
    EXPECT_TRUE(fp.b_couple[2]->styleSheet().contains(QStringLiteral("#00ff00"))) << "AC lit";
    EXPECT_TRUE(fp.btrigbt->styleSheet().contains(QStringLiteral("#00ff00"))) << "B lit";
    EXPECT_EQ(s.trigger_edge, orv::kTriggerEdgeFalling);
    // The level is kept in counts: 0.4 V at 5 V/div is 0.08 div, so with, say, 25 counts per
    // division it is 2.
    EXPECT_EQ(s.trigger_level, std::lround(0.4 * ctx_.counts_per_div / 5.0)); // channel B at 5 V/div
    // The position lists are offset by 126, so a level of 0 sits at index 126.
    EXPECT_EQ(fp.trig_pos_cb->currentIndex(), 126 + s.trigger_level);
    EXPECT_EQ(s.a_position, std::lround(ctx_.counts_per_div)); // one division
    EXPECT_EQ(fp.a_pos_cb->currentIndex(), 126 + s.a_position);
    EXPECT_FALSE(form().findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked());
    EXPECT_EQ(form().set_trig_x_loc_form()->trig_x_loc_bar()->value(), 30);
    EXPECT_EQ(s.trigger_x_percent, 30.0);
    EXPECT_EQ(s.time_base, 1) << "the knob turned to 10 us/div";

    // What the controls send.
    EXPECT_EQ(lib_.last(orv::reg::kTriggerCode), orv::kTriggerEdgeFalling + 1);
    // The register holds the level mirrored about 127, so a level of 0 sends 127 and a level of 2
    // sends 125.
    EXPECT_EQ(lib_.last(orv::reg::kTriggerLevel), 127 - s.trigger_level);
    EXPECT_EQ(lib_.last(orv::reg::kRelayA), form().scope().relay_byte_a());
    // Only the low byte of the time base code is checked against its register.
    EXPECT_EQ(lib_.last(orv::reg::kTimeBaseLow), orv::time_base_code(1, ctx_.device_model) & 0xFF);

    EXPECT_EQ(query(":STOP;:TRIG:STAT?"), "STOP");
    EXPECT_EQ(form().highlighted_run_button(), 0);
    EXPECT_EQ(remote_->findChild<QListWidget*>(QStringLiteral("clients"))->count(), 1);
    EXPECT_TRUE(remote_->findChild<QLabel*>(QStringLiteral("last_command"))->toolTip().endsWith(
        QStringLiteral(":STOP;:TRIG:STAT?")));
}

TEST_F(RemoteWindow, StatisticsAnswerFromTheWindowsOwnCount) {
    // Takes the number after the last comma; with no comma it gives -1 so the waits below fail
    // instead of std::stol throwing.
    const auto count = [&] {
        const std::string answer = query(":MEAS:STAT? VPP,CHAN1");
        const auto comma = answer.rfind(',');
        EXPECT_NE(comma, std::string::npos) << answer;
        return comma == std::string::npos ? -1L : std::stol(answer.substr(comma + 1));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 3; }, 5000));
    query(":STOP");
    // After STOP the count is read once and must equal the window's own Vpp item for channel index
    // 0, which is what CHAN1 names.
    const long n = count();
    const int item = orv::stat_item(0, orv::StatQuantity::Vpp);
    EXPECT_EQ(static_cast<long>(statistics_->statistics().item(item).count()), n);
    // A held frame is not counted again; the trend took each counted frame once.
    QTest::qWait(200);
    EXPECT_EQ(count(), n);
    // The trend gets one entry per counted frame, so its size equals the count.
    EXPECT_EQ(statistics_->trend().size(), static_cast<std::size_t>(n));

    // The reset must zero both the count and the trend.
    query(":MEAS:STAT:RES");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(statistics_->trend().size(), 0u);
    query(":RUN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 2; }, 5000));
    form().findChild<QAction*>(QStringLiteral("ResetStatistics1"))->trigger();
    // At most 1, since a frame acquired between the reset and this check may already be counted.
    EXPECT_LE(statistics_->statistics().item(item).count(), 1u);
}

TEST_F(RemoteWindow, ThePictureIsTheTraceOnScreenInEitherFormat) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().last_trace_image().isNull(); }, 3000));
    // Acquisition is stopped so both formats are taken from the same picture.
    query(":STOP");
    for (const char* format : {"PNG", "JPG"}) {
        SCOPED_TRACE(format);
        // The answer is a definite-length block: '#', one digit giving how many length digits
        // follow, the length, then the bytes; "#3512" would be followed by 512 bytes.
        const std::string block = query(std::string(":DISP:DATA? ") + format);
        ASSERT_GT(block.size(), 2u);
        ASSERT_EQ(block[0], '#');
        const std::size_t digits = static_cast<std::size_t>(block[1] - '0');
        const std::size_t length = std::stoul(block.substr(2, digits));
        // The total size must be exactly header plus the declared length, with nothing missing or
        // extra.
        ASSERT_EQ(block.size(), 2 + digits + length);
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(block.data() + 2 + digits),
                                         static_cast<int>(length), format));
        EXPECT_EQ(picture.size(), form().last_trace_image().size());
    }
}

TEST_F(RemoteWindow, TheNetworkChoiceIsSaidPlainly) {
    auto* warning = remote_->findChild<QLabel*>(QStringLiteral("warning"));
    auto* status = remote_->findChild<QLabel*>(QStringLiteral("status"));
    // isVisibleTo checks relative to the form, so it works whether or not the form window is
    // shown.
    EXPECT_FALSE(warning->isVisibleTo(remote_));
    EXPECT_TRUE(status->text().contains(QStringLiteral("127.0.0.1")));
    // Choosing the network rebinds the server to all addresses while it keeps listening, and the
    // warning appears.
    remote_->findChild<QRadioButton*>(QStringLiteral("network"))->setChecked(true);
    EXPECT_TRUE(warning->isVisibleTo(remote_));
    EXPECT_TRUE(remote_->server().listening());
    EXPECT_EQ(remote_->server().address(), "0.0.0.0");
    // Unchecking enable stops the server and the status says so.
    remote_->findChild<QCheckBox*>(QStringLiteral("enable"))->setChecked(false);
    EXPECT_FALSE(remote_->server().listening());
    EXPECT_EQ(status->text(), QStringLiteral("Not listening"));
}

} // namespace
