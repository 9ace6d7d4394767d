/*
 * Drives the ad kit through one listener and turns its events into loads, retries, reports and
 * answers to callers. Initialize starts the kit, and OnKitStarted installs the listener before
 * LoadAds asks for anything. From then on Loaded, LoadFailed, Closed, DisplayFailed and Reward
 * keep the readiness signals and the stock of adverts going. A show stores the caller's callback
 * and sets a pending flag, and the first ending event clears both through Answered. Reporters and
 * counts are shared by the whole process, while wishes, timers and callbacks belong to the manager
 * instance.
 */
#include "ads/AdManager.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>

#include "ads/AdLinks.hpp"
#include "app/base/FindManager.hpp"
#include "engine/Time.hpp"
#include "platform/Services.hpp"
#include "services/QuillonEvent.hpp"

using platform::AdFormat;

namespace {

// The order must match the numeric values of AdFormat: Initialize fills m_units by this index and
// Unit reads it by the cast format, as Revenue does with kRevenueTypes.
constexpr const char* kUnitSettings[4] = {"AdUnitInterstitial", "AdUnitRewarded", "AdUnitBanner",
                                          "AdUnitMRec"};
constexpr const char* kRevenueTypes[4] = {"Interstitial", "Reward", "Banner", "mrec"};
constexpr const char* kMediation = "house";

struct Reporters {
    std::function<void(const AdEvent&)> onEvent;
    std::function<void(const AdRevenue&)> onRevenue;
};
Reporters& TheReporters() {
    static Reporters reporters;
    return reporters;
}

AdEvent::Type EventType(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return AdEvent::Type::Banner;
        case AdFormat::Interstitial:
            return AdEvent::Type::Interstitial;
        case AdFormat::Rewarded:
            return AdEvent::Type::RewardedVideo;
        case AdFormat::MRec:
            return AdEvent::Type::Undefined;
    }
    return AdEvent::Type::Undefined;
}

void SendLog(const std::string& line) {
    spdlog::error("{}", line);
    if (auto* ev = QuillonEvent::Instance()) ev->SendLog(line);
}

AdManager::Counts& TheCounts() {
    static AdManager::Counts counts;
    return counts;
}

// Hands a stored callback over and clears the slot first, so that a callback that starts the next
// advert stores its own callback safely.
void Answer(AdManager::Callback& slot, bool value) {
    AdManager::Callback callback = std::move(slot);
    // A moved-from std::function is left in an unspecified state, so the slot must be emptied
    // explicitly for the emptiness test in Answered to work.
    slot = nullptr;
    if (callback) callback(value);
}

// Both parameters are taken by value because the coroutine frame must own them across the wait; a
// reference to the caller's temporary would dangle.
engine::Routine After(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSecondsRealtime{seconds};
    fn();
}

}  // namespace

const AdManager::Counts& AdManager::GetCounts() {
    return TheCounts();
}

void AdManager::SetReporters(std::function<void(const AdEvent&)> onEvent,
                             std::function<void(const AdRevenue&)> onRevenue) {
    TheReporters() = {std::move(onEvent), std::move(onRevenue)};
}

// Callers count the failure first, so the shortest wait is 2 s. The third failure waits 8 s; from
// the fifth on an interstitial stays at 32 s, and from the sixth a rewarded advert at 64 s.
float AdManager::RetryDelay(AdFormat format, int32_t failures) {
    const int32_t cap = format == AdFormat::Rewarded ? 6 : 5;
    return std::pow(2.0f, static_cast<float>(std::min(failures, cap)));
}

platform::IAds* AdManager::Kit() const {
    return platform::HasServices() ? platform::Services().ads : nullptr;
}

const std::string& AdManager::Unit(AdFormat format) const {
    return m_units[static_cast<int32_t>(format)];
}

engine::Routine AdManager::ReportWithoutKit(std::function<void(bool)> finish) {
    co_await engine::NextFrame{};
    finish(false);
}

