// The desktop analytics and attribution kits: both write to the shared event sink; the analytics
// also fetches the remote configuration and caches its last good answer.
#include <spdlog/spdlog.h>

#include <openssl/evp.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/Analytics.hpp"
#include "platform/Attribution.hpp"
#include "platform/Services.hpp"
#include "platform/desktop/DesktopDetail.hpp"
#include "platform/desktop/EventSink.hpp"

namespace platform {

namespace {
// The keys ReadRemoteConfig picks out of an answer. Anything else in it is ignored, so a new key
// has to be added here before GetRemoteConfigValue can return it.
const char* const kRemoteKeys[] = {"ABTest", "FruitRefill", "InAppReview", "GameEndReview"};
}  // namespace

namespace detail {

// The four keys as text; none when `text` is not an object holding only text values.
std::optional<std::map<std::string, std::string>> ReadRemoteConfig(const std::string& text) {
    // With exceptions switched off, malformed text comes back as a discarded value instead of a
    // throw, so a broken answer or cache file ends as nullopt.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const char* key : kRemoteKeys)
        if (const auto it = json.find(key); it != json.end()) {
            // One listed key with a non-text value rejects the whole answer, while a missing key
            // is just left out: {"ABTest":"b"} gives one entry, {"ABTest":1} gives nullopt, and {}
            // gives an empty map, which still counts as an answer.
            if (!it->is_string()) return std::nullopt;
            values[key] = it->get<std::string>();
        }
    return values;
}

}  // namespace detail

namespace {

namespace fs = std::filesystem;

// Base64 needs 4 characters for each started group of 3 bytes, and EVP_EncodeBlock adds a closing
// NUL, hence the + 1. For 5 bytes the buffer is 4 * 2 + 1 = 9; the call returns 8 and the resize
// cuts the NUL off.
std::string B64(const std::string& text) {
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Read from the steady clock, so a change of the system time cannot stretch or cut the wait. Its
// starting point is arbitrary: use the difference of two readings.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both kits build their revenue events here, so the two records carry the same fields and differ
// in `kind`.
nlohmann::json Impression(const char* kind, const AdImpression& i) {
    return {{"kind", kind},         {"network", i.network},  {"mediation", i.mediation},
            {"adUnit", i.adUnit},   {"adType", i.adType},    {"placement", i.placement},
            {"revenue", i.revenue}, {"currency", i.currency}};
}

// Start loads the cached answer and sends the request; IsRemoteConfigReady, polled by the caller,
// settles on one of the two and puts it in m_values, where GetRemoteConfigValue looks. Before
// Start there is neither, so the configuration is not ready.
class DesktopAnalytics final : public IAnalytics {
public:
    DesktopAnalytics(std::shared_ptr<EventSink> sink, std::string configFolder, double wait,
                     std::function<double()> now, IWebRequests* web)
        : m_sink(std::move(sink)),
          m_web(web),
          m_cacheFile(configFolder.empty() ? "" : (fs::path(configFolder) / "remoteconfig.json").string()),
          m_wait(wait),
          m_now(now ? std::move(now) : SteadySeconds) {}

    void Start(const AnalyticsStartInfo& info) override {
        // The attribution kit sets no endpoint, so a sink shared with it sends nothing,
        // attribution events included, until this call has supplied an address.
        m_sink->SetEndpoint(info.serviceAddress, info.gameCode, info.userId);
        m_startedAt = m_now();
        if (!m_cacheFile.empty()) {
            std::ifstream in(m_cacheFile, std::ios::binary);
            if (in) m_cached = detail::ReadRemoteConfig({std::istreambuf_iterator<char>(in), {}});
        }
        // A client given to the constructor wins over the shared services. With no address or no
        // client there is no request, and a cached answer is taken at the first poll. The path is
        // appended as is, so the address must bring its own closing slash.
        IWebRequests* web = m_web ? m_web : HasServices() ? Services().web : nullptr;
        if (!info.serviceAddress.empty() && web)
            m_request = web->PostForm(info.serviceAddress + "remoteconfig",
                                      {{"gameCode", B64(info.gameCode)}, {"userID", B64(info.userId)}});
        m_sink->Record({{"kind", "start"}});
    }

    void DesignEvent(const std::string& name) override {
        m_sink->Record({{"kind", "design"}, {"name", name}});
    }
    void DesignEvent(const std::string& name, float value) override {
        m_sink->Record({{"kind", "design"}, {"name", name}, {"value", value}});
    }
    void AdEvent(AdAction action, AdEventFormat format, const std::string& network,
                 const std::string& placement) override {
        m_sink->Record({{"kind", "ad"},
                        {"action", AdActionName(action)},
                        {"adType", AdEventFormatName(format)},
                        {"network", network},
                        {"placement", placement}});
    }
    void AdRevenue(const AdImpression& impression) override {
        m_sink->Record(Impression("revenue", impression));
    }

    bool IsRemoteConfigReady() override {
        // Once chosen, the values stay: an answer that arrives after the cache was taken does not
        // change them under the caller.
        if (m_values) return true;
        if (m_request && m_request->IsDone()) {
            // Moving the request out means its answer is handled once, and the empty m_request
            // lets the cache check below pass right after a failure, without sitting out m_wait.
            const auto request = std::move(m_request);
            m_request = nullptr;
            auto fresh = request->result == WebResult::Success ? detail::ReadRemoteConfig(request->text)
                                                               : std::nullopt;
            if (fresh) {
                m_values = std::move(fresh);
                SaveCache(request->text);
                spdlog::info("remote configuration: the services' answer");
                return true;
            }
            spdlog::info("remote configuration: no answer from the services ({})", request->error);
        }
        // The server is away or slow: the last good answer stands in, rather than nothing.
        if (m_cached && (!m_request || m_now() - m_startedAt >= m_wait)) {
            // With m_wait = 3 and a start at 10.0, an open request holds the cache back until
            // 13.0; one that failed at 10.5 lets it in at the next poll.
            m_values = m_cached;
            spdlog::info("remote configuration: the cached answer");
            return true;
        }
        return false;
    }

    // Does not look for an answer itself: nullopt means either that IsRemoteConfigReady has not
    // yet returned true or that the answer lacked the key.
    std::optional<std::string> GetRemoteConfigValue(const std::string& key) const override {
        if (!m_values) return std::nullopt;
        const auto it = m_values->find(key);
        if (it == m_values->end()) return std::nullopt;
        return it->second;
    }

    void Update() override { m_sink->Update(); }
    void Flush(double seconds) override { m_sink->Flush(seconds); }

private:
    // Writes beside the cache file and renames over it, so a write cut short leaves the last good
    // answer in place. The inner block closes the stream before the rename.
    void SaveCache(const std::string& text) {
        if (m_cacheFile.empty()) return;
        std::error_code ec;
        fs::create_directories(fs::path(m_cacheFile).parent_path(), ec);
        const std::string tmp = m_cacheFile + ".part";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) return;
        }
        fs::rename(tmp, m_cacheFile, ec);
    }

