// The single gateway to the ad mediation kit (platform::Services().ads).
//
// - Start: Initialize(finish) starts the kit; finish(tracking consent) is called exactly once, with
//   the kit's own consent answer, also when the kit says it failed or throws while starting.
//   Without a kit, finish(false) comes on the next frame and no advert is ever ready.
// - One interstitial and one rewarded advert are kept loaded; a failed load retries after
//   2^min(r,5) s (interstitial) or 2^min(r,6) s (rewarded), r counting failures since the last success.
//   Rewarded loading waits until the game flow has started (AdLinks::IsGameInitialized).
// - Interstitial pacing: from LoadComplete the clock counts scaled play time from half an interval;
//   a paced show needs more than a whole interval, a forced one does not; any shown interstitial,
//   and any paid reward, restarts it.
// - Every show answers its caller exactly once: an interstitial with true when it closes; a rewarded
//   advert with true on the reward or false when it closes without one; either with false when it
//   fails to display. A new show replaces a stored callback without calling it.
// - Banner and medium rectangle: a wish made before the first load is kept and applied on the load.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/render/RenderTypes.hpp"
#include "platform/Ads.hpp"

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

// One analytics ad event: what happened to which format, from which network and unit.
struct AdEvent {
    enum class Action : int32_t { Loaded, FailedLoad, Show, FailedShow, Clicked, RewardReceived };
    enum class Type : int32_t { Banner, Interstitial, RewardedVideo, Undefined };
    Action action = Action::Loaded;
    Type type = Type::Undefined;
    std::string networkName;
    std::string placement;  // the ad unit identifier
};

// One paid impression, as the attribution service takes it.
struct AdRevenue {
    std::string networkName;
    std::string mediation;
    double revenue = 0;
    std::string currency = "USD";
    std::string adUnit, adType, placement;
};

class AdManager : public SceneSingleton<AdManager> {
public:
    using SceneSingleton::Initialize;
    using Callback = std::function<void(bool)>;
    // Starts the kit; `finish(appTracking)` once it reports back (exactly once).
    void Initialize(std::function<void(bool)> finish);
    void LoadComplete() override;
    void Update() override;

    void ShowInterstitial(Callback callback, bool checkTime);
    void ShowRewardVideo(Callback startCallback, Callback callback);
    void ShowBanner(bool show);
    void ShowMREC(bool show);
    bool IsShowBanner() const { return m_showBanner && m_bannerLoaded; }
    bool IsShowMREC() const { return m_showMREC && m_mrecLoaded; }
    // The banner's rectangle as the kit lays it out, and the kit's adaptive height for a banner as
    // wide as that layout.
    engine::Rect GetBannerLayout() const;
    float GetAdaptiveBannerHeight() const;
    bool IsInterstitialReady() const;
    bool IsRewardedAdReady() const;
    platform::ConsentGeography GetConsentGeography() const;
    void ShowConsentDialog();

    // The same calls for screens that may run without an ad manager (a test scene, the sandbox):
    // without one a rewarded advert answers "not starting", an interstitial false, the rest nothing.
    static void RequestRewardVideo(Callback startCallback, Callback callback);
    static void RequestInterstitial(Callback callback, bool checkTime);
    static void RequestBanner(bool show);
    static void RequestMREC(bool show);

    // Where ad events and revenue go besides the log and the game-services event client; tests and
    // the analytics fan-out listen here.
    static void SetReporters(std::function<void(const AdEvent&)> onEvent,
                             std::function<void(const AdRevenue&)> onRevenue);

    float m_interstitialTime = 0;  // scene setting
    ReadyAds ReadyInterstitialAd;
    ReadyAds ReadyRewardedAd;           // readiness of the rewarded advert; other parts listen
    bool ReadyRewardedAdVideo = false;  // the last value sent on ReadyRewardedAd

    // Shown adverts and the answers their callers were given; a shown advert answers exactly once.
    struct Counts {
        int64_t rewardedShown = 0, rewardedAnswered = 0, rewardedPaid = 0;
        int64_t interstitialShown = 0, interstitialAnswered = 0;
        int64_t answersWithoutCaller = 0;  // a callback slot found empty when an advert ended
    };
    static const Counts& GetCounts();

    // Seen by tests: the pacing clock and the delays of the reloads waiting now.
    float CurrentInterstitialTime() const { return m_curInterstitialTime; }  // also kept by replays
    bool InterstitialPacingOn() const { return m_activeInterstitial; }
    // A replay puts the pacing clock where the recorded game found it.
    void SetInterstitialPacing(bool on, float seconds) {
        m_activeInterstitial = on;
        m_curInterstitialTime = seconds;
    }
    static float RetryDelay(platform::AdFormat format, int32_t failures);

private:
    platform::IAds* Kit() const;
    void OnKitStarted(bool started);
    void LoadAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadFailed(platform::AdFormat format);
    void Loaded(platform::AdFormat format, const platform::AdInfo& info);
    void Closed(platform::AdFormat format);
    void DisplayFailed(platform::AdFormat format, const platform::AdInfo& info);
    void Reward(const platform::AdInfo& info);
    void Revenue(platform::AdFormat format, const platform::AdInfo& info);
    void Report(AdEvent::Action action, platform::AdFormat format, const std::string& network,
                const std::string& unit);
    const std::string& Unit(platform::AdFormat format) const;
    engine::Routine LoadRewardedWhenStarted();
    engine::Routine ReportWithoutKit(std::function<void(bool)> finish);

    std::string m_units[4];
    float m_curInterstitialTime = 0;
    bool m_activeInterstitial = false;
    bool m_bannerLoaded = false;
    bool m_showBanner = false;
    int32_t m_retryInterstitalCount = 0;
    Callback m_callbackInterstitialVideo;
    int32_t m_rewardRetryCount = 0;
    Callback m_callbackRewardVideo;
    bool m_mrecLoaded = false;
    bool m_showMREC = false;
    bool m_interstitialShowing = false;  // an impression whose revenue is not yet logged
    bool m_interstitialPending = false;  // a shown interstitial has not yet answered
    bool m_rewardedPending = false;
    void Answered(bool& pending, Callback& slot, int64_t& answers, bool value);
    bool m_kitStarted = false;
};
