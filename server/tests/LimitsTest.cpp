// What a public listener must withstand: oversize bodies, floods from one address or one player, and
// clients that connect and then stall.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "RateLimiter.hpp"
#include "ServerFixture.hpp"
#include "SqliteStore.hpp"
#include "Wire.hpp"

namespace vexa::test {
namespace {

// Opens a raw loopback connection, so tests can send broken or unfinished requests. Returns -1 on
// failure; otherwise the caller must close the descriptor.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    // After 10 s without data recv gives up with -1, so a server that never answers fails the test
    // instead of hanging it.
    timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// Reads once, up to 512 bytes, which is enough for the status line its callers look at. Any
// failure gives an empty string, which matches no expected prefix.
std::string Exchange(int port, const std::string& request) {
    const int fd = Connect(port);
    if (fd < 0) return "";
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    close(fd);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

class Limits : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-limits-XXXXXX").string();
        // mkdtemp writes the final name into the pattern itself, so the string must be writable
        // and is copied only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_store = std::make_unique<SqliteStore>(m_dir + "/services.db");
    }
    void TearDown() override {
        // The server uses the store by reference and the store keeps its file in the directory, so
        // they go in that order.
        m_server.reset();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }
    // SetUp starts no server, because each test needs limits of its own.
    void Start(nlohmann::json patch) { m_server = std::make_unique<Server>(*m_store, std::move(patch)); }

    std::string m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<Server> m_server;
};

TEST_F(Limits, OversizeBodiesAre413FromTheirHeaders) {
    Start(nlohmann::json::object());
    // Only the headers are sent: the answer cannot have waited for the body.
    EXPECT_TRUE(
        Exchange(m_server->Port(),
                 "POST /sendLog HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                 "Content-Length: 10000000\r\n\r\n")
            .starts_with("HTTP/1.1 413"));
    // Chunked bodies declare no total length, so the limit has to be noticed while reading:
    // 0x10000 is 65536 bytes, and the second chunk takes the body 16 bytes further.
    const std::string chunked = "POST /sendLog HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                std::string("10000\r\n") + std::string(0x10000, 'a') + "\r\n" + "10\r\n" +
                                std::string(16, 'a') + "\r\n0\r\n\r\n";
    EXPECT_TRUE(Exchange(m_server->Port(), chunked).starts_with("HTTP/1.1 413"));
    // Just under the limit is read and judged on its content (a log line too long: 400).
    const std::string big =
        wire::EncodeForm({{"gameName", B64("Vexa")}, {"data", B64(std::string(40000, 'x'))}});
    // The 40000 characters become 53336 in Base64, which leaves room for the field names and
    // escapes below 65536.
    ASSERT_LT(big.size(), 65536u);
    EXPECT_EQ(m_server->PostRaw("/sendLog", big).Status, 400);
}

TEST_F(Limits, FloodsAre429PerAddressAndPerPlayer) {
    // With perSecond 0 nothing refills, so the counts below do not depend on how fast the test
    // runs.
    Start({{"limits",
            {{"perAddress", {{"perSecond", 0}, {"burst", 6}}},
             {"perUser", {{"perSecond", 0}, {"burst", 2}}}}}});
    const auto total = [&](const std::string& user) {
        return m_server->Post(
            "/sendTotalScore",
            {{"gameCode", B64("vexa-dev")}, {"userID", B64(user)}, {"scoreType", "0"}, {"score", B64("7")}});
    };
    EXPECT_EQ(total("a").Status, 200);
    EXPECT_EQ(total("a").Status, 200);
    // Refused by the player's burst of 2, yet it still uses up one of the address's 6.
    EXPECT_EQ(total("a").Status, 429);
    EXPECT_EQ(total("b").Status, 200);
    // Two accepted requests of 7 each.
    EXPECT_EQ(m_store->StandingOf({"vexa-dev:total:Score", 0}, "a").score, 14)
        << "the refused request added nothing";
    EXPECT_EQ(total("c").Status, 200);
    EXPECT_EQ(total("d").Status, 200);
    // The seventh request from this address: three for a, then b, c and d came before it. Player e
    // has spent nothing, so only the address limit can refuse it.
    EXPECT_EQ(total("e").Status, 429) << "the address has spent its burst";
    // This request names no player, so here too the address limit decides.
    EXPECT_EQ(m_server->Post("/getcountryinfo", {}).Status, 429);
}

TEST(RateLimiter, RefillsAndStaysBoundedUnderManyKeys) {
    // One token per second, a burst of two, and at most 100 keys remembered.
    RateLimiter limiter({1, 2}, 100);
    const auto t0 = RateLimiter::Clock::now();
    EXPECT_TRUE(limiter.Allow("k", t0));
    EXPECT_TRUE(limiter.Allow("k", t0));
    EXPECT_FALSE(limiter.Allow("k", t0));
    // One second has earned back exactly one token.
    EXPECT_TRUE(limiter.Allow("k", t0 + std::chrono::seconds(1)));
    for (int i = 0; i < 10000; ++i) limiter.Allow("key" + std::to_string(i), t0);
    EXPECT_LE(limiter.TrackedKeys(), 100u);
}

TEST_F(Limits, StalledClientsDoNotKeepOthersWaiting) {
    // 700 workers leave some free while 500 connections stall, and the time-out of 1 s is well
    // within the 10 s that Connect's sockets wait.
    Start({{"limits", {{"readTimeoutSeconds", 1}, {"maxWorkers", 700}}}});
    std::vector<int> stalled;
    for (int i = 0; i < 500; ++i) {
        const int fd = Connect(m_server->Port());
        ASSERT_GE(fd, 0);
        // The blank line that ends the headers is missing, so the request never becomes complete.
        const std::string head = "POST /sendscore_v3 HTTP/1.1\r\nHost: x\r\n";
        (void)!send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        stalled.push_back(fd);
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(m_server->Post("/getcountryinfo", {}).Body, "1&S1I=") << i;
    // And the server lets the stalled ones go after its read time-out rather than holding them: it
    // answers what it has and closes.
    char buffer[256];
    // Drains whatever the server still sends. Zero means it closed the connection; -1 would mean
    // that the receive time-out ran out or the connection broke.
    ssize_t n = 0;
    while ((n = recv(stalled.front(), buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(n, 0) << "closed by the server";
    for (const int fd : stalled) close(fd);
}

}  // namespace
}  // namespace vexa::test
