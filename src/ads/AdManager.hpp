// The single gateway to the advertising SDK.
//
// Until the house-ad provider arrives, the SDK reports itself started on the next frame and never
// has an advert ready: interstitials answer false at once, rewarded adverts answer "not starting",
// so a rewarded offer simply does not pay.
#pragma once

#include <functional>

#include "app/SceneSingleton.hpp"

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
    bool IsShowMREC() const { return false; }
    bool IsInterstitialReady() const { return false; }
    bool IsRewardedAdReady() const { return false; }

    // How the SDK is started: answers through `reported(started)` once it reports back. The default
    // reports started on the next frame.
    using SdkStarter = std::function<void(AdManager&, std::function<void(bool)> reported)>;
    static void SetSdkStarter(SdkStarter starter);

    float m_interstitialTime = 0;  // scene setting
    bool ReadyRewardedAdVideo = false;

private:
    engine::Routine ReportStarted(std::function<void(bool)> finish);
    bool m_activeInterstitial = false;
    bool m_showBanner = false;
    bool m_showMREC = false;
};
