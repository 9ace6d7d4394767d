// The game-end screen: coins, the best-score list, the coin advert, the adverts around the screen,
// Home, Retry and Share; and the new-rank popup it is entered under.
#include <gtest/gtest.h>

#include "GameEndFixture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "stage/EffectManager.hpp"
#include "ui/UIController_MyRanking.hpp"
#include "ui/UIPopup_ResultQuillon.hpp"

namespace gameendtest {
namespace {

TEST(GameEndCoins, ScoreTimesAFiftiethRoundsHalvesToEvenAndIsCapped) {
    struct Case {
        int32_t score, coins;
    };
    for (const Case& c :
         {Case{0, 0}, Case{10, 0}, Case{30, 2}, Case{50, 2}, Case{19990, 1000}, Case{40000, 1000}, Case{9, 0},
          Case{11, 1}, Case{70, 4}, Case{2400, 120}, Case{-40, 0}}) {
        EXPECT_EQ(UIGameEnd::EarnedGold(c.score), c.coins) << "score " << c.score;
    }
}

TEST(GameEndShare, TheTextCarriesTheScoreInDecimal) {
    EXPECT_EQ(UIGameEnd::ShareText(12345), "I can't belive I scored 12345 points in Vexa Dorrin Dorrin!");
}

TEST(BestScoreDates, TheClockDayIsACalendarDayInTheShortForm) {
    EXPECT_EQ(UIController_MyRanking::ShortDate(0, "en_US"), "1/1/19");
    EXPECT_EQ(UIController_MyRanking::ShortDate(1890, "en_US"), "3/5/24");  // 2024-03-05
}

struct Rows {
    std::vector<std::string> scores, dates;
};
Rows Read(const UIController_MyRanking& list) {
    Rows rows;
    for (const auto& t : list.m_scoreTexts) rows.scores.push_back(t ? t->text() : "?");
    for (const auto& t : list.m_dateTexts) rows.dates.push_back(t ? t->text() : "?");
    return rows;
}

TEST_F(GameEndFixture, TheBestScoreListShowsStoredScoresDashesAndTheNewEntry) {
    UIController_MyRanking* list = screen()->m_ranking.Get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 5);
    users()->AddScore(300);
    users()->AddScore(500);
    const std::string today = UIController_MyRanking::ShortDate(1890);  // the test clock's day

    list->Initialize(0);
    Rows rows = Read(*list);
    EXPECT_EQ(rows.scores, (std::vector<std::string>{"500", "300", "-", "-", "-"}));
    EXPECT_EQ(rows.dates, (std::vector<std::string>{"NEW!", today, "", "", ""}));

    const engine::Color dateColour = list->m_dateTexts[1]->color();
    EXPECT_EQ(list->m_dateTexts[0]->color(), list->m_newColor);
    EXPECT_NE(dateColour, list->m_newColor);

    list->Initialize();
    EXPECT_EQ(Read(*list).dates[0], today) << "no mark without a new entry";
    EXPECT_EQ(list->m_dateTexts[0]->color(), dateColour);
    list->Initialize(5);
    EXPECT_EQ(Read(*list).dates, (std::vector<std::string>{today, today, "", "", ""})) << "past the last row";

