// The game flow around a game: starting one (hearts), ending one (best scores, leaderboard
// submissions, the new-rank popup, the game-end screen) and the review prompt, on the real start
// scene with a leaderboard that answers when the test says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "content/BGManager.hpp"
#include "content/Haptics.hpp"
#include "content/SkinManager.hpp"
#include "engine/Template.hpp"
#include "player/UserDataManager.hpp"
#include "services/LeaderboardManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/UIGameEnd.hpp"
#include "ui/UILobbyPageController.hpp"
#include "ui/UIPopup_CommonAlert.hpp"

namespace {

// Holds every request until the test answers it.
class HeldLeaderboard : public LeaderboardManager {
public:
    // One daily and weekly score submission as the game made it. The test calls answer itself, at
    // the moment it wants the reply to arrive.
    struct Sent {
        int32_t score, updateType;
        ScoreType type;
        SendScoreResult answer;
    };
    // The same for the lifetime boards, which are told apart by their region type.
    struct SentTotal {
        RegionType type;
        int32_t score;
        SendTotalScoreResult answer;
    };
    std::vector<Sent> sent;
    std::vector<SentTotal> sentTotal;

    // Records the request and takes over the callback without calling it. A test that leaves it
    // alone therefore plays the case of a leaderboard that has not replied.
    void RequestSendScore(int32_t score, int32_t updateType, ScoreType type,
                          SendScoreResult answer) override {
        sent.push_back({score, updateType, type, std::move(answer)});
    }
    void RequestSendTotalScore(RegionType type, int32_t score, SendTotalScoreResult answer) override {
        sentTotal.push_back({type, score, std::move(answer)});
    }
};

// Runs the real start scene through start-up and then replaces its outer edges: popups are
// recorded rather than opened, and leaderboard requests are held. The replacements are put in
// after start-up, so popups, sent and refreshed hold what the game did during the test itself.
// Logs and services are declared before the runtime and outlive it.
struct GameFlowFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<std::pair<std::string, Parameters>> popups;
    std::vector<RankTabType> refreshed;
    HeldLeaderboard* board = nullptr;
    static constexpr double kFrame = 0.05;

