// The ad mediation kit: started once with a key, then one ad unit per format (interstitial,
// rewarded, banner, medium rectangle) that the game loads, asks about, shows and hides.
//
// Rules:
// - Every notification arrives on the main thread through the one AdListener set with SetListener;
//   a notification may arrive inside the call that caused it (a load that fails at once).
// - A full-screen advert that was shown ends with exactly one `closed`, or with one `displayFailed`
//   instead; `reward` comes, if it comes, before `closed`.
// - A banner or medium rectangle is created once; every refresh arrives as another `loaded`.
// - `TrackingConsent()` is the player's answer to being tracked; a kit that never tracks says false.
//
// The game reaches the kit as platform::Services().ads; none installed: nothing is ever ready.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class DeploymentSettings;

enum class AdFormat : int32_t { Interstitial = 0, Rewarded = 1, Banner = 2, MRec = 3 };
const char* AdFormatName(AdFormat format);

enum class ConsentGeography : int32_t { Unknown = 0, Gdpr = 1, Other = 2, NotApplicable = 3 };

// What the kit says of one advert; `revenue` is in USD, 0 when unknown.
struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    double revenue = 0;
};

// A rectangle in window pixels, y down.
struct AdLayout {
    float x = 0, y = 0, width = 0, height = 0;
};

// Where a banner or medium rectangle sits: centred at the bottom or at the top of the window.
enum class AdPosition : int32_t { BottomCenter = 0, TopCenter = 1 };

struct AdListener {
    std::function<void(AdFormat, const AdInfo&)> loaded;
    std::function<void(AdFormat, const std::string& adUnitId, const std::string& error)> loadFailed;
    std::function<void(AdFormat, const AdInfo&)> shown;
    std::function<void(AdFormat, const AdInfo&, const std::string& error)> displayFailed;
    std::function<void(AdFormat, const AdInfo&)> clicked;
    std::function<void(AdFormat, const AdInfo&)> closed;
    std::function<void(const AdInfo&)> reward;  // rewarded adverts only
    std::function<void(AdFormat, const AdInfo&)> revenue;
};

class IAds {
public:
    virtual ~IAds() = default;
    // `finish(started)` once the kit reports back; it may throw before answering.
    virtual void Start(const std::string& sdkKey, std::function<void(bool started)> finish) = 0;
    virtual void SetListener(AdListener listener) = 0;

    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    // Full-screen formats play; banner and medium rectangle appear (they must have been created).
    virtual void Show(AdFormat format, const std::string& adUnitId) = 0;
    virtual void Hide(AdFormat format, const std::string& adUnitId) = 0;

    // Banner and medium rectangle: created once, then loaded and refreshed by the kit.
    virtual void CreateView(AdFormat format, const std::string& adUnitId, AdPosition position) = 0;
    virtual void SetAutoRefresh(AdFormat format, const std::string& adUnitId, bool on) = 0;
    virtual AdLayout GetLayout(AdFormat format, const std::string& adUnitId) const = 0;
    // The height, in the layout's units, of a banner as wide as `width`.
    virtual float AdaptiveBannerHeight(float width) const = 0;

    virtual ConsentGeography GetConsentGeography() const = 0;
    virtual bool TrackingConsent() const = 0;
    // The consent dialog for a player who has already started; `done` when it closes.
    virtual void ShowConsentDialog(std::function<void()> done) = 0;

    // Called once per frame by the program, with the frame's real duration.
    virtual void Poll(float seconds) {}
};

// ---- drawing a house advert ----
//
// A kit that serves its own creatives does not draw them: it asks the game's interface, through the
// one view set with SetCardView, to put a card on screen and to update it. No view: the advert still
// runs its course, unseen (headless runs).

struct AdCard {
    AdFormat format = AdFormat::Interstitial;
    std::string id;       // inventory entry
    std::string art;      // art stem: <art>_card.svg, <art>_banner.svg, <art>_mrec.svg under the assets
    std::string title;    // the promoted thing's name
    std::string caption;  // one line under it
    std::string action;   // the banner button's call to action, e.g. "Get it"
    std::string link;     // http(s) address opened on a click
    float remaining = 0;  // seconds until it can be closed (rewarded: until the reward)
    bool closable = false;
    bool confirming = false;  // "close now and lose the reward?" is up
};

struct AdCardActions {
    std::function<void()> click;
    std::function<void()> close;               // the close button
    std::function<void(bool really)> confirm;  // the answer to the early-close question
};

class IAdCardView {
public:
    virtual ~IAdCardView() = default;
    virtual void ShowCard(const AdCard& card, AdCardActions actions) = 0;
    virtual void UpdateCard(const AdCard& card) = 0;
    virtual void HideCard(AdFormat format) = 0;
};

// The kits' own extension: only a house provider draws through a view.
class ICardAds : public IAds {
public:
    virtual void SetCardView(IAdCardView* view) = 0;
};

// The desktop provider chosen by the deployment setting "AdProvider": "house" (default) or "none".
std::unique_ptr<ICardAds> MakeDesktopAds(const DeploymentSettings& settings, const std::string& assetDir,
                                         std::function<bool(const std::string&)> openWebAddress);

}  // namespace platform
