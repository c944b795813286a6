// SPDX-License-Identifier: MIT
#include "ui/remote/remote_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/remote/command_layer.h"
#include "core/remote/tcp_server.h"
#include "ui/decode/decode_links.h"
#include "ui/main_window/main_form.h"
#include "ui/remote/ui_control_port.h"
#include "ui/statistics/statistics_links.h"

#ifndef ORV_VERSION
// This string is handed to the command layer as its version when the build defines none.
#define ORV_VERSION "0"
#endif

namespace orv::ui {
namespace {

// Often enough that a script's query is answered within a few milliseconds; a round without
// traffic costs one poll() call.
constexpr int kPollMs = 5;
// restart_if_enabled compares the server's address with this text to tell whether it is listening
// on the network.
constexpr const char* kAllAddresses = "0.0.0.0";

} // namespace

// The members must be built in this order: layer_ takes *port_, and server_ takes *layer_. Their
// declaration order in the class follows this, and changing it would dereference a pointer not yet
// made.
TRemoteForm::TRemoteForm(TMainForm& form, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint), form_(form), port_(std::make_unique<UiControlPort>(form)),
      layer_(std::make_unique<orv::remote::CommandLayer>(form.scope(), *port_, ORV_VERSION)),
      server_(std::make_unique<orv::remote::TcpServer>(*layer_)) {
    setObjectName(QStringLiteral("TRemoteForm"));
    // :MEASure:STATistics? answers from the window's own statistics.
    if (StatisticsLinks* s = form.statistics()) layer_->set_statistics(&s->feeder());
    setWindowTitle(tr("Remote Control (SCPI)"));
    // :DECode works on the window's own decoding, as `orv5800-cli serve` on its controller.
    if (form.decode()) layer_->set_decoding(&form.decode()->controller());
    auto* col = new QVBoxLayout(this);

    enable_ = new QCheckBox(tr("&Enable remote control"), this);
    enable_->setObjectName(QStringLiteral("enable"));
    col->addWidget(enable_);

    auto* grid = new QFormLayout;
    port_box_ = new QSpinBox(this);
    port_box_->setObjectName(QStringLiteral("port"));
    // The box cannot show 0. A port 0 given to start() is clamped on the box only until the
    // server's actual port replaces it.
    port_box_->setRange(1, 65535);
    port_box_->setValue(orv::remote::kDefaultPort);
    grid->addRow(tr("&Port:"), port_box_);
    local_ = new QRadioButton(tr("This computer only (127.0.0.1)"), this);
    local_->setObjectName(QStringLiteral("loopback"));
    local_->setChecked(true);
    network_ = new QRadioButton(tr("The network (every address of this computer)"), this);
    network_->setObjectName(QStringLiteral("network"));
    auto* where = new QVBoxLayout;
    where->addWidget(local_);
    where->addWidget(network_);
    grid->addRow(tr("Listen on:"), where);
    col->addLayout(grid);

    warning_ = new QLabel(tr("Anyone who can reach this computer over the network can then control the "
                             "instrument. There is no password."),
                          this);
    warning_->setObjectName(QStringLiteral("warning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #c00000;"));
    // The warning is hidden until the network is chosen; the network_ handler and start() keep it
    // in step.
    warning_->setVisible(false);
    col->addWidget(warning_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    col->addWidget(status_);
    col->addWidget(new QLabel(tr("Connected clients:"), this));
    clients_ = new QListWidget(this);
    clients_->setObjectName(QStringLiteral("clients"));
    clients_->setMaximumHeight(90);
    col->addWidget(clients_);
    last_ = new QLabel(this);
    last_->setObjectName(QStringLiteral("last_command"));
    last_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    last_->setMinimumWidth(360);
    col->addWidget(last_);

    timer_ = new QTimer(this);
    // The timer runs only while listening: start() starts it on success, and stop() stops it.
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &TRemoteForm::poll);
    // This fires only for the user's clicks. start() blocks enable_'s signals while it sets the
    // box, so it does not re-enter here.
    connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) start(static_cast<uint16_t>(port_box_->value()), network_->isChecked());
        else stop();
    });
    // editingFinished rather than valueChanged, so typing a port restarts the server once, not at
    // every digit.
    connect(port_box_, &QSpinBox::editingFinished, this, &TRemoteForm::restart_if_enabled);
    // Only network_ is connected. Since the two buttons are exclusive, this fires on either
    // choice.
    connect(network_, &QRadioButton::toggled, this, [this](bool on) {
        warning_->setVisible(on);
        restart_if_enabled();
    });
    // Fills the status line and the empty client list before the window is first shown.
    refresh();
}

