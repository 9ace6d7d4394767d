// A scriptable ad kit for tests. Loads either answer at once (`loadResult` per format) or, by
// default, wait for FinishLoad (so a test bed that never mentions adverts never has one ready); a shown
// full-screen advert fails to display when `failDisplay` is set for its format, and otherwise stays up until
// the test calls Reward and Close (or `playOut` plays it out at once). Every call is counted, so a test sees
// how often the game loaded, showed and hid each format.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ads.hpp"

namespace platform {

class TestAds final : public ICardAds {
public:
    // How a shown rewarded advert plays out when the test does not drive it.
    enum class PlayOut : int32_t { Hold, CloseBeforeReward, RewardThenClose };

    // Start: answers `startResult` at once unless `startHolds`; throws when `startThrows`.
    bool startResult = true;
    bool startHolds = false;
    bool startThrows = false;
    bool tracking = false;
    ConsentGeography geography = ConsentGeography::Other;
    std::map<AdFormat, std::optional<bool>> loadResult;  // none: the load waits for FinishLoad
    std::map<AdFormat, bool> failDisplay;
    PlayOut playOut = PlayOut::Hold;
    bool closeInterstitials = false;  // a shown interstitial closes at once
    // Told of every Show and Hide of a banner or medium rectangle (true: shown).
    std::function<void(AdFormat, bool shown)> onView;
    double revenue = 0.01;

    // What the game did.
    std::map<AdFormat, int> loads, shows, hides;
    std::map<AdFormat, bool> visible;  // banner and medium rectangle
    std::map<AdFormat, bool> autoRefresh;
    int consentDialogs = 0;
    std::function<void(bool)> heldStart;

    void Start(const std::string& sdkKey, std::function<void(bool)> finish) override;
    void SetListener(AdListener listener) override { m_listener = std::move(listener); }
    bool IsReady(AdFormat format, const std::string&) const override;
    void Load(AdFormat format, const std::string& adUnitId) override;
    void Show(AdFormat format, const std::string& adUnitId) override;
    void Hide(AdFormat format, const std::string& adUnitId) override;
    void CreateView(AdFormat format, const std::string& adUnitId, AdPosition) override {
        m_units[format] = adUnitId;
    }
    void SetAutoRefresh(AdFormat format, const std::string&, bool on) override { autoRefresh[format] = on; }
    AdLayout GetLayout(AdFormat format, const std::string&) const override;
    float AdaptiveBannerHeight(float width) const override { return width > 0 ? 50.0f * width / 320.0f : 0; }
    ConsentGeography GetConsentGeography() const override { return geography; }
    bool TrackingConsent() const override { return tracking; }
    void ShowConsentDialog(std::function<void()> done) override;
    void SetCardView(IAdCardView*) override {}

    // Driving the kit by hand.
    void FinishLoad(AdFormat format, bool ok);
    // Every load answers at once, with success.
    void FillAll() {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec})
            loadResult[f] = true;
    }
    void Reward();
    void Close(AdFormat format);
    void Click(AdFormat format);
    void Refresh(AdFormat format) { FinishLoad(format, true); }  // a banner's refresh
    bool IsShowing(AdFormat format) const;
    AdInfo Info(AdFormat format) const;

private:
    AdListener m_listener;
    std::map<AdFormat, std::string> m_units;
    std::map<AdFormat, bool> m_ready, m_showing;
};

}  // namespace platform
