// The studio's house-ad network: cross-promotion cards from assets/ads/inventory.json, served on
// this machine so that every advert path of the game runs for real.
//
// Settings: "AdProvider" ("house", or "none": nothing is ever ready), "RewardedAdSeconds" (15),
// "InterstitialCloseSeconds" (5), "AdLoadSeconds" (0.5), "AdAutoClose" (a full-screen card closes
// by itself once it may: for headless runs and the bot), "AdFault" ("loads:N,displays:M": every
// N-th load and every M-th display fails; 0 or absent never). The network never tracks the player.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/Ads.hpp"
#include "platform/Deployment.hpp"

namespace platform {
namespace {

constexpr const char* kNetwork = "HouseAds";
// Counted only while a view is ready. After a failed refresh the count therefore stands still
// until another Load succeeds.
constexpr float kBannerRefreshSeconds = 30;

bool IsFullScreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded;
}

// "loads:3,displays:4" -> {3, 4}
std::pair<int, int> ParseFault(const std::string& text) {
    std::pair<int, int> every{0, 0};
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto colon = part.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = part.substr(0, colon);
        // atoi gives 0 for text that is not a number, so "loads:x" turns that fault off. When a
        // key comes twice, the later value wins.
        const int n = std::atoi(part.c_str() + colon + 1);
        if (key == "loads") every.first = n;
        if (key == "displays") every.second = n;
    }
    return every;
}

class NoAds final : public ICardAds {
public:
    void Start(const std::string&, std::function<void(bool)> finish) override {
        spdlog::info("Ads: adverts are off (AdProvider none)");
        if (finish) finish(true);
    }
    void SetListener(AdListener) override {}
    bool IsReady(AdFormat, const std::string&) const override { return false; }
    void Load(AdFormat, const std::string&) override {}  // never fills, never answers
    void Show(AdFormat, const std::string&) override {}
    void Hide(AdFormat, const std::string&) override {}
    void CreateView(AdFormat, const std::string&, AdPosition) override {}
    void SetAutoRefresh(AdFormat, const std::string&, bool) override {}
    AdLayout GetLayout(AdFormat, const std::string&) const override { return {}; }
    float AdaptiveBannerHeight(float) const override { return 0; }
    ConsentGeography GetConsentGeography() const override { return ConsentGeography::NotApplicable; }
    bool TrackingConsent() const override { return false; }
    void ShowConsentDialog(std::function<void()> done) override {
        if (done) done();
    }
    void SetCardView(IAdCardView*) override {}
};

// Driven by Poll: Start and Load only note what is wanted, and the answers come from a later Poll.
// A full-screen card goes from Show through a countdown to Finish; m_card holds its live state and
// m_playing allows one at a time.
class HouseAds final : public ICardAds {
public:
    HouseAds(const DeploymentSettings& s, const std::string& assetDir,
             std::function<bool(const std::string&)> open)
        : m_open(std::move(open)) {
        m_rewardedSeconds = static_cast<float>(s.GetInt("RewardedAdSeconds", 15));
        // The millisecond setting wins over the one in seconds and allows parts of a second: 2500
        // gives 2.5.
        if (s.Has("RewardedAdMilliseconds"))
            m_rewardedSeconds = static_cast<float>(s.GetInt("RewardedAdMilliseconds", 15000)) / 1000.0f;
        m_interstitialSeconds = static_cast<float>(s.GetInt("InterstitialCloseSeconds", 5));
        m_loadSeconds = static_cast<float>(s.GetInt("AdLoadMilliseconds", 500)) / 1000.0f;
        m_autoClose = s.GetBool("AdAutoClose", false);
        m_fault = ParseFault(s.GetString("AdFault"));
        LoadInventory(assetDir + "/ads/inventory.json");
    }

    void Start(const std::string&, std::function<void(bool)> finish) override {
        spdlog::info(
            "Ads: house adverts ({} cards); they never track the player, consent geography: not applicable",
            m_cards.size());
        m_pendingStart = std::move(finish);
    }
    void SetListener(AdListener listener) override { m_listener = std::move(listener); }
    bool IsReady(AdFormat f, const std::string&) const override { return Unit(f).ready; }

    void Load(AdFormat f, const std::string& id) override {
        UnitState& u = Unit(f);
        u.id = id;
        // A second request while one runs, or while a card is ready, changes only the id; it
        // neither restarts the wait nor brings another answer.
        if (u.ready || u.loadIn > 0) return;
        // Zero in loadIn means that no load is running, so a wait of zero or less becomes a tiny
        // positive one, which Poll then counts down and answers.
        u.loadIn = m_loadSeconds > 0 ? m_loadSeconds : 0.001f;
    }