TRemoteForm::~TRemoteForm() = default;

bool TRemoteForm::start(uint16_t port, bool network) {
    {
        // The blockers keep the toggled handlers from calling start() or stop() while the widgets
        // take on the arguments.
        const QSignalBlocker a(port_box_), b(network_), c(enable_);
        port_box_->setValue(port);
        network_->setChecked(network);
        local_->setChecked(!network);
        enable_->setChecked(true);
    }
    warning_->setVisible(network);
    // listen() returns an empty string on success. Otherwise its reason is kept in error_ for the
    // status line.
    const std::string error = server_->listen(network ? kAllAddresses : orv::remote::kLoopbackAddress, port);
    error_ = QString::fromStdString(error);
    if (error.empty()) {
        // Port 0 asks for any free port: show the one taken.
        const QSignalBlocker a(port_box_);
        port_box_->setValue(server_->port());
        timer_->start();
    } else {
        const QSignalBlocker c(enable_);
        // On failure Enable is unchecked quietly and the timer is not started.
        enable_->setChecked(false);
    }
    refresh();
    return error.empty();
}

void TRemoteForm::stop() {
    timer_->stop();
    server_->close();
    error_.clear();
    refresh();
}

void TRemoteForm::restart_if_enabled() {
    if (!enable_->isChecked()) return;
    const auto port = static_cast<uint16_t>(port_box_->value());
    // The server is left alone when it already listens on the same port in the same address mode.
    if (server_->listening() && port == server_->port() &&
        network_->isChecked() == (server_->address() == kAllAddresses))
        return;
    start(port, network_->isChecked());
}

void TRemoteForm::poll() {
    // After the main window has closed nothing may reach the instrument any more.
    if (form_.closed()) {
        stop();
        return;
    }
    // A timeout of 0 makes the round return at once when there is no traffic.
    server_->poll(0);
    poll_texts();
}

void TRemoteForm::refresh() {
    refresh_status();
    poll_texts();
}

void TRemoteForm::refresh_status() {
    if (server_->listening()) {
        status_->setText(tr("Listening on %1 port %2")
                             .arg(QString::fromStdString(server_->address()))
                             .arg(server_->port()));
    } else {
        status_->setText(error_.isEmpty() ? tr("Not listening") : tr("Cannot listen: %1").arg(error_));
    }
    // Setting the count to −1 and clearing last_ forces poll_texts to rebuild both texts, since an
    // empty last_ always triggers a rebuild.
    shown_clients_ = static_cast<std::size_t>(-1);
    last_->clear();
}

// Runs every few milliseconds: texts are only rebuilt when what they show has changed.
void TRemoteForm::poll_texts() {
    if (server_->client_count() != shown_clients_) {
        shown_clients_ = server_->client_count();
        clients_->clear();
        for (const std::string& c : server_->client_addresses()) clients_->addItem(QString::fromStdString(c));
    }
    if (layer_->last_command() != shown_last_ || last_->text().isEmpty()) {
        shown_last_ = layer_->last_command();
        // A long line is cut to the window's width; the whole of it is the tool tip.
        const QString text = tr("Last command: %1").arg(QString::fromStdString(shown_last_));
        // At least 360 pixels are used, so a label not yet laid out still gets a usable cut.
        last_->setText(last_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(last_->width(), 360)));
        last_->setToolTip(text);
    }
}

TRemoteForm* attach_remote(TMainForm& form, std::optional<int> listen_port) {
    auto* window = new TRemoteForm(form, &form);
    // The window is created even without the menu item; only the item's enabling and connection
    // depend on it.
    if (auto* item = form.findChild<QAction*>(QStringLiteral("RemoteControl1"))) {
        item->setEnabled(true);
        // With window as the context, the connection ends if the window is deleted.
        QObject::connect(item, &QAction::triggered, window, [window] {
            window->show();
            window->raise();
        });
    }
    // The command-line start is always on the loopback address. A failure is printed to stderr,
    // and the window is still returned.
    if (listen_port && !window->start(static_cast<uint16_t>(*listen_port), false))
        std::fprintf(stderr, "ORV_5800: remote control not started on port %d\n", *listen_port);
    return window;
}

} // namespace orv::ui
