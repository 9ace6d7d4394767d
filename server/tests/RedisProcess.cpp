/*
 * Runs a private redis-server child process for tests and wraps a store around it. A port is
 * picked by asking the kernel for a free one, the server is spawned on it, and control returns
 * only once a PING is answered, so callers can connect straight away. The process id is the shared
 * state: it is positive while a child is held and -1 otherwise, and starting, killing and
 * destruction all go by it. The wrapper store forwards its calls to a RedisStore connected to that
 * server.
 */
#include "RedisProcess.hpp"

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "RedisStore.hpp"

extern char** environ;

namespace vexa::test {
namespace {

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0 here, which lets the kernel choose a free one; getsockname then
    // reads the choice back into addr.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("no free port");
    }
    // The socket has to be closed before the server can bind the same port.
    close(fd);
    return ntohs(addr.sin_port);
}

bool Answers(int port) {
    timeval tv{0, 200000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
    bool ok = false;
    // A failed connect can give either a null context or one with err set; the second kind still
    // has to be freed below.
    if (c && !c->err) {
        auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
        // LOADING while it replays the append-only file: not ready yet.
        ok = reply && reply->type == REDIS_REPLY_STATUS && std::string(reply->str) == "PONG";
        if (reply) freeReplyObject(reply);
    }
    if (c) redisFree(c);
    return ok;
}

// Owns the server beside the store it serves.
class OwnedRedisStore final : public Store {
public:
    // The process constructor returns only after the server has answered, so Port() is final and
    // reachable when the store is built.
    explicit OwnedRedisStore(const std::string& dir)
        : m_process(dir), m_store(std::make_unique<RedisStore>("127.0.0.1", m_process.Port())) {}

    void PutProfile(const std::string& g, const std::string& u, const std::string& p) override {
        m_store->PutProfile(g, u, p);
    }
    std::optional<std::string> GetProfile(const std::string& g, const std::string& u) override {
        return m_store->GetProfile(g, u);
    }
    Standing SubmitBest(const BoardId& b, const std::string& u, int64_t s, int64_t at) override {
        return m_store->SubmitBest(b, u, s, at);
    }
    Standing AddTotal(const BoardId& b, const std::string& u, int64_t a, const std::string& id,
                      int64_t at) override {
        return m_store->AddTotal(b, u, a, id, at);
    }
    Standing StandingOf(const BoardId& b, const std::string& u) override { return m_store->StandingOf(b, u); }
    std::vector<Entry> Top(const BoardId& b, int64_t n, const std::string& g) override {
        return m_store->Top(b, n, g);
    }
    std::vector<Entry> Around(const BoardId& b, const std::string& u, int64_t n,
                              const std::string& g) override {
        return m_store->Around(b, u, n, g);
    }
    bool RecordRetention(const std::string& g, const std::string& u, int32_t d,
                         const std::string& v) override {
        return m_store->RecordRetention(g, u, d, v);
    }
    void AppendLog(const std::string& g, const std::string& l, int64_t at) override {
        m_store->AppendLog(g, l, at);
    }
    void RecordAdRevenue(const std::string& g, const std::string& u, const std::string& r,
                         const std::string& n, const std::string& a, const std::string& p,
                         int64_t at) override {
        m_store->RecordAdRevenue(g, u, r, n, a, p, at);
    }
    void InsertRows(const std::string& t, const std::vector<std::string>& rows,
                    const std::vector<std::string>& ids) override {
        m_store->InsertRows(t, rows, ids);
    }
    bool AppendEvents(const std::string& g, const std::string& u, const std::string& b,
                      const std::vector<std::string>& e, int64_t at) override {
        return m_store->AppendEvents(g, u, b, e, at);
    }
    std::vector<std::string> EventsOf(const std::string& g, const std::string& u, int64_t n) override {
        return m_store->EventsOf(g, u, n);
    }
    int64_t CountRows(const std::string& t) override { return m_store->CountRows(t); }
    ScoreCheckStore* Checks() override { return m_store->Checks(); }

private:
    RedisProcess m_process;  // first in, last out: the store closes its connections before the server goes
    std::unique_ptr<RedisStore> m_store;
};

}  // namespace

bool RedisProcess::Available() {
    // The shell's lookup goes through PATH, as posix_spawnp does in Start.
    return std::system("command -v redis-server >/dev/null 2>&1") == 0;
}

RedisProcess::RedisProcess(std::string dir) : m_dir(std::move(dir)) {
    std::filesystem::create_directories(m_dir);
    // Up to three tries (attempts 0, 1 and 2), each on a new port; the third failure goes to the
    // caller. An exception from FreePort is outside the try and ends construction at once.
    for (int attempt = 0;; ++attempt) {
        m_port = FreePort();
        try {
            Start();
            return;
        } catch (const std::runtime_error&) {
            // Another program may have taken the port between the probe and the start.
            if (attempt == 2) throw;
        }
    }
}

RedisProcess::~RedisProcess() {
    // The check matters because kill with pid -1 would signal every process the user may signal.
    // Waiting afterwards reaps the child and ensures it has stopped using its folder.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

void RedisProcess::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    // Makes a second Kill and the destructor do nothing, while m_dir and m_port stay for a later
    // Start.
    m_pid = -1;
}

void RedisProcess::Start() {
    // With appendfsync always, a write is synced to the append-only file before it is
    // acknowledged, so it survives Kill. Staying undaemonized keeps m_pid the server's own id.
    std::vector<std::string> args{"redis-server",
                                  "--port",
                                  std::to_string(m_port),
                                  "--bind",
                                  "127.0.0.1",
                                  "--save",
                                  "",
                                  "--appendonly",
                                  "yes",
                                  "--appendfsync",
                                  "always",
                                  "--dir",
                                  m_dir,
                                  "--logfile",
                                  m_dir + "/redis.log",
                                  "--daemonize",
                                  "no"};
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must not change until the spawn call
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, "redis-server", nullptr, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start redis-server");
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (Answers(m_port)) return;
        // WNOHANG gives 0 while the child runs and its pid once it has exited. That call also
        // reaps it, so the id must be dropped before Kill could signal a reused one.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {  // it quit: the port was taken
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stops a server that ran out the ten seconds, and does nothing if it already quit. The
    // constructor's retry relies on this, since no child is left behind when Start throws.
    Kill();
    throw std::runtime_error("redis-server did not answer on port " + std::to_string(m_port));
}

std::unique_ptr<Store> MakeRedisTestStore(const std::string& tempDir) {
    // Null means only that redis-server was not found; one that is found but fails to start throws
    // instead.
    if (!RedisProcess::Available()) return nullptr;
    return std::make_unique<OwnedRedisStore>(tempDir);
}

}  // namespace vexa::test