    std::shared_ptr<EventSink> m_sink;
    IWebRequests* m_web;
    std::string m_cacheFile;
    double m_wait;
    std::function<double()> m_now;
    double m_startedAt = 0;
    std::shared_ptr<WebRequest> m_request;
    std::optional<std::map<std::string, std::string>> m_cached;
    std::optional<std::map<std::string, std::string>> m_values;
};

class DesktopAttribution final : public IAttribution {
public:
    explicit DesktopAttribution(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    // The key is a secret: only whether one was given goes to the file.
    void Start(const std::string& devKey, bool isDebug) override {
        m_sink->Record({{"kind", "attribution_start"}, {"hasKey", !devKey.empty()}, {"debug", isDebug}});
    }
    void SetCustomerUserId(const std::string& id) override {
        m_sink->Record({{"kind", "attribution_user"}, {"customerUserId", id}});
    }
    void LogAdRevenue(const AdImpression& impression) override {
        m_sink->Record(Impression("attribution_revenue", impression));
    }

private:
    std::shared_ptr<EventSink> m_sink;
};

}  // namespace

std::unique_ptr<IAnalytics> MakeDesktopAnalytics(std::shared_ptr<EventSink> sink, std::string configFolder,
                                                 double remoteWaitSeconds, std::function<double()> now,
                                                 IWebRequests* web) {
    return std::make_unique<DesktopAnalytics>(std::move(sink), std::move(configFolder), remoteWaitSeconds,
                                              std::move(now), web);
}

std::unique_ptr<IAttribution> MakeDesktopAttribution(std::shared_ptr<EventSink> sink) {
    return std::make_unique<DesktopAttribution>(std::move(sink));
}

}  // namespace platform