    void Show(AdFormat f, const std::string& id) override {
        UnitState& u = Unit(f);
        u.id = id;
        if (!IsFullScreen(f)) {
            // Remembered even when nothing is loaded: FinishLoad then draws the view as soon as
            // its card arrives.
            u.visible = true;
            if (u.ready && m_view) m_view->ShowCard(CardFor(f), Actions(f));
            return;
        }
        const AdInfo info = Info(f);
        // The order of the tests matters: a display counts towards the fault only when a card is
        // ready and no other is playing. With "displays:4" the fourth such Show fails. A refusal
        // also drops the ready flag, so the caller needs a new Load before trying again.
        if (!u.ready || m_playing || Fails(m_fault.second, m_displays)) {
            u.ready = false;
            if (m_listener.displayFailed)
                m_listener.displayFailed(f, info, m_playing ? "another advert is playing" : "house fault");
            return;
        }
        u.ready = false;
        m_playing = true;
        m_playingFormat = f;
        // A copy, because m_next may move on while the card plays (a banner refresh does that),
        // and clicks and the reward must still name the card on screen.
        m_card = CardFor(f);
        m_card.remaining = f == AdFormat::Rewarded ? m_rewardedSeconds : m_interstitialSeconds;
        m_card.closable = false;
        m_rewarded = false;
        if (m_view) m_view->ShowCard(m_card, Actions(f));
        if (m_listener.shown) m_listener.shown(f, info);
    }

    void Hide(AdFormat f, const std::string&) override {
        UnitState& u = Unit(f);
        u.visible = false;
        if (!IsFullScreen(f) && m_view) m_view->HideCard(f);
    }
    void CreateView(AdFormat f, const std::string& id, AdPosition) override { Unit(f).id = id; }
    void SetAutoRefresh(AdFormat f, const std::string&, bool on) override { Unit(f).refresh = on; }
    // 390 centres the rectangle: (1080 - 300) / 2.
    AdLayout GetLayout(AdFormat f, const std::string&) const override {
        // The reference window is 1080 wide; the banner spans it, the rectangle is 300 x 250 points.
        if (f == AdFormat::MRec) return {390, 0, 300, 250};
        return {0, 0, 1080, AdaptiveBannerHeight(1080)};
    }
    // Keeps the shape of 1080 x 150: a width of 720 gives a height of 100.
    float AdaptiveBannerHeight(float width) const override { return width * (150.0f / 1080.0f); }
    ConsentGeography GetConsentGeography() const override { return ConsentGeography::NotApplicable; }
    bool TrackingConsent() const override { return false; }
    void ShowConsentDialog(std::function<void()> done) override {
        spdlog::info("Ads: the house network tracks nobody; there is no consent to ask for");
        if (done) done();
    }
    // Not owned, and it may be null: each use tests it first, and Poll then closes full-screen
    // cards by itself. A view must be taken out here before it is destroyed.
    void SetCardView(IAdCardView* view) override { m_view = view; }

    void Poll(float dt) override {
        if (m_pendingStart) {
            // Emptied before the call, so a callback that starts the network again does not lose
            // its new request, and a later Poll does not call this one twice.
            auto finish = std::move(m_pendingStart);
            m_pendingStart = nullptr;
            finish(true);
        }
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec}) {
            UnitState& u = Unit(f);
            // The first test keeps an idle unit from counting below zero. A load of 0.5 s polled
            // with a dt of 0.1 is answered at about the fifth poll.
            if (u.loadIn > 0 && (u.loadIn -= dt) <= 0) {
                u.loadIn = 0;
                FinishLoad(f);
            }
            if (!IsFullScreen(f) && u.ready && (f == AdFormat::Banner || u.refresh) &&
                (u.refreshIn -= dt) <= 0) {
                u.refreshIn = kBannerRefreshSeconds;
                ++m_next;
                FinishLoad(f);  // a refresh is another "loaded"
            }
        }
        // The question whether to close early stops the clock: a card with 6 s left still has 6 s
        // when the player decides to stay.
        if (!m_playing || m_card.confirming) return;
        if (!m_card.closable) {
            m_card.remaining = std::max(0.0f, m_card.remaining - dt);
            if (m_card.remaining <= 0) {
                m_card.closable = true;
                // The reward is earned when the countdown ends, not when the card is closed, so
                // closing after that costs nothing. m_rewarded keeps it to one per display.
                if (m_playingFormat == AdFormat::Rewarded && !m_rewarded) {
                    m_rewarded = true;
                    if (m_listener.reward) m_listener.reward(Info(AdFormat::Rewarded));
                }
            }
            if (m_view) m_view->UpdateCard(m_card);
        }
        // Without a view nobody can press close, and m_playing would block every later full-screen
        // advert.
        if (m_card.closable && (m_autoClose || !m_view)) Finish();
    }

