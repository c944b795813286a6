// SPDX-License-Identifier: MIT
#include "core/remote/tcp_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::remote {
namespace {

// Serves SCPI over TCP on one thread. poll() waits on the listener and on every client, each
// client's ClientSession buffers its input and output, complete lines run through the shared
// CommandLayer inside poll(), and answers are sent without blocking. Clients take turns in a
// rotating order, each limited to kLinesPerPoll lines, and all of them together limited by
// kPollBudget. Reads share one 16 KiB buffer.
constexpr std::size_t kReadChunk = 16 * 1024;

std::string peer_name(const sockaddr_storage& a) {
    char host[INET6_ADDRSTRLEN] = {};
    uint16_t port = 0;
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

} // namespace

bool is_loopback_address(const std::string& address) {
    if (address == "localhost" || address == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

struct TcpServer::Client {
    int fd = -1;
    std::string name;
    ClientSession session;
    // The client owns its descriptor; poll() sets fd to -1 after closing it, so it is not closed
    // twice.
    ~Client() {
        if (fd >= 0) ::close(fd);
    }
};

TcpServer::TcpServer(CommandLayer& layer) : layer_(layer), read_buffer_(kReadChunk) {}

TcpServer::~TcpServer() { close(); }

std::string TcpServer::listen(const std::string& address, uint16_t port) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string host = address == "localhost" ? kLoopbackAddress : address;
    if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return "not a numeric address: " + address;
    std::string error = "no address";
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            continue;
        }
        // With port 0 the kernel chooses the port, and getsockname reads the chosen one for
        // port().
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
        port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        listen_fd_ = fd;
        address_ = address;
        error.clear();
        break;
    }
    freeaddrinfo(found);
    return error;
}

void TcpServer::close() {
    clients_.clear();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
    port_ = 0;
}

std::vector<std::string> TcpServer::client_addresses() const {
    std::vector<std::string> out;
    out.reserve(clients_.size());
    for (const auto& c : clients_) out.push_back(c->name);
    return out;
}

void TcpServer::accept_clients() {
    while (true) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return; // EAGAIN, or a connection that went away before it was taken
        // Past 16 clients, a connection is accepted and closed at once rather than left in the
        // backlog.
        if (clients_.size() >= kMaxClients) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->name = peer_name(peer);
        clients_.push_back(std::move(client));
    }
}

// Reads what fits, runs complete lines and writes what the socket takes. False: drop the client.
bool TcpServer::serve(Client& c, short events, std::chrono::steady_clock::time_point deadline, std::size_t& lines) {
    if (events & (POLLERR | POLLNVAL)) return false;
    ClientSession& s = c.session;
    if (events & (POLLIN | POLLHUP)) {
        // While whole lines wait, nothing more is read: they run first, a bounded number a poll.
        const std::size_t room = std::min(s.input_room(), read_buffer_.size());
        if (room > 0) {
            const ssize_t n = ::recv(c.fd, read_buffer_.data(), room, 0);
            if (n == 0) return false;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            if (n > 0) s.receive(std::string_view(read_buffer_.data(), static_cast<std::size_t>(n)));
        }
    }
    while (lines < kLinesPerPoll && s.ready(layer_) && std::chrono::steady_clock::now() < deadline)
        lines += s.run_lines(layer_, 1);
    while (!s.pending_output().empty()) {
        const std::string_view out = s.pending_output();
        const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full send buffer keeps the client, and the rest of the output stays pending for
        // POLLOUT on the next poll. Any other failure drops the client.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        s.consume_output(static_cast<std::size_t>(n));
    }
    return true;
}

bool TcpServer::poll(int timeout_ms) {
    if (listen_fd_ < 0) return false;
    fds_.clear();
    fds_.push_back({listen_fd_, POLLIN, 0});
    bool waiting_lines = false;
    for (const auto& c : clients_) {
        short want = 0;
        if (c->session.input_room() > 0) want |= POLLIN;
        if (!c->session.pending_output().empty()) want |= POLLOUT;
        waiting_lines = waiting_lines || c->session.ready(layer_);
        fds_.push_back({c->fd, want, 0});
    }
    // When lines are already waiting, the wait is zero so they run at once.
    const int ready = ::poll(fds_.data(), fds_.size(), waiting_lines ? 0 : timeout_ms);
    if (ready < 0) return false;

    bool ran = false;
    const std::size_t served = clients_.size();
    const auto deadline = std::chrono::steady_clock::now() + kPollBudget;
    // The starting client moves by one on each poll: with 3 clients the order is 1,2,0, then
    // 2,0,1. This way the same client is not always the one cut off by the shared deadline.
    first_client_ = served ? (first_client_ + 1) % served : 0;
    for (std::size_t k = 0; k < served; ++k) {
        const std::size_t i = (first_client_ + k) % served;
        Client& c = *clients_[i];
        // fds_[0] is the listener, so client i is at i + 1. This holds because clients_ does not
        // change until the loop ends.
        const short events = fds_[i + 1].revents;
        if (!events && !c.session.ready(layer_)) continue;
        std::size_t lines = 0;
        if (!serve(c, events, deadline, lines)) {
            ::close(c.fd);
            c.fd = -1;
        }
        ran = ran || lines > 0;
    }
    // Closed clients are erased only after the loop, so the indices above stay valid.
    std::erase_if(clients_, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
    // Accepting comes last, so new clients are first polled on the next call.
    if (fds_[0].revents & POLLIN) accept_clients();
    return ran;
}

} // namespace orv::remote
