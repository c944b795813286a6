// SPDX-License-Identifier: MIT
// One front panel, two front ends: the same actions taken on the window's controls and sent as
// remote commands to `orv5800-cli serve` leave two simulated instruments with the same registers
// and the same trigger position.
#include "front_panel_fixture.h"

#include "core/scope/register_command.h"
#include "sim/options.h"
#include "tests/sim/sim_helpers.h"
#include "ui/front_panel/front_panel.h"
#include "ui/shared/knob_widget.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orv::test::MainWindowFixture;

// `orv5800-cli serve` on its own simulated instrument, which logs every register write.
class ServedInstrument {
public:
    bool start(const std::filesystem::path& home) {
        log_ = home / "served_registers.log";
        orv::sim::SimulatorOptions options;
        options.log_registers = log_.string();
        options.quiet = true;
        // The window's unit: the same model and identity, so the same calibration file.
        options.devices[0].instrument.model = orv::sim::kSimulatedModel;
        options.devices[0].instrument.id = orv::sim::default_id(0);
        host_ = orv::sim::SimulatorHost::start(options);
        if (!host_) return false;
        const char* bin = std::getenv("ORV_PROGRAM_DIR");
        if (!bin) return false;
        // A plain fork and exec, which ThreadSanitizer follows (a spawn sharing the parent's
        // memory until exec does not fit its model).
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        const std::string cli = (std::filesystem::path(bin) / "orv5800-cli").string();
        const std::string home_arg = home.string();
        // Everything the child needs is made before the fork: it only duplicates and executes.
        std::vector<std::string> env_strings{"ORBLINK_DEVICE_DIR=" + host_->directory()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ORBLINK_DEVICE_DIR=", 19) != 0) env_strings.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env_strings) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> arg_strings{cli, "--home", home_arg, "serve", "--device", "0", "--port", "0"};
        std::vector<char*> argv;
        for (std::string& a : arg_strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        serve_ = ::fork();
        if (serve_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execve(cli.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (serve_ < 0) {
            ::close(out[0]);
            return false;
        }
        // "listening on ADDRESS port N"
        std::string line;
        char c = 0;
        while (line.size() < 200 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::size_t space = line.rfind(' ');
        const int port = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return port > 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~ServedInstrument() {
        if (fd_ >= 0) ::close(fd_);
        if (serve_ > 0) {
            ::kill(serve_, SIGTERM);
            ::waitpid(serve_, nullptr, 0);
        }
    }
    // A command line, then *OPC? so the answer says it has been carried out.
    std::string query(const std::string& line) {
        const std::string out = line + "\n";
        if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return {};
        std::string answer;
        char chunk[4096];
        while (answer.empty() || answer.back() != '\n') {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return answer;
            answer.append(chunk, static_cast<std::size_t>(n));
        }
        answer.pop_back();
        return answer;
    }
    std::vector<std::pair<int, int>> writes() const { return orv::sim::testing::register_writes(log_); }

private:
    std::filesystem::path log_;
    std::unique_ptr<orv::sim::SimulatorHost> host_;
    pid_t serve_ = -1;
    int fd_ = -1;
};

class PanelParity : public MainWindowFixture {
protected:
    // Turns the time-base knob to `index`, the pointer on the middle of its sector.
    void turn_time_base(int index) {
        orv::ui::KnobWidget* knob = form().front_panel()->knobs[orv::ui::FrontPanel::TimeDiv];
        const double angle = orv::ui::knob_math::time_base_angle(index);
        const int c = knob->bitmap().width() / 2;
        form().timedivMouseDown(QPoint(c + static_cast<int>(std::lround(100.0 * std::cos(angle))),
                                       c - static_cast<int>(std::lround(100.0 * std::sin(angle)))));
        form().v1posMouseUp();
    }
    void choose(QComboBox* list, int row, void (orv::ui::TMainForm::*handler)()) {
        {
            const QSignalBlocker block(list);
            list->setCurrentIndex(row);
        }
        (form().*handler)();
    }
};

TEST_F(PanelParity, WindowAndServeLeaveTheSameRegisters) {
    ServedInstrument served;
    ASSERT_TRUE(served.start(folder_.path()));
    orv::ui::FrontPanel& fp = *form().front_panel();

    // The same actions, in the same order, on both.
    form().findChild<QAction*>(QStringLiteral("ToolButton21"))->trigger(); // trigger at 20 %
    turn_time_base(1); // 10 us/div: the first live change centres the marker
    choose(fp.a_div_cb, 3, &orv::ui::TMainForm::a_div_cbChange); // the list's fourth row: 500 mV/div
    fp.b_couple[2]->click();                                     // AC
    fp.btrigbt->click();
    fp.trigedgebot->click();
    turn_time_base(3); // keeps the marker's column
    form().sp_control0Click(static_cast<int>(orv::RunMode::Normal));
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", orv::time_per_div_ms(3) * 1e-3);
    ASSERT_EQ(served.query(std::string(":TRIG:POS 20;:TIM:SCAL 10us;:CHAN1:SCAL 0.5;:CHAN2:COUP AC;"
                                       ":TRIG:SOUR CHAN2;:TRIG:SLOP NEG;:TIM:SCAL ") +
                           seconds + ";:TRIG:SWE NORM;*OPC?"),
              "1");
    ASSERT_EQ(served.query(":SYST:ERR?"), "0,\"No error\"");

    // Both instruments have had time to hear every write.
    QTest::qWait(500);
    const std::string position = served.query(":TRIG:POS?");
    EXPECT_NEAR(settings().trigger_x_percent, 50, 1e-6);
    EXPECT_NEAR(std::stod(position), settings().trigger_x_percent, 1e-6);
    std::map<int, int> served_last;
    for (const auto& [reg, value] : served.writes()) served_last[reg] = value;
    const std::vector<int> registers = {orv::reg::kTimeBaseLow, orv::reg::kTimeBaseHigh, orv::reg::kTriggerCode,
                                        160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172,
                                        orv::reg::kRun};
    int compared = 0;
    for (int reg : registers) {
        const int window = lib_.last(static_cast<uint8_t>(reg));
        if (window < 0) continue; // not written by these actions in the window
        ++compared;
        ASSERT_TRUE(served_last.count(reg)) << "register " << reg;
        EXPECT_EQ(window, served_last[reg]) << "register " << reg;
    }
    EXPECT_GE(compared, 7); // time base, trigger code, relays, trigger position, run
}

} // namespace
