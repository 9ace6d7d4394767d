#include "HttpFront.hpp"

#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vexa {

namespace {

// httplib hands each accepted connection to the pool for its whole life, so the pool must be able to
// hold many slow connections at once without growing without end: threads are started as work arrives
// and no thread is idle, up to `max`; beyond that connections wait in the queue.
class WorkerPool final : public httplib::TaskQueue {
public:
    WorkerPool(size_t min, size_t max) : m_max(max) {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < min; ++i) Spawn();
    }
    ~WorkerPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (m_idle < m_jobs.size() && m_threads.size() < m_max) Spawn();
        }
        m_wake.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }

private:
    void Spawn() {
        m_threads.emplace_back([this] { Work(); });
    }
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                --m_idle;
                // Connections already accepted are still served before the pool ends.
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

// httplib listens with a backlog of 5, far too few for a burst of connections: they would wait for
// SYN retries of a second and more. Listening again on the bound socket only raises the backlog.
class Listener final : public httplib::Server {
public:
    void RaiseBacklog(int backlog) { ::listen(svr_sock_, backlog); }
};

}  // namespace

HttpFront::HttpFront(GameServices& services, const ServerConfig& config)
    : m_services(services), m_config(config) {}

HttpFront::~HttpFront() {
    Stop();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
}

std::string HttpFront::ClientAddress(const httplib::Request& req) const {
    if (m_config.TrustForwardedFor && req.has_header("X-Forwarded-For")) {
        // The last hop is the one our own balancer added; earlier ones are the client's to invent.
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        const size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.erase(last.begin());
        if (!last.empty()) return last;
    }
    return req.remote_addr;
}

std::unique_ptr<httplib::Server> HttpFront::MakeServer() {
    auto server = std::make_unique<Listener>();
    const ServerLimits& limits = m_config.Limits;
    server->new_task_queue = [min = limits.MinWorkers, max = limits.MaxWorkers] {
        return new WorkerPool(min, max);
    };
    server->set_read_timeout(limits.ReadTimeoutSeconds, 0);
    server->set_write_timeout(limits.WriteTimeoutSeconds, 0);
    server->set_keep_alive_timeout(limits.KeepAliveSeconds);
    server->set_keep_alive_max_count(limits.KeepAliveMaxCount);
    server->set_payload_max_length(limits.MaxBodyBytes);
    // Headers and body go out in two writes; without this each reply waits for the client's delayed ACK.
    server->set_tcp_nodelay(true);

    // Refuse an oversize body on its declared length, before anything of it is read.
    server->set_pre_routing_handler(
        [maxBody = limits.MaxBodyBytes](const httplib::Request& req, httplib::Response& res) {
            if (req.has_header("Content-Length")) {
                const std::string declared = req.get_header_value("Content-Length");
                char* end = nullptr;
                const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
                if (declared.empty() || *end != '\0' || length > maxBody) {
                    res.status = declared.empty() || *end != '\0' ? 400 : 413;
                    res.set_header("Connection", "close");
                    res.set_content("0", "text/plain");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });

    server->Get("/health",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });

    const auto handler = [this, maxBody = limits.MaxBodyBytes](const httplib::Request& req,
                                                               httplib::Response& res,
                                                               const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        reader([&](const char* data, size_t length) {
            if (body.size() + length > maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        Reply reply = tooLarge ? Reply{413, "0"} : m_services.Handle(req.path, body, ClientAddress(req));
        res.status = reply.Status;
        if (tooLarge) res.set_header("Connection", "close");
        res.set_content(std::move(reply.Body), reply.ContentType);
    };
    for (const auto& path : GameServices::Paths()) {
        server->Post(path, handler);
        server->Post("/dev" + path, handler);
    }
    if (m_warehouse) {
        // The service-account token exchange and the warehouse's row inserts, in the shapes real
        // warehouse clients speak.
        const auto send = [](httplib::Response& res, const HttpReply& reply) {
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType);
        };
        server->Post("/oauth2/token", [this, send](const httplib::Request& req, httplib::Response& res) {
            send(res, m_warehouse->Token(req.body));
        });
        server->Post(R"(/bigquery/v2/projects/([^/]+)/datasets/([^/]+)/tables/([^/]+)/insertAll)",
                     [this, send](const httplib::Request& req, httplib::Response& res) {
                         send(res, m_warehouse->InsertAll(req.matches[1], req.matches[2], req.matches[3],
                                                          req.get_header_value("Authorization"), req.body));
                     });
    }
    server->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            spdlog::error("{}: unexpected failure", req.path);
            res.status = 500;
            res.set_content("0", "text/plain");
        });
    return server;
}

int HttpFront::Bind(const std::string& host, int port) {
    auto server = MakeServer();
    int bound = port;
    if (port == 0)
        bound = server->bind_to_any_port(host);
    else if (!server->bind_to_port(host, port))
        bound = -1;
    if (bound <= 0) return -1;
    static_cast<Listener&>(*server).RaiseBacklog(1024);
    m_servers.push_back(std::move(server));
    return bound;
}

void HttpFront::Run() {
    Start();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
}

void HttpFront::Start() {
    m_started = true;
    for (auto& server : m_servers) m_threads.emplace_back([s = server.get()] { s->listen_after_bind(); });
}

void HttpFront::Stop() {
    for (auto& server : m_servers) {
        // A stop that lands before the listener runs would be lost: give a just-started one a moment.
        for (int i = 0; m_started && !server->is_running() && i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server->stop();
    }
}

}  // namespace vexa