    void SetUp() override {
        runtime = std::make_unique<engine::Runtime>();
        // The template library is shared by the tests of one process, so templates kept from an
        // earlier test are dropped before the scene loads.
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        // Start-up takes several frames; the 30 s of game time is a limit that turns a stuck
        // start-up into a failure.
        for (double t = 0; t < 30 && !gm()->StartupFinished(); t += kFrame) runtime->Tick(kFrame);
        ASSERT_TRUE(gm()->StartupFinished());
        PopupGateway::Get().OpenPopup = [this](const std::string& name, const Parameters& p) {
            popups.emplace_back(name, p);
            // True tells the game that the popup opened; the review prompt, for one, is marked as
            // asked on that answer.
            return true;
        };
        board = engine::GameObject::Create("HeldLeaderboard")->AddComponent<HeldLeaderboard>();
        // The scene has been loaded already, so this checks that the newly created board is the
        // one the game will now reach through Instance.
        ASSERT_EQ(LeaderboardManager::Instance(), board);
        gm()->ResetRankRefreshTime = [this](RankTabType tab) { refreshed.push_back(tab); };
    }
    void TearDown() override {
        runtime.reset();
        // The gateway outlives the fixture, and its handler captures this fixture, so it must not
        // stay behind for the next test.
        PopupGateway::Get().OpenPopup = nullptr;
    }
    GameManager* gm() { return GameManager::Instance(); }
    UserDataManager* users() { return UserDataManager::Instance(); }
    void RunFor(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    // Starting a game costs a heart, so loops that play several games call this before each one.
    void RefillHearts() { users()->SetHeart(VariableManager::Instance()->HeartMaxCount); }
    // Starts a game, scores `score` in it and ends it the way the stage does.
    void PlayAndEnd(int32_t score) {
        // GameEnd leaves the game in the InGame step: the end screen follows two seconds later, so
        // callers use RunFor to reach it. The assertion below leaves this helper but not the
        // calling test.
        gm()->LoadStage();
        ASSERT_EQ(gm()->GameStep, GameStep::InGame);
        StageController_Score::Instance()->AddScore(score);
        Stage::Instance()->GameEnd();
    }
    std::vector<std::string> PopupNames() const {
        std::vector<std::string> names;
        for (auto& [name, p] : popups) names.push_back(name);
        return names;
    }
    // The percentage shown by the first rank popup recorded, or nothing when none was opened. A
    // popup without an integer as its first parameter gives -999, which matches no expected value
    // and so fails the comparison.
    std::optional<int32_t> RankPopupPercentage() const {
        for (auto& [name, p] : popups)
            if (name == "UIPopup_ResultQuillon") {
                const int32_t* v = ParamAt<int32_t>(p, 0);
                return v ? *v : -999;
            }
        return std::nullopt;
    }
};

// A broken stage or fruit template is found before the game starts: no heart is spent, the lobby
// stays, the player sees the alert and the bot is told why. Mended, the next Play starts as usual.
TEST_F(GameFlowFixture, BrokenStageOrFruitTemplatesRefuseToStartAndKeepTheHeart) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vdd-broken-templates-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        bool stage;  // else the fruit of size 4
        const char* text;
        const char* reason;  // part of the reason given
    };
    const Case cases[] = {
        {"stage_not_json", true, "{\"name\": \"Kitchen\", ", "not valid JSON"},
        {"stage_without_stage", true, "{\"name\": \"Kitchen\"}", "no Stage"},
        {"stage_bad_field", true, R"({"components": [{"type": "Stage", "m_bgType": "Moon"}]})", "m_bgType"},
        {"stage_bad_reference", true, R"({"components": [{"type": "Stage", "m_boxObject": "Nowhere"}]})",
         "Nowhere"},
        {"fruit_not_json", false, "[", "not valid JSON"},
        {"fruit_unknown_type", false, R"({"components": [{"type": "NoSuchThing"}]})", "NoSuchThing"},
        {"fruit_wrong_size", false, R"({"components": [{"type": "ObjectStep", "m_stepType": "Step_0001"}]})",
         "Step_0001"},
        {"fruit_without_body", false,
         R"({"components": [{"type": "ObjectStep", "m_stepType": "Step_0004"}]})", "rigid body"},
    };
    auto* bg = BGManager::Instance();
    auto* skins = SkinManager::Instance();
    ASSERT_TRUE(bg && skins);
    // The working template paths are copied here, because the loop overwrites entries in the live
    // managers.
    const std::vector<std::string> stages = bg->m_bgObjects;
    const std::string fruit = skins->m_templateDictionary.at(StepType::Step_0004);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / (std::string(c.name) + ".json")).string();
        std::ofstream(file) << c.text;
        // Both lists are put back first, so each case has exactly one broken template and the
        // reason can come from that one alone.
        bg->m_bgObjects = stages;
        skins->m_templateDictionary[StepType::Step_0004] = fruit;
        // The list is indexed by background type, so the file replaces the stage of the background
        // the player has in use, which is the one Play needs.
        if (c.stage)
            bg->m_bgObjects.at(static_cast<size_t>(users()->GetBGType())) = file;
        else
            skins->m_templateDictionary[StepType::Step_0004] = file;
        RefillHearts();
        const int32_t hearts = users()->GetHeart();
        popups.clear();
        std::string refused;
        // The handler writes into a variable of this loop pass, so each pass installs its own and
        // the last one is removed after the loop.
        gm()->GameRefused = [&](const std::string& reason) { refused = reason; };
        gm()->LoadStage();
        EXPECT_EQ(users()->GetHeart(), hearts);
        EXPECT_NE(gm()->GameStep, GameStep::InGame);
        // An exact list: one alert and nothing else, so a heart refill popup would fail here too.
        // It must stop the test, because the next line reads the first entry.
        ASSERT_EQ(PopupNames(), std::vector<std::string>{"UIPopup_CommonAlert"});
        const AlertType* type = ParamAt<AlertType>(popups[0].second, 0);
        ASSERT_TRUE(type);
        EXPECT_EQ(*type, AlertType::GameData);
        // Each reason must point at the actual fault. For fruit_wrong_size the file sits in the
        // slot of Step_0004 but declares Step_0001, and that name has to appear.
        EXPECT_NE(refused.find(c.reason), std::string::npos) << refused;
        EXPECT_NE(refused.find(file), std::string::npos) << "the reason names the file: " << refused;
        EXPECT_TRUE(logs.Contains("the game cannot start"));
        // Runs on for ten frames, so that a start which was merely delayed would also be caught.
        RunFor(0.5);
        EXPECT_NE(gm()->GameStep, GameStep::InGame);
    }
    bg->m_bgObjects = stages;
    skins->m_templateDictionary[StepType::Step_0004] = fruit;
    gm()->GameRefused = nullptr;
    RefillHearts();
    const int32_t hearts = users()->GetHeart();
    gm()->LoadStage();
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
    // The refused attempts cost nothing and the mended one costs exactly one heart.
    EXPECT_EQ(users()->GetHeart(), hearts - 1);
    std::filesystem::remove_all(dir);
}

