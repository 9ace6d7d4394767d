/*
 * Draws the adverts the ad network hands over and passes the player's taps back to it. Start
 * registers the overlay as the network's card view; from then on the network calls ShowCard,
 * UpdateCard and HideCard. ShowCard stores the card's callbacks in m_actions, and the button
 * listeners attached once in Awake look them up at the moment of a click. Interstitial and
 * rewarded cards share one panel and one entry in that map. While the banner strip is active,
 * Update keeps its height in step with the banner area.
 */
#include "ui/UIHouseAd.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "ads/AdManager.hpp"
#include "engine/Template.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "platform/Services.hpp"
#include "ui/BannerArea.hpp"

using platform::AdFormat;

namespace {
// Panels are optional in the template, so a missing one is passed over.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

// Null when no services are installed, or when the installed ad network is not one that shows
// cards. The callers test for it, so the overlay then simply stays idle.
platform::ICardAds* UIHouseAd::Network() const {
    if (!platform::HasServices()) return nullptr;
    return dynamic_cast<platform::ICardAds*>(platform::Services().ads);
}

// Attaches the listeners before any card exists. The callbacks are looked up by format on each
// click and not captured here, so one listener serves every later card of its format.
void UIHouseAd::Awake() {
    s_instance = engine::Ref<UIHouseAd>(this);
    engine::Ref<UIHouseAd> self(this);
    auto bind = [self](const engine::Ref<engine::ui::Button>& button, AdFormat format, auto pick) {
        if (!button) return;
        button->onClick.AddListener([self, format, pick] {
            if (!self) return;
            // Before the first card of this format there is no entry, and the click does nothing.
            auto it = self->m_actions.find(format);
            if (it != self->m_actions.end()) pick(it->second);
        });
    };
    // All four full-screen buttons use the Rewarded key because ShowCard files interstitial
    // callbacks there too. A callback the network left empty is skipped, since calling an empty
    // std::function would throw.
    bind(m_cardButton, AdFormat::Rewarded, [](platform::AdCardActions& a) { a.click ? a.click() : void(); });
    bind(m_closeButton, AdFormat::Rewarded, [](platform::AdCardActions& a) { a.close ? a.close() : void(); });
    // Keep and leave answer the same question: confirm(false) stays with the advert, confirm(true)
    // leaves it.
    bind(m_keepButton, AdFormat::Rewarded,
         [](platform::AdCardActions& a) { a.confirm ? a.confirm(false) : void(); });
    bind(m_leaveButton, AdFormat::Rewarded,
         [](platform::AdCardActions& a) { a.confirm ? a.confirm(true) : void(); });
    bind(m_bannerButton, AdFormat::Banner, [](platform::AdCardActions& a) { a.click ? a.click() : void(); });
    bind(m_mrecButton, AdFormat::MRec, [](platform::AdCardActions& a) { a.click ? a.click() : void(); });
    Show(m_fullScreen, false);
    Show(m_banner, false);
    Show(m_mrec, false);
}

void UIHouseAd::Start() {
    if (auto* network = Network()) {
        network->SetCardView(this);
        // Remembered so that OnDestroy withdraws the view only if this overlay was the one that
        // registered it.
        m_registered = true;
    }
}

void UIHouseAd::OnDestroy() {
    if (m_registered)
        if (auto* network = Network()) network->SetCardView(nullptr);
}

// Loads a picture once per file name and keeps it in m_art. Stem "fruit" with kind "banner" gives
// "fruit_banner.svg". A failed load leaves a null entry, so the next request tries the file again
// and warns again. An empty stem means a card without art and gives null without a warning.
std::shared_ptr<engine::Sprite> UIHouseAd::Art(const std::string& stem, const char* kind) {
    if (stem.empty()) return nullptr;
    const std::string file = stem + "_" + kind + ".svg";
    auto& sprite = m_art[file];
    if (!sprite) sprite = engine::Sprite::FromSvgFile(file, file, {});
    if (!sprite) spdlog::warn("UIHouseAd: no art {}", file);
    return sprite;
}

void UIHouseAd::ShowCard(const platform::AdCard& card, platform::AdCardActions actions) {
    spdlog::debug("house advert {} {} shown", platform::AdFormatName(card.format), card.id);
    switch (card.format) {
        case AdFormat::Interstitial:
        case AdFormat::Rewarded:
            // The full-screen buttons serve whichever full-screen card is up.
            m_actions[AdFormat::Rewarded] = std::move(actions);
            if (m_cardImage) m_cardImage->SetSprite(Art(card.art, "card"));
            if (m_titleText) m_titleText->SetText(card.title);
            if (m_captionText) m_captionText->SetText(card.caption);
            Show(m_fullScreen, true);
            // Last among its siblings means drawn over them, so the panel is moved there each time
            // a card is shown.
            if (auto* t = m_fullScreen ? &m_fullScreen->transform() : nullptr) t->SetAsLastSibling();
            // Sets countdown, close button and confirmation from the new card; otherwise the panel
            // would still show the state the previous card left.
            UpdateCard(card);
            break;
        case AdFormat::Banner:
            m_actions[AdFormat::Banner] = std::move(actions);
            if (m_bannerImage) m_bannerImage->SetSprite(Art(card.art, "banner"));
            if (m_bannerText) m_bannerText->SetText(card.title);
            if (m_bannerActionText) m_bannerActionText->SetText(card.action);
            Show(m_banner, true);
            // Forces a layout, as Update does not fit the strip while it is hidden and the screen
            // may have changed meanwhile.
            FitBanner(true);
            break;
        case AdFormat::MRec:
            m_actions[AdFormat::MRec] = std::move(actions);
            if (m_mrecImage) m_mrecImage->SetSprite(Art(card.art, "mrec"));
            if (m_mrecText) m_mrecText->SetText(card.title);
            Show(m_mrec, true);
            break;
    }
}

// Refreshes the parts of a full-screen card that change while it is up. Banner and rectangle cards
// have none, so they are ignored.
void UIHouseAd::UpdateCard(const platform::AdCard& card) {
    if (card.format != AdFormat::Interstitial && card.format != AdFormat::Rewarded) return;
    if (m_countdownText)
        // Once it may be closed, the countdown's plate turns into the card's call to action.
        m_countdownText->SetText(card.closable ? card.action
                                               : std::to_string(static_cast<int>(std::ceil(card.remaining))));
    if (m_closeButton)
        m_closeButton->gameObject().SetActive(card.format == AdFormat::Rewarded || card.closable);
    Show(m_confirm, card.confirming);
}

// Hiding either full-screen format closes the shared panel, whichever of the two is up.
void UIHouseAd::HideCard(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
        case AdFormat::Rewarded:
            Show(m_fullScreen, false);
            break;
        case AdFormat::Banner:
            Show(m_banner, false);
            break;
        case AdFormat::MRec:
            Show(m_mrec, false);
            break;
    }
}

