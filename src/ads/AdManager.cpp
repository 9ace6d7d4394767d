#include "ads/AdManager.hpp"

#include <spdlog/spdlog.h>

namespace {
AdManager::SdkStarter& Starter() {
    static AdManager::SdkStarter starter;
    return starter;
}
}  // namespace

void AdManager::SetSdkStarter(SdkStarter starter) {
    Starter() = std::move(starter);
}

engine::Routine AdManager::ReportStarted(std::function<void(bool)> finish) {
    co_await engine::NextFrame{};
    finish(true);
}

void AdManager::Initialize(std::function<void(bool)> finish) {
    if (!IsInitialized()) Initialize();
    auto reported = [finish](bool started) {
        if (started)
            spdlog::info("AdManager: advertising started");
        else
            spdlog::warn("AdManager: advertising failed to start");
        // The start-up takes the answer as the tracking consent; a failed start is still an answer.
        finish(true);
    };
    if (Starter())
        Starter()(*this, reported);
    else
        StartRoutine(ReportStarted(reported));
}

void AdManager::LoadComplete() {
    m_activeInterstitial = true;
}

void AdManager::ShowInterstitial(std::function<void(bool)> callback, bool checkTime) {
    if (callback) callback(false);
}

void AdManager::ShowRewardVideo(std::function<void(bool)> startCallback, std::function<void(bool)> callback) {
    if (startCallback) startCallback(false);
}

static const bool kRegistered = engine::RegisterComponent<AdManager>(
    "AdManager", [](auto& t) { t.Field("m_interstitialTime", &AdManager::m_interstitialTime); });