void AdManager::Initialize(std::function<void(bool)> finish) {
    if (!IsInitialized()) Initialize();
    // The flag is on the heap because the kit's callback holds a copy of once while the catch
    // blocks below use the original; both must see the same flag, or finish could run twice.
    auto answered = std::make_shared<bool>(false);
    auto once = [answered, finish](bool tracking) {
        if (*answered) return;
        *answered = true;
        if (finish) finish(tracking);
    };
    platform::IAds* kit = Kit();
    if (!kit) {
        spdlog::info("AdManager: no ad kit; no advert will be ready");
        StartRoutine(ReportWithoutKit(once));
        return;
    }
    if (platform::Services().deployment)
        for (int i = 0; i < 4; ++i)
            m_units[i] = platform::Services().deployment->GetString(kUnitSettings[i], kUnitSettings[i]);
    const std::string key =
        platform::Services().deployment ? platform::Services().deployment->GetString("AdSdkKey") : "";
    engine::Ref<AdManager> self(this);
    try {
        kit->Start(key, [self, once](bool started) {
            if (!self) return;
            try {
                if (started)
                    spdlog::info("AdManager: ad kit started");
                else
                    spdlog::warn("AdManager: the ad kit failed to start");
                // finish runs before OnKitStarted, so the caller knows the consent answer before
                // the first advert is requested. If something here throws, the catch repeats the
                // call with false, which does nothing if finish was already reached.
                once(self->Kit() ? self->Kit()->TrackingConsent() : false);
                self->OnKitStarted(started);
            } catch (const std::exception& e) {
                SendLog(std::string("Load02 Error - ") + e.what());
                once(false);
            }
        });
    } catch (const std::exception& e) {
        // A kit that throws before it answers must not hold the start-up: go on without tracking.
        SendLog(std::string("Load02 Error - ") + e.what());
        once(false);
    } catch (...) {
        SendLog("Load02 Error - unknown error");
        once(false);
    }
}

void AdManager::OnKitStarted(bool) {
    m_kitStarted = true;
    platform::IAds* kit = Kit();
    if (!kit) return;
    engine::Ref<AdManager> self(this);
    platform::AdListener l;
    l.loaded = [self](AdFormat f, const platform::AdInfo& info) {
        if (self) self->Loaded(f, info);
    };
    l.loadFailed = [self](AdFormat f, const std::string& unit, const std::string& error) {
        if (!self) return;
        spdlog::warn("AdManager: {} load failed: {}", platform::AdFormatName(f), error);
        self->Report(AdEvent::Action::FailedLoad, f, "no_network", unit);
        self->LoadFailed(f);
    };
    l.shown = [self](AdFormat f, const platform::AdInfo& info) {
        if (!self) return;
        // Arms Revenue for this impression: a click or close without a preceding shown event logs
        // no interstitial revenue.
        if (f == AdFormat::Interstitial) self->m_interstitialShowing = true;
        if (f == AdFormat::Interstitial || f == AdFormat::Rewarded)
            self->Report(AdEvent::Action::Show, f, info.networkName, info.adUnitId);
    };
    l.displayFailed = [self](AdFormat f, const platform::AdInfo& info, const std::string& error) {
        if (!self) return;
        spdlog::warn("AdManager: {} failed to display: {}", platform::AdFormatName(f), error);
        self->DisplayFailed(f, info);
    };
    l.clicked = [self](AdFormat f, const platform::AdInfo& info) {
        if (!self) return;
        self->Report(AdEvent::Action::Clicked, f, info.networkName, info.adUnitId);
        if (f == AdFormat::Interstitial) self->Revenue(f, info);
    };
    l.closed = [self](AdFormat f, const platform::AdInfo& info) {
        if (!self) return;
        // Must come before Closed, which clears m_interstitialShowing; the other way round Revenue
        // would return early and an amount not yet logged would be lost.
        if (f == AdFormat::Interstitial) self->Revenue(f, info);
        self->Closed(f);
    };
    l.reward = [self](const platform::AdInfo& info) {
        if (self) self->Reward(info);
    };
    l.revenue = [self](AdFormat f, const platform::AdInfo& info) {
        if (self) self->Revenue(f, info);
    };
    // Installed before anything is loaded, so a result that arrives at once is not missed.
    kit->SetListener(std::move(l));
    LoadAds();
}

void AdManager::LoadAds() {
    platform::IAds* kit = Kit();
    LoadInterstitial();
    engine::Ref<AdManager> self(this);
    ReadyRewardedAd.AddListener(GetInstanceID(), [self](bool ready) {
        if (self) self->ReadyRewardedAdVideo = ready;
    });
    StartRoutine(LoadRewardedWhenStarted());
    kit->CreateView(AdFormat::Banner, Unit(AdFormat::Banner), platform::AdPosition::BottomCenter);
    kit->CreateView(AdFormat::MRec, Unit(AdFormat::MRec), platform::AdPosition::TopCenter);
    kit->Load(AdFormat::Banner, Unit(AdFormat::Banner));
    kit->Load(AdFormat::MRec, Unit(AdFormat::MRec));
    // Normally this only records the wish, as the banner has not loaded yet; Loaded then shows it.
    ShowBanner(true);
}