bool UIHouseAd::IsFullScreenShowing() const {
    return m_fullScreen && m_fullScreen->activeSelf();
}

// Returns a reference, so the case without a countdown text needs a string that outlives the call;
// the static one serves for that.
const std::string& UIHouseAd::CountdownText() const {
    static const std::string none;
    return m_countdownText ? m_countdownText->text() : none;
}

void UIHouseAd::Update() {
    if (m_banner && m_banner->activeSelf()) FitBanner(false);
}

// The strip is as tall as the banner area computes, in this canvas's units.
void UIHouseAd::FitBanner(bool relayout) {
    auto* rect = m_banner ? m_banner->GetComponent<engine::ui::RectTransform>() : nullptr;
    auto* canvas = gameObject().GetComponentInParent<engine::ui::Canvas>();
    auto* ads = AdManager::Instance();
    // Without a strip, canvas or ad manager nothing is changed. Update calls again on the next
    // frame while the strip is active, so a manager that appears later is picked up.
    if (!rect || !canvas || !ads) return;
    // The root canvas's factor turns screen pixels into canvas units: 150 pixels at a factor of
    // 1.5 make a strip 100 units tall.
    const float scale = canvas->rootCanvas() ? canvas->rootCanvas()->scaleFactor() : canvas->scaleFactor();
    const float pixels = BannerArea::BannerHeightPixels(
        ads->GetAdaptiveBannerHeight(), engine::ui::ScreenSize().x, ads->GetBannerLayout().width);
    // Written as a negation so that a NaN factor is refused along with zero and negative ones,
    // before the division below.
    if (!(scale > 0)) return;
    // Checked every frame, laid out again only when shown or when the height or the screen changed.
    const float height = pixels / scale;
    const engine::Vector2 screen = engine::ui::ScreenSize();
    // The exact float comparison works because unchanged inputs give the same result as last time.
    // m_fittedScreen starts at -1, -1, which matches no real screen, so the first call gets
    // through.
    if (!relayout && rect->sizeDelta().y == height && screen == m_fittedScreen) return;
    m_fittedScreen = screen;
    rect->SetSizeDelta({rect->sizeDelta().x, height});
}

// The strings are the keys under which a template fills the fields, so a renamed key has to be
// changed in the templates as well.
static const bool kRegistered = engine::RegisterComponent<UIHouseAd>("UIHouseAd", [](auto& t) {
    t.Field("m_fullScreen", &UIHouseAd::m_fullScreen);
    t.Field("m_confirm", &UIHouseAd::m_confirm);
    t.Field("m_banner", &UIHouseAd::m_banner);
    t.Field("m_mrec", &UIHouseAd::m_mrec);
    t.Field("m_cardImage", &UIHouseAd::m_cardImage);
    t.Field("m_bannerImage", &UIHouseAd::m_bannerImage);
    t.Field("m_mrecImage", &UIHouseAd::m_mrecImage);
    t.Field("m_cardButton", &UIHouseAd::m_cardButton);
    t.Field("m_closeButton", &UIHouseAd::m_closeButton);
    t.Field("m_keepButton", &UIHouseAd::m_keepButton);
    t.Field("m_leaveButton", &UIHouseAd::m_leaveButton);
    t.Field("m_bannerButton", &UIHouseAd::m_bannerButton);
    t.Field("m_mrecButton", &UIHouseAd::m_mrecButton);
    t.Field("m_titleText", &UIHouseAd::m_titleText);
    t.Field("m_captionText", &UIHouseAd::m_captionText);
    t.Field("m_countdownText", &UIHouseAd::m_countdownText);
    t.Field("m_bannerText", &UIHouseAd::m_bannerText);
    t.Field("m_mrecText", &UIHouseAd::m_mrecText);
    t.Field("m_bannerActionText", &UIHouseAd::m_bannerActionText);
});
