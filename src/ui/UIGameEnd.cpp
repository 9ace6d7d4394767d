/*
 * Runs the end-of-game screen: stores the score, pays its coins and answers the four buttons.
 * Awake binds the buttons, OnEnter resets what the last visit left behind, and SetScore then fixes
 * m_score and m_addGold. The share text and the advert bonus read those two later, so SetScore has
 * to follow each OnEnter before a press can use the right game's values. OnEnter and OnExit make
 * opposite banner requests and belong together.
 */
#include "ui/UIGameEnd.hpp"

#include "app/base/PopupGateway.hpp"
#include "ui/UIPopup_Toast.hpp"

#include <spdlog/spdlog.h>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "platform/Services.hpp"
#include "platform/Share.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "stage/Effect.hpp"
#include "ui/UIController_MyRanking.hpp"
#include "ui/UIPopupManager.hpp"

engine::Vector3 InterfacePoint(const engine::Transform& transform) {
    // An element with a RectTransform is placed by mapping its local origin through the
    // rectangle's matrix, with z set to 0; transform.position() serves only objects without one.
    if (auto* rect = transform.GetComponent<engine::ui::RectTransform>()) {
        const engine::Vector2 p = rect->worldMatrix().Apply({0, 0});
        return {p.x, p.y, 0};
    }
    return transform.position();
}

namespace {

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = Analytics::Instance()) analytics->LogDesignEvent(name);
}

// Whether a popup of this class lives in one of the popup manager's layers (popups are named after
// their class), without needing the class itself.
bool PopupExists(const std::string& popupName) {
    // No manager counts as no popup, which lets the Home button ask for its interstitial. Only
    // direct children of the four layers are compared, by exact name.
    auto* manager = UIPopupManager::Instance();
    if (!manager) return false;
    for (const auto& layer : {manager->m_normalTransform, manager->m_priorityTransformLow,
                              manager->m_priorityTransformHigh, manager->m_alwaysTransform}) {
        if (!layer) continue;
        for (int i = 0; i < layer->childCount(); ++i)
            if (engine::Transform* child = layer->GetChild(i); child && child->gameObject().name == popupName)
                return true;
    }
    return false;
}

void PlaySpread(engine::Vector3 from, int32_t coins) {
    if (coins <= 0) return;
    // Decoration only: the coins are credited by the caller.
    if (auto* resources = UserResourceManager::Instance())
        resources->GenerateEffect_Spread(static_cast<int32_t>(EffectType::Resource_Spread), from, coins,
                                         false);
}

// The label and the payout both take the ratio from here, so they follow the same setting. Without
// the variables it is 2.
int32_t AdsEarnedRatio() {
    auto* vars = VariableManager::Instance();
    return vars ? vars->AdsEarnedRatio : 2;
}

}  // namespace

// ---- the screen ----

int32_t UIGameEnd::EarnedGold(int32_t score) {
    if (score <= 0) return 0;
    // score / 20 with the remainder deciding, so the halves are exact: 10 -> 0, 30 -> 2, 50 -> 2.
    int32_t coins = score / 20;
    const int32_t rest = score % 20;
    // Above 10 rounds up, below 10 rounds down, and exactly 10 lifts only an odd quotient. So 51
    // is 2 rest 11 and gives 3, while 249 is 12 rest 9 and stays 12.
    if (rest > 10 || (rest == 10 && coins % 2 == 1)) ++coins;
    // The cap is first reached at 19990 points: 999 rest 10 has an odd quotient and becomes 1000.
    return std::min(coins, kMaxEarnedGold);
}

std::string UIGameEnd::ShareText(int32_t score) {
    std::string text = kShareText;
    // kShareText must contain "{0}": otherwise find returns npos and replace throws
    // std::out_of_range. The 3 is the length of that mark.
    text.replace(text.find("{0}"), 3, std::to_string(score));
    return text;
}

// The listeners are added here and not in OnEnter, which would stack another set on every visit
// and make one press act several times.
void UIGameEnd::Awake() {
    engine::Ref<UIGameEnd> self(this);
    auto bind = [self](engine::Ref<engine::ui::Button>& button, void (UIGameEnd::*handler)()) {
        if (!button) return;
        button->onClick.AddListener([self, handler] {
            if (self) (self.Get()->*handler)();
        });
    };
    bind(m_homeButton, &UIGameEnd::OnClick_Home);
    bind(m_retryButton, &UIGameEnd::OnClick_RetryGame);
    bind(m_earnedX2Button, &UIGameEnd::OnClick_EarnedX2);
    bind(m_shareButton, &UIGameEnd::OnClick_ShareScore);
}

void UIGameEnd::OnEnter() {
    UIRoot::OnEnter();
    m_adsEarned = false;
    // A watched advert hides this block, so each visit has to show it again.
    if (m_earnedObject) m_earnedObject->SetActive(true);
    m_openReviewPopup = PopupExists(kReviewPopup);
    auto* popups = UIPopupManager::Instance();
    AdManager::RequestMREC(!popups || popups->OpenPopupCount() == 0);
    AdManager::RequestBanner(false);
}

