// The attendance and race popups in the real start scene: the page of days with its marks and
// buttons, claims and the one more by advert through the popup, and the runners on the track.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/DailyManager.hpp"
#include "player/UserDataManager.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/UIHome.hpp"
#include "ui/UILobbyPageController.hpp"
#include "ui/UIPopupItem_DailyAttendance.hpp"
#include "ui/UIPopupItem_EventRace.hpp"
#include "ui/UIPopup_DailyAttendance.hpp"
#include "ui/UIPopup_EventRace.hpp"

using platform::AdFormat;
using R = UserDailyAttendanceData::ReceiveType;

namespace {

// Starts the real start scene, puts the player's attendance or race data into a chosen state, then
// opens the popup, presses its buttons and compares widgets, balance and home page with that
// state. The user data manager is the shared state: the tests write to it directly, and both the
// popups and the home page show what it holds. Start has to run before any of this. Coins are
// counted as landed plus delayed gold, because a claim books them before they have flown to the
// status bar.
struct EventPopups : ::testing::Test {
    static constexpr double kFrame = 0.05;
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime;

    void SetUp() override { services.appInfo.reachability = platform::NetworkReachability::NotReachable; }
    void TearDown() override { runtime.reset(); }
    void Start() {
        runtime = std::make_unique<engine::Runtime>();
        auto& screen = runtime->screen();
        screen.width = 1080;
        screen.height = 1920;
        screen.safeWidth = 1080;
        screen.safeHeight = 1920;
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        for (double t = 0; t < 30 && !GameManager::Instance()->StartupFinished(); t += kFrame) Run(kFrame);
        ASSERT_TRUE(GameManager::Instance()->StartupFinished());
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    UserDataManager* users() { return UserDataManager::Instance(); }
    UIHome* home() { return UILobbyPageController::Instance()->GetPage<UIHome>(); }
    // Reads the object's own flag, not its parents'. An empty reference counts as hidden, so a
    // missing widget fails only where it is expected to show.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    // The same for components, through their game object. A reference to a game object itself
    // takes the plain overload above, which wins over a template on an equal match.
    template <class B>
    static bool Shown(const engine::Ref<B>& b) {
        return b && b->gameObject().activeSelf();
    }
    // The calendar on `day` with the days before it claimed (and the day itself when `claimed`).
    void Calendar(int32_t day, bool claimed) {
        // Cleared first, so claims left by an earlier case cannot show up as marks in this one.
        users()->ResetDailyAttendance();
        users()->SetDailyAttendanceCurrentDay(day);
        // The bound leaves out `day` itself unless it is claimed: day 7 claimed and day 8
        // unclaimed both mark days 1 to 7.
        for (int32_t d = 1; d < day + (claimed ? 1 : 0); ++d)
            users()->CheckDailyAttendanceReceiveReward(d, R::Claim);
        home()->SetDailyAttendanceButton();  // what a claim or a reset does
    }
};

TEST_F(EventPopups, TheAttendancePageShowsSevenDaysTheirMarksAndTodaysButtons) {
    Start();
    struct Case {
        int32_t day;
        bool claimed;
        int32_t first;  // the page's first day
    };
    // The first and last day of each page of seven, where a wrong page start would show: day 7
    // still belongs to the page from 1, day 8 opens the page from 8.
    for (const Case& c : {Case{1, false, 1}, Case{7, true, 1}, Case{8, false, 8}, Case{14, true, 8}}) {
        SCOPED_TRACE(c.day);
        Calendar(c.day, c.claimed);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_DailyAttendance"));
        auto* popup = UIPopup_DailyAttendance::Instance();
        ASSERT_EQ(popup->m_uiItems.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            const auto& item = popup->m_uiItems[i];
            const int32_t day = c.first + static_cast<int32_t>(i);
            EXPECT_EQ(item->Day(), day);
            // Today's item keeps this mark even after the claim; only the check below depends on
            // `claimed`.
            EXPECT_EQ(Shown(item->m_notiObject), day == c.day) << day;
            EXPECT_EQ(Shown(item->m_checkObject), day < c.day || (day == c.day && c.claimed)) << day;
            // Exactly one of the two looks shows. The seventh item is left out because it has a
            // type of its own, which can hide both, as the owned skin below does.
            if (i < 6) EXPECT_NE(Shown(item->m_enableObject), Shown(item->m_disableObject)) << day;
        }
        EXPECT_EQ(Shown(popup->m_receiveButton), !c.claimed);
        // Days 7 and 14 are skins the new player lacks: claimed for the skin, never doubled.
        EXPECT_FALSE(Shown(popup->m_oneMoreReceiveButton));
        EXPECT_EQ(Shown(home()->m_dailyAttendanceNoti), !c.claimed) << "the home page's dot";
        // Closed so that the next case opens the popup on its own calendar.
        popup->Close();
    }

    // An owned skin day shows its coins on the last item: exactly one coin look.
    users()->AddSkinType(SkinType::Animal);
    // Seen from day 6 the last item is still to come and wears the disabled coin look; on day 7 it
    // is today's and wears the enabled one.
    for (int32_t day : {6, 7}) {
        Calendar(day, false);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_DailyAttendance"));
        auto* last = dynamic_cast<UIPopupItem_DailyAttendanceLast*>(
            UIPopup_DailyAttendance::Instance()->m_uiItems[6].Get());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->RewardItemType(), RewardType::Gold_04);
        EXPECT_NE(Shown(last->m_goldEnableObject), Shown(last->m_goldDisableObject)) << day;
        EXPECT_EQ(Shown(last->m_goldEnableObject), day == 7);
        EXPECT_FALSE(Shown(last->m_enableObject) || Shown(last->m_disableObject));
        UIPopup_DailyAttendance::Instance()->Close();
    }
}

TEST_F(EventPopups, ClaimingAndClaimingAgainByAdvertGoThroughThePopupsButtons) {
    Start();
    Calendar(3, false);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_DailyAttendance"));
    auto* popup = UIPopup_DailyAttendance::Instance();
    // Landed and delayed gold together, so the sum rises at the click however many coins are still
    // in the air.
    const int32_t gold = users()->GetGold() + users()->GetDelayedGold();
    popup->m_receiveButton->onClick.Invoke();
    EXPECT_EQ(users()->GetDailyAttendanceReceiveType(3), R::Claim);
    EXPECT_EQ(users()->GetGold() + users()->GetDelayedGold(), gold + 150) << "day 3 of the calendar";
    EXPECT_FALSE(Shown(popup->m_receiveButton));
    ASSERT_TRUE(Shown(popup->m_oneMoreReceiveButton));
    // Items count from 0, so index 2 is day 3.
    EXPECT_TRUE(Shown(popup->m_uiItems[2]->m_checkObject));
    EXPECT_FALSE(Shown(home()->m_dailyAttendanceNoti));

    services.ads.FinishLoad(AdFormat::Rewarded, true);
    services.ads.playOut = platform::TestAds::PlayOut::CloseBeforeReward;
    popup->m_oneMoreReceiveButton->onClick.Invoke();
    EXPECT_EQ(users()->GetDailyAttendanceReceiveType(3), R::Claim) << "closed early: nothing";
    services.ads.FinishLoad(AdFormat::Rewarded, true);
    services.ads.playOut = platform::TestAds::PlayOut::RewardThenClose;
    popup->m_oneMoreReceiveButton->onClick.Invoke();
    EXPECT_EQ(users()->GetDailyAttendanceReceiveType(3), R::OneMore);
    // 150 from the claim and 150 from the watched advert. The total would be off if the advert
    // closed early had paid anything.
    EXPECT_EQ(users()->GetGold() + users()->GetDelayedGold(), gold + 300);
    EXPECT_FALSE(Shown(popup->m_oneMoreReceiveButton));
    EXPECT_TRUE(logs.Contains("design event Daily:3:True"));
    // Time for the flying coins to land, after which landed gold alone must hold the whole 300.
    Run(3);
    EXPECT_EQ(users()->GetGold(), gold + 300) << "the coins landed";
}

TEST_F(EventPopups, RunnersStandByTheirShareOfTheTopScoreAndOnlyTheWinnerClaims) {
    Start();
    auto* vars = VariableManager::Instance();
    users()->SetEventRace(EventRaceState::Start);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_EventRace"));
    auto* popup = UIPopup_EventRace::Instance();
    EXPECT_TRUE(Shown(popup->m_readyObject));
    EXPECT_FALSE(Shown(popup->m_playObject));
    popup->m_raceStartButton->onClick.Invoke();
    ASSERT_EQ(users()->GetEventRaceState(), EventRaceState::Running);
    EXPECT_TRUE(Shown(popup->m_playObject));
    EXPECT_TRUE(Shown(home()->m_raceButton));

    // Half the race gone; scores 8000 (top), 4000, 2000, 0, 1.
    const int32_t scores[] = {4000, 8000, 2000, 0, 1};
    // The event time is the race's end: half the running time from now means half the race is
    // over.
    users()->SetEventRaceEventTime(TimeManager::Instance()->GetCurrentTime() +
                                   vars->EventRaceRunningTime / 2);
    // Number 0 is the player, whose score is kept apart from those of the four opponents, 1 to 4.
    users()->SetEventRaceScore(0, scores[0]);
    for (int32_t no = 1; no <= 4; ++no)
        users()->EditEventRaceData().HumanInfoDictionary[no].Score = scores[no];
    // The scores were written straight into the data, so the popup is told to lay out its runners
    // again.
    popup->SetContent();
    for (int32_t no = 0; no < 5; ++no) {
        const auto& runner = popup->m_runners[static_cast<size_t>(no)];
        // Share of the top score times the share of time gone. The player's 4000 of 8000 gives 0.5
        // x 0.5, a quarter of the track; the leader stands half way and the runner with 0 at the
        // start.
        const float expected =
            runner->m_startPoint + scores[no] / 8000.0f * 0.5f * (runner->m_endPoint - runner->m_startPoint);
        EXPECT_NEAR(runner->m_runner->anchoredPosition().x, expected, 0.5f) << no;
    }
    EXPECT_FALSE(Shown(popup->m_claimButton)) << "no prize while the race runs";

    // Ended: the tied leaders stand at the goal, and the winner alone may claim, once.
    struct Case {
        int32_t mine;
        bool winner;
    };
    // With 8000 the player ties with opponent 1, and a tie counts as a win. With 3000 the player
    // beats the other three but not the leader, so there is no prize.
    for (const Case& c : {Case{8000, true}, Case{3000, false}}) {
        SCOPED_TRACE(c.mine);
        // Written before the state changes, because that change is what redraws the popup with the
        // new score.
        users()->EditEventRaceData().MyScore = c.mine;
        users()->SetEventRace(EventRaceState::End);  // refreshes the open popup
        EXPECT_TRUE(Shown(popup->m_endObject));
        EXPECT_EQ(Shown(popup->m_endWinnerObject), c.winner);
        EXPECT_EQ(Shown(popup->m_claimButton), c.winner);
        const auto& me = popup->m_runners[0];
        // Compared exactly: a leader is placed on the goal point itself, and a runner who did not
        // win must not be there.
        EXPECT_EQ(me->m_runner->anchoredPosition().x == me->m_goalPoint, c.winner);
        EXPECT_EQ(popup->m_runners[1]->m_runner->anchoredPosition().x, popup->m_runners[1]->m_goalPoint);
        const int32_t gold = users()->GetGold() + users()->GetDelayedGold();
        // Invoked directly, even when the button is hidden, so the handler itself has to refuse:
        // the loser gets nothing and the winner's second click pays nothing more.
        popup->m_claimButton->onClick.Invoke();
        popup->m_claimButton->onClick.Invoke();
        EXPECT_EQ(users()->GetEventRaceClaimPrize(), c.winner);
        int32_t prize = 0;
        // The expected sum comes from the configured rewards. Only types from Gold_01 upwards
        // count as coins; other prizes do not change the balance.
        for (const auto& info : vars->EventRaceRewardInfos)
            if (info.RewardType >= RewardType::Gold_01) prize += info.RewardCount;
        EXPECT_EQ(users()->GetGold() + users()->GetDelayedGold(), gold + (c.winner ? prize : 0));
        EXPECT_FALSE(Shown(popup->m_claimButton));
        users()->SetEventRace(EventRaceState::Running);  // the next race, for the next case
        // The end lies ahead again and the opponents get their scores back, so opponent 1 is once
        // more the leader with 8000 when the next case ends the race.
        users()->SetEventRaceEventTime(TimeManager::Instance()->GetCurrentTime() + 3600);
        for (int32_t no = 1; no <= 4; ++no)
            users()->EditEventRaceData().HumanInfoDictionary[no].Score = scores[no];
    }
}

}  // namespace