TEST_F(GameFlowFixture, OnlyABetterScoreIsSentWithTheUpdateTypeOfTheBestItBeats) {
    struct Case {
        int32_t daily, weekly, score;
        // 1 stands for beating the daily best alone, 2 for beating the weekly best as well. Both
        // comparisons are strict: against 100 and 200, a score of 200 still gives 1 and 201 gives
        // 2.
        std::optional<int32_t> updateType;  // none: not sent
    } cases[] = {
        {100, 200, 100, std::nullopt},  // equal to the daily best
        {100, 200, 101, 1},             // beats the daily best only
        {100, 200, 200, 1},             // equal to the weekly best
        {100, 200, 201, 2},             // beats both
        {0, 0, 0, std::nullopt},        // an empty game beats nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // The bests are set anew in each pass, because the game before may have changed them.
        users()->SetDailyMyBestScore(c.daily);
        users()->SetWeeklyMyBestScore(c.weekly);
        board->sent.clear();
        board->sentTotal.clear();
        RefillHearts();
        PlayAndEnd(c.score);
        if (!c.updateType) {
            EXPECT_TRUE(board->sent.empty());
        } else {
            ASSERT_EQ(board->sent.size(), 1u);
            EXPECT_EQ(board->sent[0].score, c.score);
            EXPECT_EQ(board->sent[0].updateType, *c.updateType);
            EXPECT_EQ(board->sent[0].type, ScoreType::Set);
        }
        // The lifetime boards hear of every game, watermelons first.
        ASSERT_EQ(board->sentTotal.size(), 2u);
        EXPECT_EQ(board->sentTotal[0].type, RegionType::Vexa);
        EXPECT_EQ(board->sentTotal[1].type, RegionType::Score);
        EXPECT_EQ(board->sentTotal[1].score, c.score);
        // Passes the two-second wait, so the next case starts from the end screen and not in the
        // middle of this one's ending.
        RunFor(2.5);
    }
}