engine::Routine AdManager::LoadRewardedWhenStarted() {
    while (!AdLinks::CallIsGameInitialized()) co_await engine::NextFrame{};
    LoadRewardedAd();
}

void AdManager::LoadInterstitial() {
    platform::IAds* kit = Kit();
    if (!kit || kit->IsReady(AdFormat::Interstitial, Unit(AdFormat::Interstitial))) return;
    // Told before the load is requested: if the kit answers inside Load, the true from Loaded
    // comes last and stands.
    ReadyInterstitialAd.Invoke(false);
    kit->Load(AdFormat::Interstitial, Unit(AdFormat::Interstitial));
}

void AdManager::LoadRewardedAd() {
    platform::IAds* kit = Kit();
    if (!kit || kit->IsReady(AdFormat::Rewarded, Unit(AdFormat::Rewarded))) return;
    ReadyRewardedAd.Invoke(false);
    kit->Load(AdFormat::Rewarded, Unit(AdFormat::Rewarded));
}

void AdManager::Loaded(AdFormat format, const platform::AdInfo& info) {
    platform::IAds* kit = Kit();
    switch (format) {
        case AdFormat::Interstitial:
            m_retryInterstitalCount = 0;
            ReadyInterstitialAd.Invoke(true);
            break;
        case AdFormat::Rewarded:
            spdlog::info("Load Rewarded Ad");
            m_rewardRetryCount = 0;
            ReadyRewardedAd.Invoke(true);
            break;
        case AdFormat::Banner:
            spdlog::info("OnBannerAdLoaded");
            m_bannerLoaded = true;
            if (m_showBanner) {
                kit->Show(format, Unit(format));
                Report(AdEvent::Action::Loaded, format, info.networkName, info.adUnitId);
            } else {
                kit->Hide(format, Unit(format));
            }
            AdLinks::CallBannerChanged();
            break;
        case AdFormat::MRec:
            spdlog::info("OnBannerAdLoaded");
            m_mrecLoaded = true;
            if (m_showMREC) {
                // Goes through ShowMREC and not the kit directly, so that auto-refresh is switched
                // on together with the view; m_mrecLoaded must be true by now, or that call would
                // hide the view.
                ShowMREC(true);
                Report(AdEvent::Action::Loaded, format, info.networkName, info.adUnitId);
            } else {
                kit->Hide(format, Unit(format));
            }
            break;
    }
}

void AdManager::LoadFailed(AdFormat format) {
    engine::Ref<AdManager> self(this);
    if (format == AdFormat::Interstitial) {
        // Counted before the delay is worked out: the first failure gives 2^1 = 2 s, and a
        // successful load sets the count back to 0.
        ++m_retryInterstitalCount;
        StartRoutine(After(RetryDelay(format, m_retryInterstitalCount), [self] {
            if (self) self->LoadInterstitial();
        }));
    } else if (format == AdFormat::Rewarded) {
        spdlog::warn("OnRewardedAdFailedEvent : {}", m_rewardRetryCount);
        ++m_rewardRetryCount;
        StartRoutine(After(RetryDelay(format, m_rewardRetryCount), [self] {
            if (self) self->LoadRewardedAd();
        }));
    }
    // Banners and medium rectangles retry by themselves.
}

void AdManager::LoadComplete() {
    m_activeInterstitial = true;
    // With an interval of 60 s the clock starts at 30, so the first paced show needs a little over
    // 30 s more.
    m_curInterstitialTime = m_interstitialTime * 0.5f;
}

void AdManager::Update() {
    if (m_activeInterstitial) m_curInterstitialTime += engine::Time::deltaTime();
}

void AdManager::ShowInterstitial(Callback callback, bool checkTime) {
    // Passing checkTime as false waives only the clock, not readiness. The comparison is strict,
    // so a clock exactly at the interval is still refused.
    const bool allowed = IsInterstitialReady() && (!checkTime || m_curInterstitialTime > m_interstitialTime);
    if (!allowed) {
        if (callback) callback(false);
        return;
    }
    // A do-nothing callback stands in when none was given, so that Answered counts a normal answer
    // and not a lost caller.
    m_callbackInterstitialVideo = callback ? std::move(callback) : Callback([](bool) {});
    // The callback, flag and clock are set before Show, because a kit may report the end from
    // inside that call.
    m_interstitialPending = true;
    ++TheCounts().interstitialShown;
    m_curInterstitialTime = 0;
    Kit()->Show(AdFormat::Interstitial, Unit(AdFormat::Interstitial));
}

