// A real vexa-services HTTP front in the test process, on a free loopback port, over a store picked by
// name (see TestStores.hpp) and with a clock the test moves. Posts go through an httplib client exactly
// as the game's forms do.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Config.hpp"
#include "GameServices.hpp"
#include "HttpFront.hpp"
#include "Store.hpp"

namespace vexa::test {

constexpr const char* kDevKey = "devLeaderboardKey0123456789abcde";

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Answer {
    int Status = 0;
    std::string Body;
    std::vector<std::string> Fields;  // the body split on "&"
};

std::vector<std::string> Split(const std::string& text);
std::string B64(const std::string& text);

class Server {
public:
    // `configPatch` is merged over the test defaults (generous limits, games "vexa-dev" with AES and
    // "b64-game" answering Base64).
    Server(Store& store, nlohmann::json configPatch = nlohmann::json::object());
    ~Server();

    Answer Post(const std::string& path, const Fields& fields);
    Answer PostRaw(const std::string& path, const std::string& body);

    // Field 3, 4 or 5 onwards decoded by the reply's encoding flag, split again.
    static std::vector<std::string> Payload(const Answer& answer, size_t flagField, const std::string& key);

    int Port() const { return m_port; }
    std::atomic<int64_t> NowMs;

private:
    ServerConfig m_config;
    std::unique_ptr<GameServices> m_services;
    std::unique_ptr<HttpFront> m_front;
    int m_port = 0;
};

// A Monday 00:00 UTC some weeks ahead of the real clock: the store drops boards by the real time, so a
// test's days must not have ended yet.
int64_t FutureMondayMs();

}  // namespace vexa::test
