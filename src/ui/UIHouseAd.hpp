// The house adverts on screen: the desktop ad network does not draw, it hands this overlay a card
// to show (full screen, the bottom banner strip, or the 300 x 250 rectangle) and updates it.
//
// The overlay sits above every screen and popup of the canvas. A full-screen card blocks every tap
// beneath it; its countdown shows whole seconds; the close button of a rewarded card is there from
// the start (an early close asks first), that of an interstitial only once it may close. The banner
// strip is exactly as tall as the banner area reserves for it, so nothing of the interface is under
// it. The overlay registers itself with the installed network when it starts and leaves when destroyed.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Object.hpp"
#include "platform/Ads.hpp"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace ui
}  // namespace engine

class UIHouseAd : public engine::Component, public platform::IAdCardView {
public:
    static UIHouseAd* Instance() { return s_instance.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void ShowCard(const platform::AdCard& card, platform::AdCardActions actions) override;
    void UpdateCard(const platform::AdCard& card) override;
    void HideCard(platform::AdFormat format) override;

    bool IsFullScreenShowing() const;
    const std::string& CountdownText() const;

    engine::Ref<engine::GameObject> m_fullScreen, m_confirm, m_banner, m_mrec;
    engine::Ref<engine::ui::Image> m_cardImage, m_bannerImage, m_mrecImage;
    engine::Ref<engine::ui::Button> m_cardButton, m_closeButton, m_keepButton, m_leaveButton, m_bannerButton,
        m_mrecButton;
    engine::Ref<engine::ui::Text> m_titleText, m_captionText, m_countdownText, m_bannerText, m_mrecText;
    engine::Ref<engine::ui::Text> m_bannerActionText;

private:
    std::shared_ptr<engine::Sprite> Art(const std::string& stem, const char* kind);
    // The strip's height from the banner area; `relayout` lays it out even when nothing changed.
    void FitBanner(bool relayout);
    platform::ICardAds* Network() const;

    static inline engine::Ref<UIHouseAd> s_instance;
    std::map<platform::AdFormat, platform::AdCardActions> m_actions;
    std::map<std::string, std::shared_ptr<engine::Sprite>> m_art;
    bool m_registered = false;
    engine::Vector2 m_fittedScreen{-1, -1};  // the screen size the strip was last laid out for
};
