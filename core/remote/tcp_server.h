// SPDX-License-Identifier: MIT
// The raw-socket SCPI server (the usual port 5025): plain POSIX sockets, non-blocking, driven by
// poll() from the thread that owns the engine. There is no socket thread: each complete line is
// executed inside poll() on the caller's thread, so a command never races the acquisition.
// Several clients are served in turn, a bounded number of lines each per call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

#include "core/remote/client_session.h"

namespace orv::remote {

inline constexpr uint16_t kDefaultPort = 5025;
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

// Whether an address only reaches this computer (127.0.0.0/8, ::1, "localhost").
bool is_loopback_address(const std::string& address);

class TcpServer {
public:
    static constexpr std::size_t kMaxClients = 16;
    static constexpr std::size_t kLinesPerPoll = 32; // per client, so one client cannot hold the others
    // Lines stop running for the rest of a poll once this much time went into them (a picture
    // takes milliseconds): the next acquisition tick is never held up by more than one line.
    static constexpr std::chrono::milliseconds kPollBudget{10};

    explicit TcpServer(CommandLayer& layer);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on `address` (numeric IPv4 or IPv6) and `port` (0: any free port). Returns an empty
    // string on success, else the reason.
    std::string listen(const std::string& address, uint16_t port);
    // Closes the listening socket and every client.
    void close();
    bool listening() const { return listen_fd_ >= 0; }
    uint16_t port() const { return port_; }
    const std::string& address() const { return address_; }

    // Accepts, reads, executes and writes; waits at most `timeout_ms` for something to happen
    // (0: never waits). Returns true when a command line ran.
    bool poll(int timeout_ms);

    std::size_t client_count() const { return clients_.size(); }
    // "address:port" of each connected client.
    std::vector<std::string> client_addresses() const;

private:
    struct Client;
    void accept_clients();
    bool serve(Client& client, short events, std::chrono::steady_clock::time_point deadline, std::size_t& lines);

    CommandLayer& layer_;
    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::string address_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<struct pollfd> fds_;
    std::vector<char> read_buffer_;
    std::size_t first_client_ = 0; // who is served first this poll, in turn
};

} // namespace orv::remote
