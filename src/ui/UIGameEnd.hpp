// UIGameEnd: the game-end screen, the root of game step GameEnd.
//
// The game flow enters it and then calls SetScore with the final score. SetScore shows the score,
// adds it to the player's best scores (the list shows its row as "NEW!"), and pays the coins of the
// game at once: score x 0.05 rounded to the nearest integer with halves to the even neighbour, at
// most kMaxEarnedGold. The coin block offers AdsEarnedRatio times those coins more for a rewarded
// advert, once per game: a watched advert pays them and hides the block for the rest of the visit.
// Home returns to the lobby (and then asks for an interstitial, unless the review popup was up when
// the screen was entered), Retry starts a new game, Share hands the score text to the share sheet.
//
// Adverts while the screen is shown: the banner is hidden; the medium rectangle shows only when no
// popup was registered as open on entering (the new-rank popup opens just before the screen).
// Leaving hides the medium rectangle and brings the banner back.
//
// Everything the screen reaches is optional: without player data nothing is stored or paid, without
// the ranking list, texts or buttons those parts are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.hpp"
#include "ui/IUIRoot.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui
class UIController_MyRanking;

// The view-pixel point (origin bottom left) where an interface element's pivot is drawn, with the
// current layout, also while the element is hidden; a plain object answers its world position.
engine::Vector3 InterfacePoint(const engine::Transform& transform);

class UIGameEnd : public UIRoot<UIGameEnd>, public IGameEndScreen {
public:
    static constexpr int32_t kMaxEarnedGold = 1000;
    static constexpr const char* kShareText = "I can't belive I scored {0} points in Vexa Dorrin Dorrin!";
    static constexpr const char* kShareLinkSetting = "ShareLink";
    static constexpr const char* kReviewPopup = "UIPopup_Review";

    // Template settings.
    engine::Ref<UIController_MyRanking> m_ranking;
    engine::Ref<engine::ui::Text> m_scoreText;
    engine::Ref<engine::ui::Text> m_earnedText;
    engine::Ref<engine::ui::Text> m_earnedAdsText;
    engine::Ref<engine::GameObject> m_earnedObject;
    engine::Ref<engine::ui::Button> m_homeButton;
    engine::Ref<engine::ui::Button> m_retryButton;
    engine::Ref<engine::ui::Button> m_earnedX2Button;
    engine::Ref<engine::ui::Button> m_shareButton;

    std::optional<GameStep> ScreenStep() const override { return GameStep::GameEnd; }
    void OnEnter() override;
    void OnExit() override;
    void SetScore(int32_t score) override;

    void OnClick_Home();
    void OnClick_RetryGame();
    void OnClick_EarnedX2();
    void OnClick_ShareScore();

    void Awake() override;

    int32_t Score() const { return m_score; }
    int32_t AddGold() const { return m_addGold; }
    bool AdsEarned() const { return m_adsEarned; }
    bool OpenReviewPopup() const { return m_openReviewPopup; }

    // The coins a game of `score` points earns: score x 0.05, halves to even, 0 to kMaxEarnedGold.
    static int32_t EarnedGold(int32_t score);
    // The share text for `score`.
    static std::string ShareText(int32_t score);

private:
    int32_t m_score = 0;
    int32_t m_addGold = 0;
    bool m_adsEarned = false;
    bool m_openReviewPopup = false;
};