private:
    struct UnitState {
        std::string id;
        bool ready = false, visible = false, refresh = false;
        float loadIn = 0, refreshIn = kBannerRefreshSeconds;
    };
    struct Entry {
        AdCard card;
        std::vector<std::string> formats;
    };

    // Counts calls and fails each multiple: with 3, calls 3, 6 and 9 fail. At 0 or below nothing
    // is counted. The formats share one counter, so loads of different formats add up.
    static bool Fails(int every, int& counter) { return every > 0 && ++counter % every == 0; }

    void LoadInventory(const std::string& file) {
        std::ifstream in(file);
        try {
            // A file that cannot be opened ends up in the same handler, since parsing an empty
            // stream throws. Cards are added one by one, so those read before a damaged entry stay
            // in use.
            const auto doc = nlohmann::json::parse(in);
            for (const auto& e : doc.at("cards")) {
                Entry entry;
                entry.card.id = e.value("id", "");
                entry.card.art = e.value("art", "");
                entry.card.title = e.value("title", "");
                entry.card.caption = e.value("caption", "");
                entry.card.action = e.value("action", "Open");
                entry.card.link = e.value("link", "");
                entry.formats = e.value("formats", std::vector<std::string>{});
                m_cards.push_back(std::move(entry));
            }
        } catch (const std::exception& e) {
            spdlog::warn("Ads: the house inventory {} cannot be read ({}); cards stay blank", file, e.what());
        }
    }

    AdCard CardFor(AdFormat f) const {
        const std::string name = AdFormatName(f);
        std::vector<const Entry*> fit;
        for (const auto& e : m_cards)
            if (e.formats.empty() || std::find(e.formats.begin(), e.formats.end(), name) != e.formats.end())
                fit.push_back(&e);
        AdCard card;
        // The format's own number is added so that formats sharing a list tend to show different
        // cards. With m_next 4, a format numbered 1 and 3 fitting cards, (4 + 1) % 3 picks index
        // 2. With no fitting card the result is blank apart from its format.
        if (!fit.empty()) card = fit[static_cast<size_t>(m_next + static_cast<int>(f)) % fit.size()]->card;
        card.format = f;
        return card;
    }

    AdCardActions Actions(AdFormat f) {
        AdCardActions a;
        // The actions hold a plain pointer to this object, so a view must not call them after it
        // is gone.
        a.click = [this, f] { Click(f); };
        a.close = [this] { CloseAsked(); };
        a.confirm = [this](bool really) { Confirmed(really); };
        return a;
    }

    void Click(AdFormat f) {
        const AdCard card = IsFullScreen(f) ? m_card : CardFor(f);
        const std::string& link = card.link;
        // Opens web links only; a link of another scheme is left alone, yet the click is reported
        // to the listener either way.
        if ((link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0) && m_open) m_open(link);
        if (m_listener.clicked) m_listener.clicked(f, Info(f));
    }

    void CloseAsked() {
        if (!m_playing) return;
        if (m_card.closable) return Finish();
        if (m_playingFormat != AdFormat::Rewarded) return;  // an interstitial waits out its seconds
        m_card.confirming = true;
        if (m_view) m_view->UpdateCard(m_card);
    }

    void Confirmed(bool really) {
        if (!m_playing || !m_card.confirming) return;
        m_card.confirming = false;
        if (really) return Finish();  // closed early: no reward
        if (m_view) m_view->UpdateCard(m_card);
    }

    void Finish() {
        const AdFormat f = m_playingFormat;
        // Cleared before the callbacks, so a listener may show the next full-screen advert from
        // inside closed.
        m_playing = false;
        if (m_view) m_view->HideCard(f);
        if (m_listener.closed) m_listener.closed(f, Info(f));
        ++m_next;
    }

    void FinishLoad(AdFormat f) {
        UnitState& u = Unit(f);
        if (Fails(m_fault.first, m_loads)) {
            u.ready = false;
            if (m_listener.loadFailed) m_listener.loadFailed(f, u.id, "house fault");
            return;
        }
        u.ready = true;
        if (!IsFullScreen(f) && u.visible && m_view) m_view->ShowCard(CardFor(f), Actions(f));
        if (m_listener.loaded) m_listener.loaded(f, Info(f));
    }

    AdInfo Info(AdFormat f) const {
        const AdCard card = IsFullScreen(f) && m_playing ? m_card : CardFor(f);
        return {Unit(f).id, kNetwork, card.id, 0.0};
    }
    UnitState& Unit(AdFormat f) { return m_units[static_cast<int>(f)]; }
    const UnitState& Unit(AdFormat f) const { return m_units[static_cast<int>(f)]; }

    std::function<bool(const std::string&)> m_open;
    float m_rewardedSeconds = 15, m_interstitialSeconds = 5, m_loadSeconds = 0.5f;
    bool m_autoClose = false;
    std::pair<int, int> m_fault;
    int m_loads = 0, m_displays = 0, m_next = 0;
    std::vector<Entry> m_cards;
    // Indexed by the format's enum value, which must therefore stay within 0 to 3.
    UnitState m_units[4];
    AdListener m_listener;
    IAdCardView* m_view = nullptr;
    std::function<void(bool)> m_pendingStart;
    bool m_playing = false, m_rewarded = false;
    AdFormat m_playingFormat = AdFormat::Interstitial;
    AdCard m_card;
};

}  // namespace

std::unique_ptr<ICardAds> MakeDesktopAds(const DeploymentSettings& settings, const std::string& assetDir,
                                         std::function<bool(const std::string&)> openWebAddress) {
    const std::string provider = settings.GetString("AdProvider", "house");
    if (provider == "none") return std::make_unique<NoAds>();
    if (provider != "house") spdlog::warn("Ads: unknown AdProvider; using the house network");
    return std::make_unique<HouseAds>(settings, assetDir, std::move(openWebAddress));
}

}  // namespace platform