TEST_F(GameFlowFixture, TheStoredRankAndThePopupFollowTheAnswer) {
    struct Case {
        int32_t storedRank, rank, total;
        int32_t expectStored;
        // The share of players behind, rounded down: rank 3 of 1000 gives floor(99.7) = 99, and
        // rank 10 of 100 gives 90. First place is expected to show 100, although the same sum
        // would give 99.
        std::optional<int32_t> popup;
    } cases[] = {
        {-1, 1, 1000, 1, 100},               // first submission of the day, first place
        {-1, 700, 1000, 700, 30},            // floor(0.3 x 100) = 30: shown
        {-1, 701, 1000, 701, std::nullopt},  // 29: below the threshold
        {5, 3, 1000, 3, 99},                 // climbing from 5 to 3 is news
        {3, 5, 1000, 3, std::nullopt},       // a worse rank changes nothing
        {0, 10, 100, 10, 90},                // a stored failure counts as no rank
        {-1, 0, 0, -1, std::nullopt},        // a failed submission stores nothing
        {4, 0, 0, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedRank << " -> " << c.rank << "/" << c.total);
        // With a daily best of 0 and a weekly best of 1000, the 500 points scored below beat the
        // daily best alone, so each case sends exactly one request with update type 1.
        users()->SetDailyMyBestScore(0);
        users()->SetWeeklyMyBestScore(1000);
        users()->SetDailyWorldRank(c.storedRank);
        popups.clear();
        refreshed.clear();
        board->sent.clear();
        RefillHearts();
        PlayAndEnd(500);
        ASSERT_EQ(board->sent.size(), 1u);
        // Answered before the end screen is due, so the result can still lead to a popup. A rank
        // of 0 stands for a failed submission and comes with a score of 0.
        board->sent[0].answer(c.rank, c.rank ? 500 : 0, c.total);
        EXPECT_EQ(users()->GetDailyWorldRank(), c.expectStored);
        // Stored whatever the answer, and the daily tabs fetch again (not the weekly ones: updateType 1).
        EXPECT_EQ(users()->GetDailyMyBestScore(), 500);
        EXPECT_EQ(refreshed,
                  (std::vector<RankTabType>{RankTabType::Daily_National, RankTabType::Daily_World}));
        // The answer is in and the rank is stored, yet the popup has to wait for the end screen.
        EXPECT_FALSE(RankPopupPercentage());  // not before the two seconds
        RunFor(2.1);
        EXPECT_EQ(RankPopupPercentage(), c.popup);
        EXPECT_EQ(gm()->GameStep, GameStep::GameEnd);
    }
}

TEST_F(GameFlowFixture, ALateAnswerStoresButOpensNothingAndTheScreenShowsOnTime) {
    // With no rank stored, first place would be news and would open the popup if the answer came
    // in time; that makes the missing popup at the end meaningful.
    users()->SetDailyWorldRank(-1);
    PlayAndEnd(321);
    EXPECT_TRUE(users()->GetUserStageData().SaveData.empty());  // the finished game cannot be continued
    // The two checks bracket the delay: still in the game at 1.9 s, at the end screen by 2.1 s,
    // with the leaderboard silent throughout.
    RunFor(1.9);
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
    RunFor(0.2);
    EXPECT_EQ(gm()->GameStep, GameStep::GameEnd);
    EXPECT_EQ(UIGameEnd::Instance()->Score(), 321);
    ASSERT_EQ(board->sent.size(), 1u);
    EXPECT_EQ(board->sent[0].updateType, 2);
    // The reply comes after the screen has opened. Rank, best scores and tab refreshes must still
    // follow from it.
    board->sent[0].answer(1, 321, 50);
    EXPECT_EQ(users()->GetDailyWorldRank(), 1);
    EXPECT_EQ(users()->GetWeeklyMyBestScore(), 321);
    EXPECT_EQ(refreshed.size(), 4u);  // the weekly tabs too
    // Longer than another full two-second wait, so a popup put off by the late answer would show
    // up here.
    RunFor(3);
    EXPECT_FALSE(RankPopupPercentage());
}

