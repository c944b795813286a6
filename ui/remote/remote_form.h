// SPDX-License-Identifier: MIT
// "Remote Control (SCPI)": switches the raw-socket command server on and off, chooses its port
// and whether it listens on this computer only or on the network (said plainly), and shows the
// connected clients and the last command. The server lives here and is polled by this window's
// timer on the main thread, so every command runs between two acquisition ticks.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace orv::remote {
class CommandLayer;
class TcpServer;
} // namespace orv::remote

namespace orv::ui {

class TMainForm;
class UiControlPort;

class TRemoteForm : public QDialog {
    Q_OBJECT
public:
    explicit TRemoteForm(TMainForm& form, QWidget* parent = nullptr);
    ~TRemoteForm() override;

    // Listens on the port and address the window shows (the Enable box follows); false with
    // the reason in the window.
    bool start(uint16_t port, bool network);
    void stop();
    orv::remote::TcpServer& server() { return *server_; }
    orv::remote::CommandLayer& layer() { return *layer_; }
    // The timer's work: one non-blocking round of the server, then the window's texts.
    void poll();

private:
    void restart_if_enabled();
    void refresh();
    void refresh_status();
    void poll_texts();

    TMainForm& form_;
    std::unique_ptr<UiControlPort> port_;
    std::unique_ptr<orv::remote::CommandLayer> layer_;
    std::unique_ptr<orv::remote::TcpServer> server_;
    QTimer* timer_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QSpinBox* port_box_ = nullptr;
    QRadioButton* local_ = nullptr;
    QRadioButton* network_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* clients_ = nullptr;
    QLabel* last_ = nullptr;
    QString error_;
    std::string shown_last_;
    std::size_t shown_clients_ = static_cast<std::size_t>(-1);
};

// Enables "Too&ls" > "Remote Control (SCPI)..." and creates the window (hidden); with a port
// (--scpi[=PORT]) the server starts at once on the loopback address.
TRemoteForm* attach_remote(TMainForm& form, std::optional<int> listen_port);

} // namespace orv::ui
