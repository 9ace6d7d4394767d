// The HTTP side: one httplib listener per address, all answering the same GameServices.
//
// What a public listener needs is set here: bodies over the limit are answered 413 from the headers
// alone (Content-Length is checked before a byte of the body is read; a chunked body is cut off at the
// limit), read and write time-outs so a stalled client lets its worker go, and a worker pool that grows
// on demand up to a bound and then queues. GET /health answers "ok" for scripts and load balancers.
// Bind first (port 0 picks a free one), then Run (blocks) or Start (a thread); Stop from any thread,
// signal handlers included (it only flips flags and shuts the listening sockets).
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config.hpp"
#include "GameServices.hpp"
#include "Warehouse.hpp"

namespace vexa {

class HttpFront {
public:
    HttpFront(GameServices& services, const ServerConfig& config);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Serves the warehouse's token and insert endpoints from `warehouse` (which must outlive this
    // object) on listeners bound after the call.
    void SetWarehouse(WarehouseService* warehouse) { m_warehouse = warehouse; }

    // Answers the bound port, or -1 when the address cannot be bound.
    int Bind(const std::string& host, int port);
    void Run();
    void Start();
    void Stop();

private:
    std::unique_ptr<httplib::Server> MakeServer();
    std::string ClientAddress(const httplib::Request& req) const;

    GameServices& m_services;
    const ServerConfig& m_config;
    WarehouseService* m_warehouse = nullptr;
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_started{false};
};

}  // namespace vexa
