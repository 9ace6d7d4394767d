// vexa-services: the studio's game-services server. Reads its settings, opens the store, listens on
// each --listen address and serves until SIGTERM or SIGINT, then finishes the requests in flight.
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "Config.hpp"
#include "GameServices.hpp"
#include "HttpFront.hpp"
#include "RemoteConfig.hpp"
#include "StoreFactory.hpp"

namespace {

// Splits at the last colon, so "[::1]:8650" gives the host "[::1]" with its brackets. On false,
// host and port may already have been overwritten.
bool SplitAddress(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    try {
        size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first character that is not a digit, so "80x" uses 2 of 3 characters
        // and is refused.
        return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Returns 0 after an orderly stop, 1 when setup fails or an address cannot be bound, and 2 for a
// bad log level or a malformed address; CLI11_PARSE returns its own code.
int main(int argc, char** argv) {
    CLI::App app{"vexa-services: game services, leaderboards and reports for Vexa Dorrin Dorrin"};
    std::vector<std::string> listen;
    std::string db = "vexa-services.db";
    std::string redis;
    std::string configPath;
    std::string logLevel = "info";
    app.add_option("--listen", listen, "HOST:PORT to listen on; repeat for several (default 127.0.0.1:8650)");
    app.add_option("--db", db, "SQLite database file (the default store)")->capture_default_str();
    app.add_option("--redis", redis, "HOST:PORT of a Redis server; selects the Redis store");
    app.add_option("--config", configPath, "JSON settings file (see server/config/example.json)")->required();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    // Filled in after parsing, so a given --listen replaces the default instead of adding to it.
    if (listen.empty()) listen.push_back("127.0.0.1:8650");

    const auto level = spdlog::level::from_str(logLevel);
    // from_str answers off for a name it does not know, so off counts as valid when the text says
    // exactly that.
    if (level == spdlog::level::off && logLevel != "off") {
        spdlog::error("unknown log level '{}'", logLevel);
        return 2;
    }
    spdlog::set_level(level);

    // Before any thread starts: every thread inherits the mask, and one thread waits for the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const vexa::ServerConfig config = vexa::LoadConfigFile(configPath);
        const auto store = vexa::MakeStore({db, redis});
        vexa::GameServices services(config, *store);
        const vexa::RemoteConfigService remoteConfig(
            config.Raw.value("remoteConfig", nlohmann::json::object()));
        services.SetRemoteConfig(&remoteConfig);
        // Declared before front, which receives its address, so it is destroyed after front.
        vexa::WarehouseService warehouse(*store, config.Raw.value("warehouse", nlohmann::json::object()),
                                         [] { return static_cast<int64_t>(std::time(nullptr)); });
        vexa::HttpFront front(services, config);
        front.SetWarehouse(&warehouse);
        // Binds each address before serving starts. A failure returns while the waiter thread does
        // not exist yet, so there is nothing to join.
        for (const auto& address : listen) {
            std::string host;
            int port = 0;
            if (!SplitAddress(address, host, port)) {
                spdlog::error("--listen {}: expected HOST:PORT", address);
                return 2;
            }
            const int bound = front.Bind(host, port);
            if (bound < 0) {
                spdlog::error("cannot listen on {}", address);
                return 1;
            }
            spdlog::info("listening on {}:{}", host, bound);
        }
        spdlog::info("store: {}; {} game(s) configured", redis.empty() ? "sqlite " + db : "redis " + redis,
                     config.Games.size());
        std::atomic<bool> stopping{false};
        // sigwait receives the signal in an ordinary thread, not in a signal handler, so logging
        // and calling Stop are allowed here. stopping is set before Stop, so the main thread sees
        // it once Stop makes Run return.
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            stopping = true;
            spdlog::info("signal {}: stopping", signal);
            front.Stop();
        });
        front.Run();
        // A listener that ended on its own: wake the waiter the way a signal would.
        if (!stopping) kill(getpid(), SIGTERM);
        // The waiter uses stopping, front and stopSignals by reference, so it must end before they
        // go out of scope.
        waiter.join();
        spdlog::info("stopped");
        return 0;
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
}