void UIGameEnd::OnExit() {
    UIRoot::OnExit();
    AdManager::RequestMREC(false);
    AdManager::RequestBanner(true);
}

// Every call stores the score and pays the coins, so it must be made once per game.
void UIGameEnd::SetScore(int32_t score) {
    m_score = score;
    if (m_scoreText) m_scoreText->SetText(std::to_string(score));

    auto* users = UserDataManager::Instance();
    if (!users) spdlog::error("UIGameEnd: no player data; the score {} is neither stored nor paid", score);
    // Without player data the ranking list is still initialised, with -1 in place of a rank.
    const int32_t newRank = users ? users->AddScore(score) : -1;
    if (m_ranking) m_ranking->Initialize(newRank);

    m_addGold = EarnedGold(score);
    if (m_earnedText) m_earnedText->SetText(std::to_string(m_addGold));
    // Shows the extra coins, not the total: 240 points earn 12, a ratio of 2 shows 24, and a
    // watched advert brings the game to 36.
    if (m_earnedAdsText) m_earnedAdsText->SetText(std::to_string(m_addGold * AdsEarnedRatio()));
    if (users && m_addGold > 0) {
        users->AddGold(m_addGold);
        PlaySpread(m_earnedText ? InterfacePoint(m_earnedText->transform()) : engine::Vector3{}, m_addGold);
    }
}

void UIGameEnd::OnClick_Home() {
    if (auto* gm = GameManager::Instance()) gm->Home();
    // Uses the flag saved by OnEnter. OnExit leaves it alone, so it still holds if Home has
    // already left the screen.
    if (!m_openReviewPopup) AdManager::RequestInterstitial(nullptr, true);
}

void UIGameEnd::OnClick_RetryGame() {
    if (auto* gm = GameManager::Instance()) gm->LoadStage();
}

void UIGameEnd::OnClick_EarnedX2() {
    // Once taken, the offer is gone for this visit; while an advert runs, presses wait for it.
    if (m_adsEarned || (m_earnedObject && !m_earnedObject->activeSelf())) return;
    engine::Ref<UIGameEnd> self(this);
    // Despite its name, m_adsEarned marks an advert in progress: the first callback sets it to
    // whether one started, and the second clears it whatever the result. A failed start or an
    // unwatched advert therefore leaves the offer open. What ends the offer is the hidden block.
    AdManager::RequestRewardVideo(
        [self](bool started) {
            if (self) self->m_adsEarned = started;
        },
        [self](bool watched) {
            if (!self) return;
            LogDesignEvent("RewardAds:Click:EarnedX2");
            if (watched) {
                // Computed from the coins SetScore kept, when the result arrives. With no coins
                // earned nothing is added, but the block is still hidden.
                const int32_t bonus = self->m_addGold * AdsEarnedRatio();
                if (auto* users = UserDataManager::Instance(); users && bonus > 0) users->AddGold(bonus);
                if (engine::GameObject* block = self->m_earnedObject.Get()) {
                    PlaySpread(InterfacePoint(block->transform()), bonus);
                    block->SetActive(false);
                }
                LogDesignEvent("RewardAds:EarnedX2");
            }
            self->m_adsEarned = false;
        });
}

void UIGameEnd::OnClick_ShareScore() {
    const std::string text = ShareText(m_score);
    const std::string link = platform::HasServices() && platform::Services().deployment
                                 ? platform::Services().deployment->GetString(kShareLinkSetting)
                                 : std::string();
    // Captures nothing from the screen, so a late answer from the share service does not depend on
    // the screen still being there.
    auto report = [](platform::ShareResult result, const std::string& target) {
        LogDesignEvent("Share:" + target + ":" + platform::ShareResultName(result));
        // The desktop shares to the clipboard, which shows nothing by itself.
        if (result == platform::ShareResult::Shared && target == "Clipboard")
            PopupGateway::Notice(UIPopup_Toast::kCopied);
    };
    platform::IShareService* share = platform::HasServices() ? platform::Services().share : nullptr;
    if (!share) {
        spdlog::warn("UIGameEnd: no share service");
        // Goes through the same report, so a share that could not be tried is logged too.
        report(platform::ShareResult::NotShared, "");
        return;
    }
    share->Share(text, link, report);
}

// Only the template settings are listed. The score, the coins and the two flags are run state and
// start from their defaults.
static const bool kRegistered = engine::RegisterComponent<UIGameEnd>("UIGameEnd", [](auto& t) {
    t.Field("m_ranking", &UIGameEnd::m_ranking)
        .Field("m_scoreText", &UIGameEnd::m_scoreText)
        .Field("m_earnedText", &UIGameEnd::m_earnedText)
        .Field("m_earnedAdsText", &UIGameEnd::m_earnedAdsText)
        .Field("m_earnedObject", &UIGameEnd::m_earnedObject)
        .Field("m_homeButton", &UIGameEnd::m_homeButton)
        .Field("m_retryButton", &UIGameEnd::m_retryButton)
        .Field("m_earnedX2Button", &UIGameEnd::m_earnedX2Button)
        .Field("m_shareButton", &UIGameEnd::m_shareButton);
});
