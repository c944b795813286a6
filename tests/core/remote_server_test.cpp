// SPDX-License-Identifier: MIT
// The raw-socket server on the loopback address: several clients, garbage, a client that never
// reads its answers, and many short connections leave it answering. The server is polled from
// the test's own thread, as the engine's thread polls it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/remote/tcp_server.h"
#include "core/remote_fakes.h"

using namespace orv;
using namespace orv::remote;

namespace {

// Connects while the socket still blocks, so `connected()` reports the final result of the
// connect. Only afterwards is O_NONBLOCK set, so later sends and reads never wait and the test
// thread stays free to call `server.poll` between them.
class Client {
public:
    explicit Client(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    // Loops because a non-blocking send may take only part of the bytes. When the socket buffer is
    // full, or on error, the rest is dropped without notice; the hog test relies on this to push
    // more than can be held.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a send to a connection the server has already closed fail with an
            // error instead of raising SIGPIPE, which would end the test process.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return; // full: the test that wants that knows
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Polls the server until a whole line has arrived (empty after two seconds).
    std::string line(TcpServer& server) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            // A whole line already in the buffer is handed out before any more polling, so several
            // answers that arrive in one recv come back one per call.
            const std::size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            // The server only does work inside poll, so each pass first lets it read, execute and
            // write. The recv that follows returns at once with whatever has arrived, because the
            // socket does not block.
            server.poll(2);
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        // An empty result means no line came within two seconds; tests use it to show that no
        // answer was given, as for a connection beyond the limit.
        return {};
    }
    std::string query(TcpServer& server, std::string_view line_text) {
        send(line_text);
        return line(server);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

class RemoteServer : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which tests read back through `server.port()`.
    // listen reports success as an empty message.
    void SetUp() override { ASSERT_EQ(server.listen(kLoopbackAddress, 0), ""); }
    orv::test::RemoteRig rig;
    // Declared after rig, so the layer it is built over already exists, since members are
    // initialised in declaration order.
    TcpServer server{rig.layer};
    static constexpr const char* kIdn = "Talvor,RTM5800,0,2.10";
};

} // namespace

TEST_F(RemoteServer, ClientsAreAnsweredInOrderEachWithItsOwnErrors) {
    Client a(server.port()), b(server.port());
    ASSERT_TRUE(a.connected() && b.connected());
    // a's second line is split across two sends, ":CHAN1:SC" now and "AL 1\n" later, so the server
    // must keep unfinished input per client while it answers the first line.
    a.send("*IDN?\n:CHAN1:SC");
    EXPECT_EQ(a.line(server), kIdn);
    EXPECT_EQ(server.client_count(), 2u);
    b.send(std::string_view("\x01\xff garbage \0 \n", 14)); // garbage from b
    a.send("AL 1\n:CHAN1:SCAL?\n");   // the rest of a's line arrives later
    // Still 5 V after ":CHAN1:SCAL 1", because RecordingPort only logs set_volt_div and never
    // changes the settings that the query reads.
    EXPECT_EQ(a.line(server), "5.000000E+00"); // the fake port changes nothing
    EXPECT_EQ(rig.port.calls.back(), "volt_div 0 4");
    EXPECT_EQ(a.query(server, ":SYST:ERR?\n"), "0,\"No error\"");
    // Only b's queue holds the -102 from its garbage line; a's queue stays empty.
    EXPECT_EQ(b.query(server, ":SYST:ERR?\n"), "-102,\"Syntax error\"");
    EXPECT_EQ(rig.layer.last_command(), ":SYST:ERR?");
}

TEST_F(RemoteServer, ALineEndingAtTheCloseIsStillExecuted) {
    {
        Client a(server.port());
        a.send("*RST\n");
    }
    // Closing right after sending hands the server the line and the end of the connection
    // together. Up to 50 polls are allowed for the reset to reach the port.
    for (int i = 0; i < 50 && rig.port.calls.empty(); ++i) server.poll(2);
    ASSERT_FALSE(rig.port.calls.empty());
    EXPECT_EQ(rig.port.calls.back(), "reset");
}

TEST_F(RemoteServer, AClientThatNeverReadsDoesNotStopTheOthers) {
    // 64 answers of 512 KiB each make 32 MiB per burst, four bursts in all, none of which the hog
    // ever reads.
    rig.port.png.assign(512 * 1024, 0x55);
    Client hog(server.port());
    // Far more answers than the socket and the session hold; the hog never reads.
    std::string burst;
    for (int i = 0; i < 64; ++i) burst += ":DISP:DATA? PNG\n";
    for (int round = 0; round < 4; ++round) {
        hog.send(burst);
        for (int i = 0; i < 50; ++i) server.poll(0);
    }
    Client other(server.port());
    EXPECT_EQ(other.query(server, "*IDN?\n"), kIdn);
}

TEST_F(RemoteServer, ThousandShortConnectionsLeaveItAnswering) {
    for (int i = 0; i < 1000; ++i) {
        Client c(server.port());
        ASSERT_TRUE(c.connected()) << i;
        // Every odd-numbered client sends a query and closes before the answer comes. The server
        // must drop these connections as well as the silent ones, so the count is back to zero
        // after the final polls.
        if (i % 2) c.send("*IDN?\n"); // half leave before their answer
        server.poll(0);
    }
    for (int i = 0; i < 20; ++i) server.poll(1);
    EXPECT_EQ(server.client_count(), 0u);
    Client last(server.port());
    EXPECT_EQ(last.query(server, "*IDN?\n"), kIdn);
}

TEST_F(RemoteServer, ConnectionsBeyondTheLimitAreClosedAtOnce) {
    std::vector<std::unique_ptr<Client>> many;
    for (std::size_t i = 0; i < TcpServer::kMaxClients + 3; ++i) {
        many.push_back(std::make_unique<Client>(server.port()));
        // Polling after each connect lets the server take the connections one at a time. The last
        // three exceed kMaxClients, so the last client's query comes back empty while the first
        // client's is answered.
        server.poll(1);
    }
    EXPECT_EQ(server.client_count(), TcpServer::kMaxClients);
    EXPECT_EQ(many.front()->query(server, "*IDN?\n"), kIdn);
    EXPECT_EQ(many.back()->query(server, "*IDN?\n"), "");
}

TEST(RemoteAddress, LoopbackIsToldApartFromTheNetwork) {
    EXPECT_TRUE(is_loopback_address("127.0.0.1"));
    EXPECT_TRUE(is_loopback_address("127.1.2.3"));
    EXPECT_TRUE(is_loopback_address("::1"));
    EXPECT_TRUE(is_loopback_address("localhost"));
    EXPECT_FALSE(is_loopback_address("0.0.0.0"));
    EXPECT_FALSE(is_loopback_address("192.168.1.10"));
    EXPECT_FALSE(is_loopback_address("::"));
    orv::test::RemoteRig rig;
    TcpServer server(rig.layer);
    EXPECT_NE(server.listen("not-an-address", 0), "");
    EXPECT_FALSE(server.listening());
}
