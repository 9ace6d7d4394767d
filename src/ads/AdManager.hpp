// The single gateway to the advertising SDK.
//
// No advert provider is wired in: the SDK reports itself started on the next frame and never
// has an advert ready: interstitials answer false at once, rewarded adverts answer "not starting",
// so a rewarded offer simply does not pay.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/render/RenderTypes.hpp"

// Tells its listeners whether an advert of one kind is ready. Listeners are keyed by their owner's
// instance id, so adding again replaces instead of doubling; a listener may remove itself (or others)
// while it is being told.
class ReadyAds {
public:
    using Listener = std::function<void(bool ready)>;
    void AddListener(int32_t key, Listener listener) {
        RemoveListener(key);
        m_listeners.emplace_back(key, std::make_shared<Listener>(std::move(listener)));
    }
    void RemoveListener(int32_t key) {
        std::erase_if(m_listeners, [key](const auto& entry) { return entry.first == key; });
    }
    void Invoke(bool ready) {
        const auto snapshot = m_listeners;
        // Not a structured binding: clang before 16 cannot capture one in the lambda.
        for (const auto& entry : snapshot) {
            const auto& listener = entry.second;
            if (std::any_of(m_listeners.begin(), m_listeners.end(),
                            [&](const auto& e) { return e.second == listener; }))
                (*listener)(ready);
        }
    }
    size_t listenerCount() const { return m_listeners.size(); }

private:
    std::vector<std::pair<int32_t, std::shared_ptr<Listener>>> m_listeners;
};

class AdManager : public SceneSingleton<AdManager> {
public:
    using SceneSingleton::Initialize;
    // Starts the SDK; `finish(appTracking)` once it reports back.
    void Initialize(std::function<void(bool)> finish);
    void LoadComplete() override;

    void ShowInterstitial(std::function<void(bool)> callback, bool checkTime);
    void ShowRewardVideo(std::function<void(bool)> startCallback, std::function<void(bool)> callback);
    void ShowBanner(bool show) { m_showBanner = show; }
    void ShowMREC(bool show) { m_showMREC = show; }
    bool IsShowBanner() const { return false; }
    // The banner's rectangle as the SDK lays it out, and the SDK's adaptive height for a banner as
    // wide as that layout (none: no banner is ever shown).
    engine::Rect GetBannerLayout() const { return {}; }
    float GetAdaptiveBannerHeight() const { return 0; }
    bool IsShowMREC() const { return false; }
    bool IsInterstitialReady() const { return false; }
    bool IsRewardedAdReady() const { return false; }

    // How the SDK is started: answers through `reported(started)` once it reports back. The default
    // reports started on the next frame.
    using SdkStarter = std::function<void(AdManager&, std::function<void(bool)> reported)>;
    static void SetSdkStarter(SdkStarter starter);

    float m_interstitialTime = 0;       // scene setting
    ReadyAds ReadyRewardedAd;           // readiness of the rewarded advert; other parts listen
    bool ReadyRewardedAdVideo = false;  // the last value sent on ReadyRewardedAd

private:
    engine::Routine ReportStarted(std::function<void(bool)> finish);
    bool m_activeInterstitial = false;
    bool m_showBanner = false;
    bool m_showMREC = false;
};