void AdManager::ShowRewardVideo(Callback startCallback, Callback callback) {
    if (!IsRewardedAdReady()) {
        // Not ready is told through startCallback alone; callback is dropped and hears nothing.
        if (startCallback) startCallback(false);
        return;
    }
    m_callbackRewardVideo = callback ? std::move(callback) : Callback([](bool) {});
    m_rewardedPending = true;
    ++TheCounts().rewardedShown;
    if (startCallback) startCallback(true);
    // The start callback may have ended the scene, or the kit gone.
    if (Kit()) Kit()->Show(AdFormat::Rewarded, Unit(AdFormat::Rewarded));
}

void AdManager::Reward(const platform::AdInfo& info) {
    spdlog::info("RewardedAd Receive Reward");
    Report(AdEvent::Action::RewardReceived, AdFormat::Rewarded, info.networkName, info.adUnitId);
    // These tests must precede Answered, which empties the slot. A reward that comes when no one
    // is waiting neither restarts the pacing clock nor counts as paid.
    if (m_callbackRewardVideo) m_curInterstitialTime = 0;
    if (m_callbackRewardVideo) ++TheCounts().rewardedPaid;
    Answered(m_rewardedPending, m_callbackRewardVideo, TheCounts().rewardedAnswered, true);
}

void AdManager::Closed(AdFormat format) {
    if (format == AdFormat::Interstitial) {
        m_interstitialShowing = false;
        LoadInterstitial();
        // Zeroed again at the close, so time spent in the advert does not count toward the next
        // one, and before the callback, which may check or set the pacing.
        m_curInterstitialTime = 0;
        Answered(m_interstitialPending, m_callbackInterstitialVideo, TheCounts().interstitialAnswered, true);
    } else if (format == AdFormat::Rewarded) {
        LoadRewardedAd();
        spdlog::info("RewardedAd Hidden");
        // After a reward the pending flag is already down, so this false is ignored: reward then
        // close gives one true, close alone gives one false.
        Answered(m_rewardedPending, m_callbackRewardVideo, TheCounts().rewardedAnswered, false);
    }
}

void AdManager::DisplayFailed(AdFormat format, const platform::AdInfo& info) {
    Report(AdEvent::Action::FailedShow, format, info.networkName, info.adUnitId);
    // Nothing was watched: the caller hears false and goes on, instead of waiting for ever.
    if (format == AdFormat::Interstitial) {
        m_interstitialShowing = false;
        LoadInterstitial();
        Answered(m_interstitialPending, m_callbackInterstitialVideo, TheCounts().interstitialAnswered, false);
    } else if (format == AdFormat::Rewarded) {
        LoadRewardedAd();
        Answered(m_rewardedPending, m_callbackRewardVideo, TheCounts().rewardedAnswered, false);
    }
}

void AdManager::Revenue(AdFormat format, const platform::AdInfo& info) {
    if (format == AdFormat::Interstitial) {
        // Clicked and closed both carry the impression's revenue: count it once.
        if (!m_interstitialShowing || !(info.revenue > 0)) return;
        // Cleared only once a positive amount is in hand: a click with 0 and a close with 0.02
        // logs 0.02, while 0.02 on both logs it once.
        m_interstitialShowing = false;
    }
    AdRevenue r;
    r.networkName = info.networkName;
    r.mediation = kMediation;
    r.revenue = info.revenue;
    r.adUnit = info.adUnitId;
    r.adType = kRevenueTypes[static_cast<int32_t>(format)];
    r.placement = info.placement;
    spdlog::info("AdManager: revenue {} USD from {} ({})", r.revenue, r.networkName, r.adType);
    if (TheReporters().onRevenue) TheReporters().onRevenue(r);
    if (auto* ev = QuillonEvent::Instance())
        ev->SetAdRevenue(std::to_string(info.revenue), info.networkName, info.adUnitId, info.placement, 0);
}

void AdManager::Report(AdEvent::Action action, AdFormat format, const std::string& network,
                       const std::string& unit) {
    // The unit goes into the event's placement field. A medium rectangle has type Undefined, so
    // the unit is what identifies it to a listener.
    AdEvent e{action, EventType(format), network, unit};
    spdlog::debug("AdManager: ad event {} {} {}", static_cast<int>(action), platform::AdFormatName(format),
                  unit);
    if (TheReporters().onEvent) TheReporters().onEvent(e);
}

