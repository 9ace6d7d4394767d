/*
 * Runs a game server inside the test process and talks to it over real HTTP. The constructor
 * merges the test's patch into default settings, builds the services and then the front on top of
 * them, and returns once /health answers or its tries run out. Post encodes a form for PostRaw,
 * which splits the reply, and Payload decodes the reply's last field by the flag before it. The
 * services read their time from NowMs, so storing a new value there moves the server's clock.
 */
#include "ServerFixture.hpp"

#include <chrono>

#include "Boards.hpp"
#include "Wire.hpp"

namespace vexa::test {

// Empty parts are kept: "a&&b" gives three fields and an empty text gives one.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t amp = text.find('&', start);
        out.push_back(text.substr(start, amp == std::string::npos ? amp : amp - start));
        if (amp == std::string::npos) return out;
        start = amp + 1;
    }
}

std::string B64(const std::string& text) {
    return wire::Base64Encode(text);
}

int64_t FutureMondayMs() {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return (boards::WeekStart(now) + 21 * 86400) * 1000;
}

Server::Server(Store& store, nlohmann::json configPatch) : NowMs(FutureMondayMs() + 3600'000) {
    nlohmann::json config = {
        {"games",
         {{"vexa-dev", {{"aesKey", kDevKey}, {"minVersion", "1.2.0"}}},
          {"b64-game", {{"aesKey", "b64GameKey0123456789abcdefghijkl"}, {"payloadEncoding", 0}}}}},
        {"defaultGame", "vexa-dev"},
        {"defaultCountry", "KR"},
        {"countries", {{"10.1.0.0/16", "US"}}},
        {"limits",
         {{"perAddress", {{"perSecond", 100000}, {"burst", 100000}}},
          {"perUser", {{"perSecond", 100000}, {"burst", 100000}}},
          {"maxScore", 1000000},
          {"maxTotal", 5000},
          {"minWorkers", 2},
          {"maxWorkers", 64}}}};
    // Objects merge key by key, so a patch of one limit leaves the others; a null removes its key.
    config.merge_patch(configPatch);
    m_config = ParseConfig(config);
    m_services = std::make_unique<GameServices>(m_config, store, [this] { return NowMs.load(); });
    m_front = std::make_unique<HttpFront>(*m_services, m_config);
    // Port 0 lets the system pick a free port, so test runs side by side do not collide.
    m_port = m_front->Bind("127.0.0.1", 0);
    m_front->Start();
    httplib::Client probe("127.0.0.1", m_port);
    for (int i = 0; i < 200 && !probe.Get("/health"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

Server::~Server() {
    m_front->Stop();
    m_front.reset();
}

Answer Server::PostRaw(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(10, 0);
    const auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    Answer answer;
    // Without a reply Status stays 0, which no HTTP answer has.
    if (!res) return answer;
    answer.Status = res->status;
    answer.Body = res->body;
    answer.Fields = Split(res->body);
    return answer;
}

Answer Server::Post(const std::string& path, const Fields& fields) {
    return PostRaw(path, wire::EncodeForm(fields));
}

// Failures come back as one bracketed text, so a comparison in the test prints the cause.
std::vector<std::string> Server::Payload(const Answer& answer, size_t flagField, const std::string& key) {
    // Neither Base64 nor the cipher text holds "&": the payload is always the last field.
    if (answer.Fields.size() != flagField + 2)
        return {"<reply has " + std::to_string(answer.Fields.size()) + " fields>"};
    const std::string& flag = answer.Fields[flagField];
    const std::string& payload = answer.Fields[flagField + 1];
    std::optional<std::string> text;
    if (flag == "0") text = wire::Base64Decode(payload);
    if (flag == "1") text = wire::AesDecrypt(payload, key);
    if (!text) return {"<undecodable payload, flag " + flag + ">"};
    return Split(*text);
}

}  // namespace vexa::test