    // The screen adds the game's score and marks where it landed.
    ShowGameEnd(400);
    rows = Read(*list);
    EXPECT_EQ(rows.scores, (std::vector<std::string>{"500", "400", "300", "-", "-"}));
    EXPECT_EQ(rows.dates[1], "NEW!");
    EXPECT_EQ(screen()->m_scoreText->text(), "400");
}

TEST_F(GameEndFixture, TheGamesCoinsArePaidAtOnceAndTheAdvertDoublesThemOnce) {
    const int32_t gold = users()->GetGold();
    ShowGameEnd(2400);
    EXPECT_EQ(screen()->m_earnedText->text(), "120");
    EXPECT_EQ(screen()->m_earnedAdsText->text(), "240");
    EXPECT_EQ(users()->GetGold(), gold + 120);
    ASSERT_TRUE(screen()->m_earnedObject->activeSelf());

    // No advert ready: nothing changes and the offer stays.
    screen()->OnClick_EarnedX2();
    EXPECT_EQ(ads.Shown(), 0);
    EXPECT_FALSE(screen()->AdsEarned());
    EXPECT_TRUE(screen()->m_earnedObject->activeSelf());

    // Closed early: nothing paid, the offer stays; presses while it plays ask for nothing more.
    ads.Ready();
    screen()->OnClick_EarnedX2();
    EXPECT_TRUE(screen()->AdsEarned());
    screen()->OnClick_EarnedX2();
    EXPECT_EQ(ads.Shown(), 1);
    ads.Finish(false);
    EXPECT_FALSE(screen()->AdsEarned());
    EXPECT_EQ(users()->GetGold(), gold + 120);
    EXPECT_TRUE(screen()->m_earnedObject->activeSelf());

    // Watched: 120 x 2 more, the block goes, and the offer is gone for this visit.
    ads.Ready();
    screen()->OnClick_EarnedX2();
    ads.Finish(true);
    EXPECT_EQ(users()->GetGold(), gold + 120 + 240);
    EXPECT_FALSE(screen()->m_earnedObject->activeSelf());
    EXPECT_FALSE(screen()->AdsEarned());
    EXPECT_EQ(CountLogged("design event RewardAds:Click:EarnedX2"), 2);
    EXPECT_EQ(CountLogged("design event RewardAds:EarnedX2"), 1);
    ads.Ready();
    screen()->OnClick_EarnedX2();
    EXPECT_EQ(ads.Shown(), 2);

    // The next game's visit offers it again.
    UIManager::Instance()->SetUI(GameStep::Main);
    ShowGameEnd(10);
    EXPECT_TRUE(screen()->m_earnedObject->activeSelf());
    EXPECT_EQ(screen()->m_earnedText->text(), "0");
}

// The coins earned burst out of the counter on the screen itself (in the interface's effect layer,
// with the status bar hidden), as decoration: the gold was credited at once.
TEST_F(GameEndFixture, TheEarnedCoinsBurstOutOnTheScreen) {
    const int32_t gold = users()->GetGold();
    ShowGameEnd(2400);
    const auto coins = EffectManager::Instance()->GetUseEffects(EffectType::Resource_Spread);
    ASSERT_EQ(coins.size(), 10u);
    const auto* layer = UIManager::Instance()->UIEffectParent();
    for (Effect* coin : coins) EXPECT_EQ(coin->transform().parent(), layer);
    RunFor(5);
    EXPECT_TRUE(EffectManager::Instance()->GetUseEffects(EffectType::Resource_Spread).empty());
    EXPECT_EQ(users()->GetGold(), gold + 120);
}

TEST_F(GameEndFixture, TheMediumRectangleStaysHiddenWhileAPopupIsOpen) {
    ads.mrec.clear();
    ads.banner.clear();
    // The game flow opens the new-rank popup just before it enters the screen.
    ASSERT_TRUE(PopupGateway::Open("UIPopup_ResultQuillon", Parameters{int32_t{30}}));
    ShowGameEnd(100);
    EXPECT_EQ(ads.mrec, (std::vector<bool>{false}));
    EXPECT_EQ(ads.banner, (std::vector<bool>{false}));

    UIPopup_ResultQuillon::Instance()->Close();
    UIManager::Instance()->SetUI(GameStep::Main);  // leaving: no medium rectangle, the banner back
    EXPECT_EQ(ads.mrec, (std::vector<bool>{false, false}));
    EXPECT_EQ(ads.banner, (std::vector<bool>{false, true}));

    ShowGameEnd(100);
    EXPECT_EQ(ads.mrec.back(), true) << "no popup open: the medium rectangle shows";
}

TEST_F(GameEndFixture, TheNewRankPopupShowsTheFlowsPercentage) {
    // The game flow decides: a percentage under 30 is dropped and opens nothing.
    struct Case {
        int32_t rank, total;
        const char* shown;  // none: no popup
    };
    for (const Case& c : {Case{700, 1000, "30%"}, Case{701, 1000, nullptr}, Case{1, 1000, "100%"}}) {
        SCOPED_TRACE(c.rank);
        const int32_t percentage = GameManager::BeatPercentage(c.rank, c.total);
        if (percentage >= 0) PopupGateway::Open("UIPopup_ResultQuillon", Parameters{percentage});
        ASSERT_EQ(UIPopup_ResultQuillon::GetActive(), c.shown != nullptr);
        if (!c.shown) continue;
        EXPECT_EQ(UIPopup_ResultQuillon::Instance()->m_text->text(), c.shown);
        EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 1);
        UIPopup_ResultQuillon::Instance()->m_closeButtons.back()->onClick.Invoke();
        EXPECT_FALSE(UIPopup_ResultQuillon::GetActive());
    }
    // Without a percentage it has nothing to show and does not stay.
    EXPECT_FALSE(PopupGateway::Open("UIPopup_ResultQuillon"));
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 0);
}

TEST_F(GameEndFixture, HomeAsksForAnInterstitialUnlessTheReviewPopupWasUpAndRetryStartsAGame) {
    ShowGameEnd(100);
    screen()->m_homeButton->onClick.Invoke();  // the screen's own button
    EXPECT_EQ(GameManager::Instance()->GameStep, GameStep::Main);
    EXPECT_EQ(ads.Interstitials(), 1);

    // A review popup in the popup layers when the screen is entered: no interstitial after Home.
    auto* layer = UIPopupManager::Instance()->m_normalTransform.Get();
    engine::GameObject* review = engine::GameObject::Create("UIPopup_Review", layer);
    ShowGameEnd(100);
    EXPECT_TRUE(screen()->OpenReviewPopup());
    engine::DestroyImmediate(review);
    screen()->OnClick_Home();
    EXPECT_EQ(ads.Interstitials(), 1);

    ShowGameEnd(100);
    const int32_t hearts = users()->GetHeart();
    screen()->m_retryButton->onClick.Invoke();
    EXPECT_EQ(GameManager::Instance()->GameStep, GameStep::InGame);
    EXPECT_EQ(users()->GetHeart(), hearts - 1);
}

TEST_F(GameEndFixture, ShareHandsOverTheScoreTextAndTheLinkAndLogsTheAnswer) {
    ShowGameEnd(777);
    share.target = "Clipboard";
    screen()->OnClick_ShareScore();
    ASSERT_EQ(share.requests.size(), 1u);
    EXPECT_EQ(share.requests[0].text, "I can't belive I scored 777 points in Vexa Dorrin Dorrin!");
    EXPECT_EQ(share.requests[0].link, services.deployment.GetString("ShareLink"));
    EXPECT_FALSE(share.requests[0].link.empty());
    EXPECT_TRUE(Logged("design event Share:Clipboard:Shared"));

    share.result = platform::ShareResult::NotShared;
    share.answerLater = true;
    screen()->OnClick_ShareScore();
    EXPECT_FALSE(Logged("design event Share:Clipboard:NotShared")) << "only when the sheet answers";
    ASSERT_TRUE(share.Answer());
    EXPECT_TRUE(Logged("design event Share:Clipboard:NotShared"));

    platform::Services().share = nullptr;
    screen()->OnClick_ShareScore();
    EXPECT_TRUE(Logged("design event Share::NotShared"));
}

}  // namespace
}  // namespace gameendtest
