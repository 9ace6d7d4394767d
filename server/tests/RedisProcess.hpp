// A redis-server of a test's own: on a free loopback port, with its files in the test's folder, the
// append-only file on (as production runs it), stopped when the object goes. Never the default port,
// so a developer's own Redis is never touched.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "Store.hpp"

namespace vexa::test {

class RedisProcess {
public:
    // Whether redis-server can be started here (tests skip themselves otherwise).
    static bool Available();

    // Starts the server with its files in `dir` (made when missing); throws std::runtime_error when
    // it does not answer within a few seconds.
    explicit RedisProcess(std::string dir);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    int Port() const { return m_port; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

    // SIGKILL, as a crash: nothing gets flushed on the way out.
    void Kill();
    // Starts it again on the same port and files (after Kill).
    void Start();

private:
    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

// A RedisStore on a redis-server of its own that lives as long as the store; none when redis-server is
// missing. `tempDir` holds the server's files.
std::unique_ptr<Store> MakeRedisTestStore(const std::string& tempDir);

}  // namespace vexa::test
