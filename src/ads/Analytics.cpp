#include "ads/Analytics.hpp"

#include <spdlog/spdlog.h>

#include <charconv>

#include "app/base/VariableManager.hpp"
#include "player/UserDataManager.hpp"
#include "services/QuillonEvent.hpp"

namespace {
std::shared_ptr<IRemoteConfig>& RemoteConfig() {
    static std::shared_ptr<IRemoteConfig> config;
    return config;
}

std::optional<int> ParseInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Booleans as the remote console writes them: "True"/"False" in any letter case.
std::optional<bool> ParseBool(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    return std::nullopt;
}
}  // namespace

void Analytics::SetRemoteConfig(std::shared_ptr<IRemoteConfig> config) {
    RemoteConfig() = std::move(config);
}

void Analytics::Initialize(bool appTracking, std::function<void()> finish) {
    if (!IsInitialized()) Initialize();
    m_finish = finish;
    IsAppTracking = appTracking;
    try {
        spdlog::info("Analytics: started");
    } catch (const std::exception& e) {
        if (auto* ev = QuillonEvent::Instance()) ev->SendLog(std::string("Load03 Error - ") + e.what());
    }
    if (finish) finish();
    iniGA = true;
}

void Analytics::LoadUserGAConfig(bool first, std::function<void()> finishABTest) {
    StartRoutine(LoadUserGAConfigRoutine(first, std::move(finishABTest)));
}

engine::Routine Analytics::LoadUserGAConfigRoutine(bool first, std::function<void()> finishABTest) {
    spdlog::info("Check ABTest !");
    co_await engine::WaitForSeconds{1.0f};
    bool ready = false;
    for (int check = 1;; ++check) {
        ready = RemoteConfig() && RemoteConfig()->IsReady();
        if (ready || check >= 6) break;
        co_await engine::WaitForSeconds{1.0f};
    }
    if (ready) {
        co_await engine::WaitForSeconds{0.5f};
        ApplyRemoteConfig(first);
        co_await engine::WaitForSeconds{0.5f};
    } else {
        co_await engine::WaitForSeconds{0.5f};
    }
    if (finishABTest) finishABTest();
}

void Analytics::ApplyRemoteConfig(bool first) {
    auto* config = RemoteConfig().get();
    auto* vars = VariableManager::Instance();
    auto* user = UserDataManager::Instance();
    if (!config || !vars || !user) return;
    auto get = [&](const std::string& key, const std::string& fallback) {
        return config->Get(key).value_or(fallback);
    };
    if (first) {
        const std::string ab = get("ABTest", "A");
        Mode mode = Mode::A;
        if (ab == "B") mode = Mode::B;
        if (ab == "C") mode = Mode::C;
        if (ab == "D") mode = Mode::D;
        user->SetMode(mode);
        spdlog::info("ABTest : {}", ab);
    }
    if (auto v = ParseInt(get("FruitRefill", std::to_string(vars->FruitRefillCount))))
        user->SetFruitRefillCount(*v);
    if (auto v = ParseBool(get("InAppReview", vars->InAppReview ? "True" : "False")))
        user->SetInAppReview(*v);
    if (auto v = ParseBool(get("GameEndReview", vars->GameEndReview ? "True" : "False")))
        user->SetGameEndReview(*v);
}

void Analytics::LogDesignEvent(const std::string& eventName) {
    spdlog::info("design event {}", eventName);
}

void Analytics::LogDesignEvent(const std::string& eventName, float eventValue) {
    spdlog::info("design event {} = {}", eventName, eventValue);
}

static const bool kRegistered = engine::RegisterComponent<Analytics>("Analytics");
