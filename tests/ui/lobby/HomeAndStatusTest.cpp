// The home page's buttons and the status bar, in the real lobby after an offline start.
#include <gtest/gtest.h>

#include "LobbyFixture.hpp"
#include "app/base/VariableManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Score.hpp"

namespace lobbytest {
namespace {

// Null counts as not shown, and so does an element whose own object is active under a hidden
// parent, because activeInHierarchy looks at the whole chain. Component references are passed in
// with .Get().
bool Shown(const engine::Component* c) {
    return c && c->gameObject().activeInHierarchy();
}
// The same rule for members that refer to a game object directly, such as the notice dot or the
// heart texts.
bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Each state is checked three ways: through the static rule, through entering the page, and
// through the arrival of a new time text.
TEST_F(LobbyFixture, TheRaceButtonShowsOnlyWhileARaceIsOfferedRunningOrOver) {
    StartToLobby();
    const struct {
        EventRaceState state;
        bool shown;
    } cases[] = {{EventRaceState::None, false},
                 {EventRaceState::Wait, false},
                 {EventRaceState::Start, true},
                 {EventRaceState::Running, true},
                 {EventRaceState::End, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The rule takes the state as a plain number and is asked before the state is stored, so
        // this line does not depend on the player data.
        EXPECT_EQ(UIHome::IsRaceButtonShown(static_cast<int32_t>(c.state)), c.shown);
        users()->SetEventRaceState(c.state);
        home()->OnEnter();
        EXPECT_EQ(Shown(home()->m_raceButton.Get()), c.shown);
        // The race schedule's text re-evaluates it as well.
        users()->SetEventRaceState(c.shown ? EventRaceState::None : EventRaceState::Running);
        // The state was just turned to the opposite of the case, so a call that wrote only the
        // text would fail below. For Wait the state becomes Running and the button must appear;
        // for Start it becomes None and the button must go.
        home()->SetRaceTimeText("1h 02m");
        EXPECT_EQ(Shown(home()->m_raceButton.Get()), !c.shown);
    }
    // The last case, End, leaves the state at None and the button hidden, yet the text is still
    // written.
    EXPECT_EQ(home()->m_raceTimeText->text(), "1h 02m");
}

TEST_F(LobbyFixture, PlayDiscardsTheSavedGameAndContinueResumesIt) {
    StartToLobby();
    EXPECT_FALSE(Shown(home()->m_continueButton.Get())) << "no saved game yet";

    users()->SaveStageData(120, 0, false, {ObjectSaveData{}}, StepType::Step_0001, StepType::Step_0002, true);
    // Home enters the lobby again now that a save exists, and the two frames lay the page out so
    // that CentreOf finds the button where it is drawn.
    gm()->Home();
    Frames(2);
    ASSERT_TRUE(Shown(home()->m_continueButton.Get()));
    Tap(CentreOf(*home()->m_continueButton));
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
    EXPECT_TRUE(users()->IsStageSaveData()) << "continue keeps the saved game for the stage to restore";
    EXPECT_TRUE(logs.Contains("design event GameStartType:Continue"));

    // Saved again while the continued game is open, so Play has a saved game to discard once the
    // lobby is back.
    users()->SaveStageData(80, 0, false, {ObjectSaveData{}}, StepType::Step_0001, StepType::Step_0002, true);
    gm()->Home();
    Frames(2);
    ASSERT_TRUE(Shown(home()->m_gameStartButton.Get()));
    Tap(CentreOf(*home()->m_gameStartButton));
    EXPECT_EQ(gm()->GameStep, GameStep::InGame);
    EXPECT_TRUE(logs.Contains("design event GameStartType:New"));
    // No frame runs between the tap and this check, so the discard has to happen within the press
    // itself.
    EXPECT_FALSE(users()->IsStageSaveData()) << "the old game was discarded before the new one began";
}

TEST_F(LobbyFixture, PlayWithoutAHeartKeepsTheSavedGameForContinue) {
    StartToLobby();
    // One fruit and a score of 47 are enough to recognise the restored game further down.
    ObjectSaveData fruit;
    fruit.StepType = StepType::Step_0004;
    fruit.PositionY = -4;
    users()->SaveStageData(47, 0, true, {fruit}, StepType::Step_0001, StepType::Step_0002, true);
    users()->SetHeart(0);
    gm()->Home();
    Frames(2);
    ASSERT_TRUE(Shown(home()->m_gameStartButton.Get()));
    Tap(CentreOf(*home()->m_gameStartButton));
    EXPECT_EQ(gm()->GameStep, GameStep::Main) << "no heart, no game";
    // Comparing the whole list also proves that the refused start asked for no second popup.
    EXPECT_EQ(popups, (std::vector<std::string>{"UIPopup_HeartRefill"}));
    EXPECT_TRUE(users()->IsStageSaveData()) << "nothing started, so nothing was discarded";

    // With a heart again, Continue picks up the game where it was.
    users()->SetHeart(1);
    gm()->Home();
    Frames(2);
    ASSERT_TRUE(Shown(home()->m_continueButton.Get()));
    Tap(CentreOf(*home()->m_continueButton));
    ASSERT_EQ(gm()->GameStep, GameStep::InGame);
    // The stage's controllers are read only after two frames of the new game have run.
    Frames(2);
    ASSERT_TRUE(StageController_Score::Instance());
    EXPECT_EQ(StageController_Score::Instance()->GetScore(), 47);
    ASSERT_TRUE(StageController_Drop::Instance());
    EXPECT_EQ(StageController_Drop::Instance()->DropList().size(), 1u);
    // Continue costs a heart too: the one granted above is spent, 1 - 1 = 0.
    EXPECT_EQ(users()->GetHeart(), 0);
}

TEST_F(LobbyFixture, AttendanceAndRaceOpenTheirPopupsByName) {
    StartToLobby();
    users()->SetEventRaceState(EventRaceState::Running);
    // The page reads the race state on entry, and the frame after it places the race button before
    // it is tapped.
    home()->OnEnter();
    Frames(1);
    Tap(CentreOf(*home()->m_dailyAttendanceButton));
    Tap(CentreOf(*home()->m_raceButton));
    EXPECT_EQ(popups, (std::vector<std::string>{"UIPopup_DailyAttendance", "UIPopup_EventRace"}));
    // Without the popups the taps change nothing and break nothing.
    PopupGateway::Get().OpenPopup = nullptr;
    // With the gateway empty nothing can be recorded, so the test checks only that the tap returns
    // and the lobby stays.
    Tap(CentreOf(*home()->m_dailyAttendanceButton));
    EXPECT_EQ(gm()->GameStep, GameStep::Main);
}

TEST_F(LobbyFixture, TheAttendanceDotShowsUntilTodaysRewardIsClaimed) {
    StartToLobby();
    auto& tween = home()->m_dailyAttendanceTween;
    EXPECT_TRUE(Shown(home()->m_dailyAttendanceNoti));
    EXPECT_TRUE(tween->IsPlaying());
    // Five frames are 0.25 s, time for the tween to move the scale, so that the check for 1.0
    // below tests a reset.
    Frames(5);
    // This is a reference to the live record, so the entry written next takes effect at once; the
    // button still has to be refreshed by hand.
    auto& attendance = users()->EditDailyAttendanceData();
    attendance.ReceiveCheckDictionary[attendance.CurrentDay] = UserDailyAttendanceData::ReceiveType::Claim;
    home()->SetDailyAttendanceButton();
    EXPECT_FALSE(Shown(home()->m_dailyAttendanceNoti));
    EXPECT_FALSE(tween->IsPlaying());
    EXPECT_FLOAT_EQ(tween->transform().localScale.x, 1.0f) << "back at the start of its curve";
    // An entry of None for today is no claim.
    attendance.ReceiveCheckDictionary[attendance.CurrentDay] = UserDailyAttendanceData::ReceiveType::None;
    home()->SetDailyAttendanceButton();
    // The day has an entry in the dictionary here, so the dot must depend on the entry's value and
    // not on its presence.
    EXPECT_TRUE(Shown(home()->m_dailyAttendanceNoti));
}

TEST_F(LobbyFixture, TheOtherGameLinkShowsAfterTheReviewAndOpensOnlyWebAddresses) {
    StartToLobby();
    EXPECT_FALSE(Shown(home()->m_buttonFernwick.Get()));
    users()->SetReview(true);
    home()->OnEnter();
    Frames(1);
    ASSERT_TRUE(Shown(home()->m_buttonFernwick.Get()));
    Tap(CentreOf(*home()->m_buttonFernwick));
    EXPECT_EQ(openedAddresses, (std::vector<std::string>{"https://vexa.example/other"}));
    EXPECT_TRUE(logs.Contains("design event MarketLink:Android:Fernwick"));

    // The handler is called directly, so no layout is needed between cases. The count stays at the
    // 1 left by the tap above: other schemes, a scheme with nothing after it and an empty text are
    // all refused.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "--help", "https://", ""}) {
        SCOPED_TRACE(address);
        services.deployment.Set("OtherGameAddress", address);
        home()->OnClick_Fernwick();
        EXPECT_EQ(openedAddresses.size(), 1u);
    }
    services.deployment.Set("OtherGameAddress", "HTTP://games.example/fernwick");
    home()->OnClick_Fernwick();
    // The scheme is matched whatever its case, and the address is handed on exactly as it was
    // configured.
    EXPECT_EQ(openedAddresses.back(), "HTTP://games.example/fernwick");
}

TEST_F(LobbyFixture, TheHeartTimerTextSplitsIntoMinutesAndSeconds) {
    StartToLobby();
    auto* s = status();
    ASSERT_NE(s, nullptr);
    const struct {
        const char* text;
        const char* minutes;
        const char* seconds;
    } cases[] = {{"04:59", "04", "59"}, {"14:00", "14", "00"}, {"00:01", "00", "01"}};
    for (const auto& c : cases) {
        // The text is handed in as the schedule would send it. Both halves keep their leading
        // zero: "04:59" gives "04" and "59".
        s->SchedulerHeartRefillText(c.text);
        EXPECT_EQ(s->m_heartRefillTimeMinText->text(), c.minutes) << c.text;
        EXPECT_EQ(s->m_heartRefillTimeSecText->text(), c.seconds) << c.text;
    }
}

TEST_F(LobbyFixture, ARunningRefillShowsTheTimerAndThePlusInsteadOfFull) {
    StartToLobby();
    auto* s = status();
    EXPECT_TRUE(Shown(s->m_heartFullText));
    EXPECT_FALSE(Shown(s->m_heartTimeText));
    EXPECT_FALSE(Shown(s->m_heartRefillButton));

    const int max = VariableManager::Instance()->HeartMaxCount;
    users()->SetHeart(max - 1);  // starts the refill schedule
    // 25 frames of 0.05 s make 1.25 s, so more than one full second passes before the labels are
    // read.
    Frames(25);
    EXPECT_EQ(s->m_heartCountText->text(), std::to_string(max - 1));
    EXPECT_FALSE(Shown(s->m_heartFullText));
    EXPECT_TRUE(Shown(s->m_heartTimeText));
    EXPECT_TRUE(Shown(s->m_heartRefillButton));
    // A 15-minute refill on a clock that stands still in tests.
    EXPECT_EQ(s->m_heartRefillTimeMinText->text(), "15");
    EXPECT_EQ(s->m_heartRefillTimeSecText->text(), "00");

    // Reaching the maximum again ends the refill, and the bar must go back from the timer to the
    // full text.
    users()->SetHeart(max);
    Frames(25);
    EXPECT_TRUE(Shown(s->m_heartFullText));
    EXPECT_FALSE(Shown(s->m_heartTimeText));
}

TEST_F(LobbyFixture, StatusButtonsOpenTheirPopupsAndTheGoldCounterGoesToTheShop) {
    StartToLobby();
    auto* s = status();
    Tap(CentreOf(*s->m_heartButton));
    EXPECT_TRUE(popups.empty()) << "hearts are full: no refill offer";
    // One heart is below the maximum, so the same button that did nothing above now asks for the
    // refill popup.
    users()->SetHeart(1);
    Tap(CentreOf(*s->m_heartButton));
    Tap(CentreOf(*s->m_profileButton));
    Tap(CentreOf(*s->m_settingButton));
    EXPECT_EQ(popups, (std::vector<std::string>{"UIPopup_HeartRefill", "UIPopup_Profile", "UIPopup_Option"}));

    Tap(CentreOf(*s->m_goldButton));
    // The gold counter scrolls the lobby to another page, so the page number is read once the
    // scroll has ended.
    Settle();
    EXPECT_EQ(lobby()->CurrentPageNo(), static_cast<int>(MenuType::Shop));
}

TEST_F(LobbyFixture, TheStatusBarFollowsTheDataAndAnswersTheFlyTargetsWhileShown) {
    StartToLobby();
    auto* s = status();
    const int gold = users()->GetGold();
    users()->AddGold(123);
    // No frame runs after the change, so the label has to be updated during AddGold; the heart
    // count below works the same way.
    EXPECT_EQ(s->m_goldText->text(), std::to_string(gold + 123));
    users()->SetHeart(2);
    EXPECT_EQ(s->m_heartCountText->text(), "2");

    // The link is tested before it is called, so an unset one ends in the failed assertion below
    // and not in a call through an empty link.
    auto money = PlayerLinks::Get().MoneyTarget ? PlayerLinks::Get().MoneyTarget() : std::nullopt;
    ASSERT_TRUE(money.has_value());
    const engine::Vector2 coin = CentreOf(*s->m_moneyTarget);
    // The target is a screen position, compared with the centre of the coin to within one pixel.
    EXPECT_NEAR(money->x, coin.x, 1);
    EXPECT_NEAR(money->y, coin.y, 1);
    ASSERT_TRUE(PlayerLinks::Get().ProfileTarget && PlayerLinks::Get().ProfileTarget().has_value());

    // Switches the interface alone, without starting a game. The links stay set but answer with no
    // value, so a caller must check the answer as well as the link.
    UIManager::Instance()->SetUI(GameStep::InGame);
    EXPECT_FALSE(PlayerLinks::Get().MoneyTarget().has_value()) << "no status bar on screen";
    EXPECT_FALSE(PlayerLinks::Get().ProfileTarget().has_value());

    // Initialising again replaces the schedule subscriptions instead of adding to them.
    auto* heart =
        UserScheduleManager::Instance()->GetScheduler(UserScheduleManager::SchedulerType::HeartRefill);
    const size_t before = heart->TimerText.Count();
    s->Initialize();
    s->Initialize();
    // Starting the lobby has already subscribed the bar once; if Initialize added without
    // removing, the count would have grown with both calls.
    EXPECT_EQ(heart->TimerText.Count(), before);
}

TEST_F(LobbyFixture, TheNamePlateShowsTheNicknameOrItsPlaceholder) {
    StartToLobby();
    auto* s = status();
    // The first start gives the player a generated name; the placeholder is for a record without one.
    EXPECT_EQ(s->m_nameText->text(), users()->GetUserName().value_or(""));
    users()->SetUserName(std::nullopt);
    // The test refreshes the label by hand after each change of name.
    s->SetNameText();
    // The placeholder is read from the label, so the test does not depend on its wording.
    const std::string placeholder = s->m_nameText->text();
    EXPECT_FALSE(placeholder.empty());
    users()->SetUserName("Mandarin Kid");
    s->SetNameText();
    EXPECT_EQ(s->m_nameText->text(), "Mandarin Kid");
    users()->SetUserName(std::nullopt);
    s->SetNameText();
    // Clearing the name must bring the same placeholder back, with nothing left of the previous
    // name.
    EXPECT_EQ(s->m_nameText->text(), placeholder);
}

}  // namespace
}  // namespace lobbytest