// An advert ended: its caller, if still waiting, hears `value`; an end with no one waiting is
// counted only when a show was outstanding and its callback is gone (a fault).
void AdManager::Answered(bool& pending, Callback& slot, int64_t& answers, bool value) {
    if (!pending) return;
    // Lowered before the callback runs, because that callback may start the next show, which
    // raises the same flag; lowering it afterwards would lose the next answer.
    pending = false;
    if (!slot) {
        ++TheCounts().answersWithoutCaller;
        return;
    }
    ++answers;
    Answer(slot, value);
}

void AdManager::ShowBanner(bool show) {
    m_showBanner = show;
    // Before the first load only the wish is kept, and the banner area is not told, since nothing
    // visible has changed.
    if (!m_bannerLoaded || !Kit()) return;
    if (show)
        Kit()->Show(AdFormat::Banner, Unit(AdFormat::Banner));
    else
        Kit()->Hide(AdFormat::Banner, Unit(AdFormat::Banner));
    AdLinks::CallBannerChanged();
}

void AdManager::ShowMREC(bool show) {
    m_showMREC = show;
    platform::IAds* kit = Kit();
    if (!kit || !m_kitStarted) return;
    // A wish made before the load takes the hide branch, but m_showMREC keeps it for Loaded.
    // Auto-refresh follows visibility, so it is switched off whenever the view is hidden here.
    if (show && m_mrecLoaded) {
        kit->Show(AdFormat::MRec, Unit(AdFormat::MRec));
        kit->SetAutoRefresh(AdFormat::MRec, Unit(AdFormat::MRec), true);
    } else {
        kit->Hide(AdFormat::MRec, Unit(AdFormat::MRec));
        kit->SetAutoRefresh(AdFormat::MRec, Unit(AdFormat::MRec), false);
    }
}

engine::Rect AdManager::GetBannerLayout() const {
    platform::IAds* kit = Kit();
    if (!kit) return {};
    const platform::AdLayout l = kit->GetLayout(AdFormat::Banner, Unit(AdFormat::Banner));
    return {l.x, l.y, l.width, l.height};
}

float AdManager::GetAdaptiveBannerHeight() const {
    platform::IAds* kit = Kit();
    return kit ? kit->AdaptiveBannerHeight(GetBannerLayout().width) : 0;
}

bool AdManager::IsInterstitialReady() const {
    platform::IAds* kit = Kit();
    return kit && m_kitStarted && kit->IsReady(AdFormat::Interstitial, Unit(AdFormat::Interstitial));
}

bool AdManager::IsRewardedAdReady() const {
    platform::IAds* kit = Kit();
    return kit && m_kitStarted && kit->IsReady(AdFormat::Rewarded, Unit(AdFormat::Rewarded));
}

platform::ConsentGeography AdManager::GetConsentGeography() const {
    platform::IAds* kit = Kit();
    return kit ? kit->GetConsentGeography() : platform::ConsentGeography::Unknown;
}

void AdManager::ShowConsentDialog() {
    if (platform::IAds* kit = Kit()) kit->ShowConsentDialog([] {});
}

void AdManager::RequestRewardVideo(Callback startCallback, Callback callback) {
    if (auto* ads = FindManager<AdManager>())
        return ads->ShowRewardVideo(std::move(startCallback), std::move(callback));
    // As in ShowRewardVideo, a refusal reaches startCallback and callback is not called.
    if (startCallback) startCallback(false);
}

void AdManager::RequestInterstitial(Callback callback, bool checkTime) {
    if (auto* ads = FindManager<AdManager>()) return ads->ShowInterstitial(std::move(callback), checkTime);
    if (callback) callback(false);
}

void AdManager::RequestBanner(bool show) {
    if (auto* ads = FindManager<AdManager>()) ads->ShowBanner(show);
}

void AdManager::RequestMREC(bool show) {
    if (auto* ads = FindManager<AdManager>()) ads->ShowMREC(show);
}

// The constant is there for its initialiser, which registers the component by name at program
// start and binds the interval so that scene data can set it.
static const bool kRegistered = engine::RegisterComponent<AdManager>(
    "AdManager", [](auto& t) { t.Field("m_interstitialTime", &AdManager::m_interstitialTime); });