TEST_F(GameFlowFixture, LeavingBeforeTheEndScreenShowsNothingStale) {
    PlayAndEnd(77);
    RunFor(1.0);
    // Going home one second after the end must cancel the pending end screen; the next two seconds
    // run past the moment it was due.
    gm()->Home();
    RunFor(2.0);
    EXPECT_EQ(gm()->GameStep, GameStep::Main);
    RefillHearts();
    PlayAndEnd(88);
    RunFor(0.5);
    // Half a second after the end a new game begins. The old wait would run out 1.5 s into it, and
    // if it were still alive the step below would be GameEnd.
    gm()->LoadStage();  // a new game inside the old one's two seconds
    RunFor(2.0);
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
}

TEST_F(GameFlowFixture, LifetimeBoardsStoreOnlyAcceptedTotals) {
    // Both ranks start at -1, so a value that was stored by mistake stands out.
    users()->SetTotalScoreRank(-1);
    users()->SetTotalWatermelonCountRank(-1);
    PlayAndEnd(40);
    ASSERT_EQ(board->sentTotal.size(), 2u);
    // The first argument says whether the total was accepted. The rank and total of 9 are there to
    // be ignored; the second answer carries rank 17 and total 1234, and both are kept.
    board->sentTotal[0].answer(0, RegionType::Vexa, 9, 9);  // refused
    board->sentTotal[1].answer(1, RegionType::Score, 17, 1234);
    EXPECT_EQ(users()->GetTotalWatermelonCountRank(), -1);
    EXPECT_EQ(users()->GetTotalScoreRank(), 17);
    EXPECT_EQ(users()->GetTotalScore(), 1234);
    // The refused board does not ask its tab to fetch again; the accepted one does.
    EXPECT_EQ(refreshed, (std::vector<RankTabType>{RankTabType::Total_Score}));
}

TEST_F(GameFlowFixture, TheRaceScoreGrowsOnlyWhileTheRaceRuns) {
    // The first 250 points are made while the race waits and must not count. The two games played
    // after it starts add up: 250 + 100 = 350.
    users()->SetEventRace(EventRaceState::Wait);
    PlayAndEnd(250);
    EXPECT_EQ(users()->GetEventRaceScore(0), 0);
    RunFor(2.5);
    users()->SetEventRace(EventRaceState::Running);
    PlayAndEnd(250);
    RunFor(2.5);
    PlayAndEnd(100);
    EXPECT_EQ(users()->GetEventRaceScore(0), 350);
}

TEST_F(GameFlowFixture, EveryGameCostsAHeartAndNoHeartMeansNoGame) {
    const int32_t max = VariableManager::Instance()->HeartMaxCount;
    // The test begins with two hearts, which has to fit within the configured maximum.
    ASSERT_GE(max, 2);
    users()->SetHeart(2);
    PlayAndEnd(10);
    RunFor(2.5);
    ASSERT_EQ(gm()->GameStep, GameStep::GameEnd);
    gm()->LoadStage();  // retry
    // Two hearts, two starts: the first game leaves one, the retry leaves none, and the retry
    // still begins because a heart was there to pay for it.
    EXPECT_EQ(users()->GetHeart(), 0);
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
    Stage::Instance()->GameEnd();
    RunFor(2.5);
    // Clears what the earlier games opened, so the list below holds just the popup of the refused
    // start.
    popups.clear();
    gm()->LoadStage();
    EXPECT_EQ(gm()->GameStep, GameStep::GameEnd);  // did not start
    EXPECT_EQ(users()->GetHeart(), 0);
    EXPECT_EQ(PopupNames(), std::vector<std::string>{"UIPopup_HeartRefill"});
    // A refused start must not trap the player: the way home still works, and the lobby has a
    // stage that is present but not playing.
    gm()->Home();
    EXPECT_EQ(gm()->GameStep, GameStep::Main);
    ASSERT_NE(Stage::Instance(), nullptr);
    EXPECT_FALSE(Stage::Instance()->IsPlay);
}

