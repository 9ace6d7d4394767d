/*
 * Starts the installed analytics kit, then the attribution kit, and forwards design events, advert
 * events and advert revenue to them. Initialize must run first: it sets iniGA, which
 * MaySendDesignEvent tests together with the player's SendLog setting, while advert events only
 * need a kit to exist. LoadUserGAConfig runs apart from this as a routine that polls the kit for
 * its remote values and then writes them through UserDataManager, with VariableManager supplying
 * fallbacks.
 */
#include "ads/Analytics.hpp"

#include <spdlog/spdlog.h>

#include <charconv>

#include "ads/AttributionObjectScript.hpp"
#include "app/base/VariableManager.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonEvent.hpp"

namespace {

// Looked up anew on each call and null when no services or no analytics kit are installed, so
// callers test it.
platform::IAnalytics* Kit() {
    return platform::HasServices() ? platform::Services().analytics : nullptr;
}

std::optional<int> ParseInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be one number in int range: "12" gives 12, while "12x", " 12" and an
    // empty string give nothing.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Booleans as the remote console writes them: "True"/"False" in any letter case.
std::optional<bool> ParseBool(std::string s) {
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    return std::nullopt;
}

}  // namespace

void Analytics::Initialize(bool appTracking, std::function<void()> finish) {
    if (!IsInitialized()) Initialize();
    m_finish = finish;
    IsAppTracking = appTracking;
    bool finished = false;
    try {
        // The second analytics kit has nothing to start on the desktop: it is only ever started.
        if (auto* kit = Kit()) {
            std::string address, gameCode;
            if (auto* common = QuillonCommon::Instance()) {
                address = common->address;
                gameCode = common->gameKey;
            }
            kit->Start({QuillonCommon::GetUserIndex(), address, gameCode});
        }
        spdlog::info("Analytics: started");
        // Set before finish runs, so an exception thrown by finish itself or by the attribution
        // start is logged without calling finish a second time.
        finished = true;
        if (finish) finish();
        // Design events logged from inside finish are still dropped, because the flag turns true
        // only after it returns.
        iniGA = true;
        if (auto* attribution = AttributionObjectScript::Instance()) attribution->InitSDK(appTracking, false);
    } catch (const std::exception& e) {
        if (auto* ev = QuillonEvent::Instance()) ev->SendLog(std::string("Load03 Error - ") + e.what());
        spdlog::error("Analytics: the start failed: {}", e.what());
        // Start-up goes on without the kit rather than wait for a finish that never comes.
        if (!finished && finish) finish();
    }
}

void Analytics::LoadUserGAConfig(bool first, std::function<void()> finishABTest) {
    StartRoutine(LoadUserGAConfigRoutine(first, std::move(finishABTest)));
}

engine::Routine Analytics::LoadUserGAConfigRoutine(bool first, std::function<void()> finishABTest) {
    spdlog::info("Check ABTest !");
    co_await engine::WaitForSeconds{1.0f};
    bool ready = false;
    // Checks about 1, 2, 3, 4, 5 and 6 seconds after the start, then gives up. A kit that never
    // gets ready delays finishABTest by about 6.5 seconds, one ready at the first check by about
    // 2.
    for (int check = 1;; ++check) {
        ready = Kit() && Kit()->IsRemoteConfigReady();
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
    auto* kit = Kit();
    auto* vars = VariableManager::Instance();
    auto* user = UserDataManager::Instance();
    if (!kit || !vars || !user) return;
    auto get = [&](const std::string& key, const std::string& fallback) {
        return kit->GetRemoteConfigValue(key).value_or(fallback);
    };
    // The test group is chosen on a first start only, so later starts keep the stored mode; a
    // value other than B, C or D counts as A.
    if (first) {
        const std::string ab = get("ABTest", "A");
        Mode mode = Mode::A;
        if (ab == "B") mode = Mode::B;
        if (ab == "C") mode = Mode::C;
        if (ab == "D") mode = Mode::D;
        user->SetMode(mode);
        spdlog::info("ABTest : {}", ab);
    }
    // With no remote value and a FruitRefillCount of 3, the fallback text "3" parses back to 3 and
    // is stored; a remote "abc" parses to nothing and leaves the player's count as it was.
    if (auto v = ParseInt(get("FruitRefill", std::to_string(vars->FruitRefillCount))))
        user->SetFruitRefillCount(*v);
    if (auto v = ParseBool(get("InAppReview", vars->InAppReview ? "True" : "False")))
        user->SetInAppReview(*v);
    if (auto v = ParseBool(get("GameEndReview", vars->GameEndReview ? "True" : "False")))
        user->SetGameEndReview(*v);
}

bool Analytics::MaySendDesignEvent() const {
    if (!iniGA) return false;
    auto* user = UserDataManager::Instance();
    // With no user data manager there is no setting to honour, and the event may go.
    return !user || user->GetSendLog();
}

void Analytics::LogDesignEvent(const std::string& eventName) {
    spdlog::info("design event {}", eventName);
    if (auto* kit = Kit(); kit && MaySendDesignEvent()) kit->DesignEvent(eventName);
}

void Analytics::LogDesignEvent(const std::string& eventName, float eventValue) {
    spdlog::info("design event {} = {}", eventName, eventValue);
    if (auto* kit = Kit(); kit && MaySendDesignEvent()) kit->DesignEvent(eventName, eventValue);
}

void Analytics::LogAdEvent(platform::AdAction action, platform::AdEventFormat format,
                           const std::string& network, const std::string& placement) {
    if (auto* kit = Kit()) kit->AdEvent(action, format, network, placement);
}

void Analytics::LogAdRevenue(const platform::AdImpression& impression) {
    if (auto* kit = Kit()) kit->AdRevenue(impression);
    if (auto* attribution = AttributionObjectScript::Instance()) attribution->LogAdRevenue(impression);
}

std::string Analytics::ScoreEventName(int64_t score) {
    return "Score:" + std::to_string(score / 50);
}

void Analytics::Update() {
    if (auto* kit = Kit()) kit->Update();
}

static const bool kRegistered = engine::RegisterComponent<Analytics>("Analytics");