TEST_F(GameFlowFixture, TheReviewIsAskedOnceByPopupOrByTheStoreService) {
    struct Case {
        // The store service is used when this flag is on and the store is Google Play; the other
        // combinations listed open the game's own popup.
        bool inApp;
        GameManager::Store store;
        std::string serviceError;
        bool popup;
        int requests, launches;
    } cases[] = {
        {false, GameManager::Store::GooglePlay, "", true, 0, 0},
        {true, GameManager::Store::AppStore, "", true, 0, 0},
        {true, GameManager::Store::GooglePlay, "", false, 1, 1},
        {true, GameManager::Store::GooglePlay, "unavailable", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.store));
        users()->SetReview(false);
        users()->SetInAppReview(c.inApp);
        gm()->m_curStore = c.store;
        // The reset also clears the error, so it has to come before the line that sets it.
        services.review = {};
        services.review.error = c.serviceError;
        popups.clear();
        gm()->AcitveReview();
        // The second call must change nothing: the popup list stays at one name and the service
        // counts one request, not two.
        gm()->AcitveReview();  // at most once
        EXPECT_TRUE(users()->GetReview());
        EXPECT_EQ(PopupNames(),
                  c.popup ? std::vector<std::string>{"UIPopup_Review"} : std::vector<std::string>{});
        EXPECT_EQ(services.review.requests, c.requests);
        // When the service fails, the request is counted but nothing is launched. No popup takes
        // its place, and the prompt still counts as asked.
        EXPECT_EQ(services.review.launches, c.launches);
    }
}

// A prompt whose popup cannot open is not used up: the player is asked at the next chance.
TEST_F(GameFlowFixture, AReviewPromptThatCannotOpenIsNotMarkedAsAsked) {
    users()->SetReview(false);
    users()->SetInAppReview(false);
    bool canOpen = false;
    PopupGateway::Get().OpenPopup = [&](const std::string& name, const Parameters& p) {
        // A failed attempt leaves no entry, so the single name expected at the end comes from the
        // second call.
        if (canOpen) popups.emplace_back(name, p);
        return canOpen;
    };
    gm()->AcitveReview();
    EXPECT_FALSE(users()->GetReview());
    canOpen = true;
    gm()->AcitveReview();
    EXPECT_TRUE(users()->GetReview());
    EXPECT_EQ(PopupNames(), std::vector<std::string>{"UIPopup_Review"});
}

// Merge vibration, the hammer's heavy pulse and the tab's button pulse reach the plug-in while the
// player's option is on, and nothing does while it is off.
TEST_F(GameFlowFixture, HapticPulsesFollowThePlayersOption) {
    using P = platform::HapticPattern;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        users()->SetHaptic(on);
        services.haptics.played.clear();
        // Three calls, three patterns in this order: the merge gives Short, the tab gives
        // ButtonTouch, and the direct call gives Heavy. With the option off, the same calls must
        // leave the list empty.
        StageLinks::CallVibrate();
        UILobbyPageController::Instance()->OnSelectPage(MenuType::Rank);
        haptics::Play(P::Heavy);
        const std::vector<P> expected =
            on ? std::vector<P>{P::Short, P::ButtonTouch, P::Heavy} : std::vector<P>{};
        EXPECT_EQ(services.haptics.played, expected);
    }
}

TEST_F(GameFlowFixture, TheGameEndReviewFlagAsksAtTheEndScreen) {
    // The three settings together lead to the popup: asking at the end screen is on, the player
    // has not been asked yet, and the store service is not used.
    users()->SetGameEndReview(true);
    users()->SetReview(false);
    users()->SetInAppReview(false);
    PlayAndEnd(5);
    // The prompt belongs to the end screen, so nothing opens at the moment the game ends. The held
    // leaderboard is not answered here, so no rank popup can join the list checked below.
    EXPECT_TRUE(PopupNames().empty());
    RunFor(2.1);
    EXPECT_EQ(PopupNames(), std::vector<std::string>{"UIPopup_Review"});
}

}  // namespace
