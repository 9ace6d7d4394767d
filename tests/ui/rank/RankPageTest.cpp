// The Rank page over a leaderboard that answers on cue: what it asks and when, how it stores and
// shows the answers, the tab buttons, the loading timeout and the late answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "RankFixture.hpp"
#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "player/PlayerLinks.hpp"

namespace ranktest {
namespace {

using Tab = RankTabType;
using Button = UIRank::RankButton;

// Checks NextTab against a full truth table. Seven buttons times seven starting tabs make 49
// pairs: 18 are listed moves, and the other 31 must return the tab they started from. Total_Score
// counts as the world side and Total_Watermelon as the national side, so Weekly leads from the
// first to Weekly_World and from the second to Weekly_National. A new button or tab is covered
// once it is added to the arrays below.
TEST(RankTabs, EveryButtonLeadsWhereTheTableSaysAndNowhereElse) {
    struct Move {
        Button button;
        Tab from, to;
    };
    const Move moves[] = {
        {Button::Weekly, Tab::Daily_World, Tab::Weekly_World},
        {Button::Weekly, Tab::Total_Score, Tab::Weekly_World},
        {Button::Weekly, Tab::Daily_National, Tab::Weekly_National},
        {Button::Weekly, Tab::Total_Watermelon, Tab::Weekly_National},
        {Button::Daily, Tab::Weekly_World, Tab::Daily_World},
        {Button::Daily, Tab::Total_Score, Tab::Daily_World},
        {Button::Daily, Tab::Weekly_National, Tab::Daily_National},
        {Button::Daily, Tab::Total_Watermelon, Tab::Daily_National},
        {Button::World, Tab::Daily_National, Tab::Daily_World},
        {Button::World, Tab::Weekly_National, Tab::Weekly_World},
        {Button::National, Tab::Daily_World, Tab::Daily_National},
        {Button::National, Tab::Weekly_World, Tab::Weekly_National},
        {Button::Total, Tab::Weekly_World, Tab::Total_Score},
        {Button::Total, Tab::Daily_World, Tab::Total_Score},
        {Button::Total, Tab::Weekly_National, Tab::Total_Watermelon},
        {Button::Total, Tab::Daily_National, Tab::Total_Watermelon},
        {Button::Score, Tab::Total_Watermelon, Tab::Total_Score},
        {Button::Watermelon, Tab::Total_Score, Tab::Total_Watermelon},
    };
    const Button buttons[] = {Button::Weekly, Button::Daily, Button::World,     Button::National,
                              Button::Total,  Button::Score, Button::Watermelon};
    // None is the tab before the first focus. No listed move starts there, so each button must
    // leave it at None.
    const Tab tabs[] = {Tab::None,           Tab::Weekly_World, Tab::Weekly_National, Tab::Daily_World,
                        Tab::Daily_National, Tab::Total_Score,  Tab::Total_Watermelon};
    for (Button b : buttons)
        for (Tab from : tabs) {
            Tab expected = from;  // any combination not listed does nothing
            for (const Move& m : moves)
                if (m.button == b && m.from == from) expected = m.to;
            EXPECT_EQ(UIRank::NextTab(b, from), expected)
                << "button " << static_cast<int>(b) << " from " << static_cast<int>(from);
        }
}

// The period names do not follow the tab names: the Weekly tabs read PeriodType::Monthly and the
// Daily tabs read PeriodType::Weekly. Later tests lean on this when they check which period was
// asked for. Tab::None has no board here and is not tried.
TEST(RankTabs, EachTabShowsItsBoard) {
    const std::pair<Tab, std::pair<PeriodType, RegionType>> boards[] = {
        {Tab::Weekly_World, {PeriodType::Monthly, RegionType::All}},
        {Tab::Weekly_National, {PeriodType::Monthly, RegionType::Country}},
        {Tab::Daily_World, {PeriodType::Weekly, RegionType::All}},
        {Tab::Daily_National, {PeriodType::Weekly, RegionType::Country}},
        {Tab::Total_Score, {PeriodType::Total, RegionType::Score}},
        {Tab::Total_Watermelon, {PeriodType::Total, RegionType::Vexa}},
    };
    for (const auto& [tab, board] : boards) EXPECT_EQ(UIRank::BoardOf(tab), board) << static_cast<int>(tab);
}

// Follows one fetch step by step. A single focus costs two requests, one after the other: ten rows
// of the top list, then one row of the player's own list, sent from inside the first reply.
TEST_F(RankFixture, TheFirstFocusWithTheFreeRenameAsksForWeeklyWorldAndOpensTheNamePopup) {
    // A failed ASSERT inside a helper leaves just that helper. The wrapper ends the test here as
    // well, before `board` is used while it is still null.
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    ASSERT_TRUE(users()->GetFreeEditName());
    ASSERT_EQ(rank()->CurrentTab(), Tab::None);
    FocusRank();
    EXPECT_EQ(rank()->CurrentTab(), Tab::Weekly_World);
    ASSERT_EQ(board->asks.size(), 1u);
    EXPECT_TRUE(board->asks[0].top);
    EXPECT_EQ(board->asks[0].amount, 10);
    EXPECT_EQ(board->asks[0].period, PeriodType::Monthly);
    EXPECT_EQ(board->asks[0].region, RegionType::All);
    EXPECT_TRUE(rank()->IsLoading());
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "UIPopup_EditName"), 1);

    // The top list's answer, whatever it holds, leads to the player's own list of the same board.
    board->Answer(0, std::nullopt);
    // The second request is already in `asks` when Answer returns, because the page makes it
    // during the reply. A failure report (nullopt) for the top list does not cut the fetch short.
    ASSERT_EQ(board->asks.size(), 2u);
    EXPECT_FALSE(board->asks[1].top);
    EXPECT_EQ(board->asks[1].amount, 1);
    EXPECT_EQ(board->asks[1].period, PeriodType::Monthly);
    EXPECT_EQ(board->asks[1].region, RegionType::All);

    // Later focuses keep the tab and open no second popup.
    board->Answer(1, Board(1, 40));
    LeaveAndFocusRank();
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "UIPopup_EditName"), 1);
}

// Turning the free rename off takes away the popup and nothing else: the tab chosen and the first
// request are the same as with it.
TEST_F(RankFixture, WithoutTheFreeRenameTheFirstFocusOpensNoPopup) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    EXPECT_EQ(rank()->CurrentTab(), Tab::Weekly_World);
    EXPECT_EQ(board->asks.size(), 1u);
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "UIPopup_EditName"), 0);
}

TEST_F(RankFixture, ABoardIsAskedAgainOnlyAfterFiveMinutes) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    FocusRank();
    board->AnswerFetch(Board(10), Board(1, 55));
    ASSERT_EQ(board->asks.size(), 2u);
    EXPECT_FALSE(rank()->IsLoading());

    // One second inside the limit. The page looks at the age of its board when it gets the focus,
    // so the test has to leave and come back to trigger the check.
    Advance(299);
    LeaveAndFocusRank();
    EXPECT_EQ(board->asks.size(), 2u) << "within 300 s nothing is asked";
    // The advances add up: 299 + 2 = 301. A request here also proves that the focus at 299 s did
    // not restart the five minutes, since then just 2 s would have passed.
    Advance(2);
    LeaveAndFocusRank();
    ASSERT_EQ(board->asks.size(), 3u) << "after 301 s the board is fetched again";
    EXPECT_EQ(board->asks[2].period, PeriodType::Monthly);
    EXPECT_TRUE(rank()->IsLoading());
}

// A finished game marks the boards its score reached by setting their refresh time to 0, which
// makes the next selection fetch them whatever their age. Three boards are loaded first, and the
// clock stands still throughout, so a request after the game can come from the mark alone.
TEST_F(RankFixture, AfterASentScoreTheBoardsItReachedAreFetchedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(Board(10), Board(1, 30));  // Weekly_World
    rank()->OnClick_Daily();
    board->AnswerFetch(Board(10), Board(1, 12));  // Daily_World
    rank()->OnClick_Total();
    board->AnswerFetch(Board(10), Board(1, 99));  // Total_Score
    // Three fetches of two requests each make this 6.
    const size_t before = board->asks.size();

    // A game whose score beat only the daily best: the game flow sends it and marks the daily tabs.
    users()->SetDailyMyBestScore(-1);
    users()->SetWeeklyMyBestScore(1000);
    // With a rank set, the fake answers RequestSendScore on the spot, so the marking is done by
    // the time GameEnd returns. Left empty, the score would never be answered.
    board->sendScoreRank = 8;
    gm()->GameEnd();
    // 0 is a stored time that is long past, unlike nullopt, which means that no time is stored at
    // all.
    EXPECT_EQ(rank()->RefreshTime(Tab::Daily_World), 0);

    rank()->OnClick_Daily();  // within 300 s of its last fetch, but marked
    // Just the top-list request is out at this point. The own-list request follows in the
    // AnswerFetch below and makes it `before` + 2, which the weekly check then expects unchanged.
    EXPECT_EQ(board->asks.size(), before + 1);
    EXPECT_EQ(board->asks.back().period, PeriodType::Weekly);
    board->AnswerFetch(Board(10), Board(1, 8));
    rank()->OnClick_Weekly();  // not reached by a daily-only score: shown from the cache
    EXPECT_EQ(board->asks.size(), before + 2);
    EXPECT_EQ(rank()->CurrentTab(), Tab::Weekly_World);
    EXPECT_FALSE(rank()->IsLoading());
}

// The path is Weekly_World, Weekly_National, Total_Watermelon. Each fetch is answered before the
// next press, because the page ignores its buttons while it is loading.
TEST_F(RankFixture, FromTheWatermelonBoardWeeklyLeadsToTheNationalBoardAndWorldDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(Board(3), Board(1, 3));
    // Through the page's own buttons, as a finger taps them.
    Tap(CentreOf(*rank()->m_nationalButton));
    board->AnswerFetch(Board(3), Board(1, 3));
    Tap(CentreOf(*rank()->m_totalButton));
    EXPECT_EQ(rank()->CurrentTab(), Tab::Total_Watermelon);
    board->AnswerFetch(Board(3), Board(1, 3));
    EXPECT_TRUE(Shown(rank()->m_uiTotalTabObject));
    EXPECT_FALSE(Shown(rank()->m_uiRankTabObject));
    EXPECT_FALSE(Shown(rank()->m_resetTimeObject)) << "the all-time boards never reset";
    EXPECT_EQ(rank()->m_totalText->text(), "Total Watermelons");

    const size_t before = board->asks.size();
    // World has no move from an all-time board, so neither the tab nor the number of requests may
    // change.
    rank()->OnClick_World();
    EXPECT_EQ(rank()->CurrentTab(), Tab::Total_Watermelon);
    EXPECT_EQ(board->asks.size(), before);
    // Weekly_National was fetched on the way here and the clock has not moved, so it comes from
    // the cache and no answer is needed before the checks.
    rank()->OnClick_Weekly();
    EXPECT_EQ(rank()->CurrentTab(), Tab::Weekly_National);
    // These objects mark the current choice: the period and the region of Weekly_National are on,
    // and those of the tabs left behind are off.
    EXPECT_TRUE(Shown(rank()->m_weeklyButtonObject));
    EXPECT_TRUE(Shown(rank()->m_nationalButtonObject));
    EXPECT_FALSE(Shown(rank()->m_worldButtonObject));
    EXPECT_FALSE(Shown(rank()->m_totalButtonObject));
}

// Each board has its own record in the user data. For every board the test sends an own row of
// rank 0, which must leave the record alone, and then a real rank, which must land in it.
TEST_F(RankFixture, TheOwnRowGoesToTheRecordOfItsBoardOnlyWhenItIsARealRank) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(Board(10), std::nullopt);
    using Getter = int32_t (UserDataManager::*)() const;
    // One step of the walk: the button to press, the tab it must lead to, and the getter of the
    // record that belongs to that tab. The order of the rows matters, since each button starts
    // from the tab the row before it reached.
    struct Case {
        Button button;
        Tab tab;
        Getter stored;
    };
    // Walks every board once: World (weekly) is current; each step is one button.
    const Case cases[] = {
        {Button::National, Tab::Weekly_National, &UserDataManager::GetWeeklyNationalRank},
        {Button::Daily, Tab::Daily_National, &UserDataManager::GetDailyNationalRank},
        {Button::World, Tab::Daily_World, &UserDataManager::GetDailyWorldRank},
        {Button::Weekly, Tab::Weekly_World, &UserDataManager::GetWeeklyWorldRank},
        {Button::Total, Tab::Total_Score, &UserDataManager::GetTotalScoreRank},
        {Button::Watermelon, Tab::Total_Watermelon, &UserDataManager::GetTotalWatermelonCountRank},
    };
    // Weekly_World was loaded by the first focus and comes up again as the fourth step. Without
    // this advance it could be shown from the cache, and AnswerFetch would find no open request to
    // answer.
    Advance(400);  // the first board is stale again
    // Every board gets a different rank, 21 for Weekly_National up to 26 for Total_Watermelon, so
    // a rank stored in the wrong record cannot pass for the right one.
    int32_t rankNo = 21;
    for (const Case& c : cases) {
        switch (c.button) {
            case Button::National:
                rank()->OnClick_National();
                break;
            case Button::Daily:
                rank()->OnClick_Daily();
                break;
            case Button::World:
                rank()->OnClick_World();
                break;
            case Button::Weekly:
                rank()->OnClick_Weekly();
                break;
            case Button::Total:
                rank()->OnClick_Total();
                break;
            default:
                // The default branch stands for Watermelon, so a row added with Button::Score
                // would press the wrong button unless it gets a case of its own.
                rank()->OnClick_Watermelon();
                break;
        }
        ASSERT_EQ(rank()->CurrentTab(), c.tab);
        const int32_t before = (users()->*c.stored)();
        // A list with one row of rank 0 is not the same as an empty list: the row exists and is
        // cached, but its rank must not overwrite a record.
        QuillonGetRankInfo zero;
        zero.userList.push_back(Entry(0, 0, "Me", "KR", "me"));
        board->AnswerFetch(Board(10), zero);
        EXPECT_EQ((users()->*c.stored)(), before)
            << "a rank of 0 stores nothing, tab " << static_cast<int>(c.tab);
        // Makes the same board due again, so that Retry fetches the current tab a second time
        // instead of the walk having to leave it and return.
        Advance(301);
        rank()->ResetRankRefreshTime(c.tab);
        rank()->OnClick_Retry();
        board->AnswerFetch(Board(10), Board(1, rankNo));
        EXPECT_EQ((users()->*c.stored)(), rankNo) << static_cast<int>(c.tab);
        ++rankNo;
    }
}

// An answer that is present but empty means that the player has no rank, while nullopt means that
// the request failed. The first brings the placeholder, hides the own row and leaves the record at
// -1.
TEST_F(RankFixture, APlayerWithoutARankSeesThePlaceholderAndNoOwnRow) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    FocusRank();
    board->AnswerFetch(Board(4), QuillonGetRankInfo{});
    EXPECT_TRUE(Shown(rank()->m_uiRankDivisionBlankObject));
    EXPECT_FALSE(rank()->MyRows()[0]->gameObject().activeSelf());
    EXPECT_EQ(users()->GetWeeklyWorldRank(), -1);
    int shown = 0;
    for (auto& row : rank()->TopRows()) shown += row->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 4) << "as many top rows as entries";
    EXPECT_FALSE(rank()->IsFailedShown()) << "an empty board is not a failure";
}

// The link reads the cache and makes no request, so the test changes the cache directly with Put
// and ResetRankInfo, sends no reply, and expects the rows to follow.
TEST_F(RankFixture, TheRecordsLinkRedrawsThePageFromTheCache) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    FocusRank();
    board->AnswerFetch(Board(2), QuillonGetRankInfo{});
    ASSERT_FALSE(rank()->MyRows()[0]->gameObject().activeSelf());
    // The cache changed behind the page's back (a reset empties it, a rename renames rows): the
    // records' link redraws the page from it.
    board->Put(PeriodType::Monthly, RegionType::All, false, Board(1, 77));
    CallLink(PlayerLinks::Get().RankSetContent);
    EXPECT_TRUE(rank()->MyRows()[0]->gameObject().activeSelf());
    EXPECT_EQ(rank()->MyRows()[0]->m_rankNoText->text(), "77");
    // The reset drops the top list along with the own list of the period, so after the redraw the
    // top rows disappear too and the placeholder returns.
    board->ResetRankInfo(PeriodType::Monthly);
    CallLink(PlayerLinks::Get().RankSetContent);
    EXPECT_FALSE(rank()->TopRows()[0]->gameObject().activeSelf());
    EXPECT_TRUE(Shown(rank()->m_uiRankDivisionBlankObject));
}

// Ranks 1 to 3 have a badge each and rank 4 wears the general one. Country codes match in either
// case (KR gives the kr flag), and a code without a flag, such as ZZ, falls back to etc.
TEST_F(RankFixture, RowsWearTheBadgeOfTheirRankAndTheFlagOfTheirCountry) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    FocusRank();
    QuillonGetRankInfo top;
    top.userList = {Entry(1, 9000, "Ann", "KR"), Entry(2, 8000, "Bo", "jp"), Entry(3, 7000, "Cy", "ETC"),
                    Entry(4, 6000, "Di", "ZZ")};
    QuillonGetRankInfo mine;
    // Rank 0 with an empty country: the row is still shown, marked as the player's own, but
    // without a badge. It takes an empty list to hide the row.
    mine.userList = {Entry(0, 0, "Me", "", "me")};
    board->AnswerFetch(top, mine);
    const char* flags[] = {"kr", "jp", "etc", "etc"};
    for (int i = 0; i < 4; ++i) {
        const UIRank_Item& row = *rank()->TopRows()[static_cast<size_t>(i)];
        EXPECT_EQ(Shown(row.m_firstRankObject), i == 0) << i;
        EXPECT_EQ(Shown(row.m_secondRankObject), i == 1) << i;
        EXPECT_EQ(Shown(row.m_thirdRankObject), i == 2) << i;
        EXPECT_EQ(Shown(row.m_etcRankObject), i == 3) << i;
        EXPECT_EQ(row.m_rankNoText->text(), std::to_string(i + 1));
        EXPECT_EQ(row.m_scoreText->text(), std::to_string(9000 - 1000 * i));
        EXPECT_EQ(row.m_flagImage->sprite(), FindManager<SpriteManager>()->GetFlagSprite(flags[i])) << i;
    }
    const UIRank_Item& me = *rank()->MyRows()[0];
    EXPECT_TRUE(me.gameObject().activeSelf());
    EXPECT_FALSE(Shown(me.m_firstRankObject) || Shown(me.m_secondRankObject) || Shown(me.m_thirdRankObject) ||
                 Shown(me.m_etcRankObject))
        << "no badge for rank 0";
    EXPECT_TRUE(Shown(me.m_mineObject));
    EXPECT_FALSE(Shown(rank()->TopRows()[0]->m_mineObject));
}

// Verified and Pending have a mark each; Unverified and None show neither. The own row follows the
// same rule as the top rows.
TEST_F(RankFixture, RowsMarkTheScoresTheServiceProvedOrStillChecks) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    FocusRank();
    const ScoreCheck checks[] = {ScoreCheck::Verified, ScoreCheck::Pending, ScoreCheck::Unverified,
                                 ScoreCheck::None};
    QuillonGetRankInfo top;
    for (int i = 0; i < 4; ++i) {
        top.userList.push_back(Entry(i + 1, 9000 - 1000 * i));
        top.userList.back().Check = checks[i];
    }
    QuillonGetRankInfo mine;
    mine.userList = {Entry(7, 100, "Me", "KR", "me")};
    mine.userList[0].Check = ScoreCheck::Pending;
    board->AnswerFetch(top, mine);
    for (int i = 0; i < 4; ++i) {
        const UIRank_Item& row = *rank()->TopRows()[static_cast<size_t>(i)];
        EXPECT_EQ(Shown(row.m_verifiedObject), checks[i] == ScoreCheck::Verified) << i;
        EXPECT_EQ(Shown(row.m_pendingObject), checks[i] == ScoreCheck::Pending) << i;
    }
    EXPECT_TRUE(Shown(rank()->MyRows()[0]->m_pendingObject));
    // A row reused for another board loses the mark it had.
    top.userList[0].Check = ScoreCheck::None;
    // The national board draws into the same row objects. Row 0 wore the verified mark a moment
    // ago, so the new entry has to switch it off, not merely leave it unset.
    rank()->OnClick_National();
    board->AnswerFetch(top, mine);
    EXPECT_FALSE(Shown(rank()->TopRows()[0]->m_verifiedObject));
}

TEST_F(RankFixture, ALoadThatNeverAnswersEndsAfterSixtySecondsAndTheBoardIsAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    ASSERT_TRUE(rank()->IsLoading());
    RunFor(59);
    EXPECT_TRUE(rank()->IsLoading());
    rank()->OnClick_Daily();
    EXPECT_EQ(rank()->CurrentTab(), Tab::Weekly_World) << "buttons are ignored while loading";
    RunFor(1.5);
    EXPECT_FALSE(rank()->IsLoading());
    // A timed-out load stores no time, so the board counts as not fetched. Had it stored one, the
    // focus below would be within 300 s and would ask nothing.
    EXPECT_EQ(rank()->RefreshTime(Tab::Weekly_World), std::nullopt);
    LeaveAndFocusRank();
    EXPECT_EQ(board->asks.size(), 2u) << "no time was stored: the next selection asks again";
}

// Requests by index: 0 is the weekly top list, 1 the daily top list, 2 the weekly own list that
// the late answer leads to, and 3 the daily own list. The top scores 50000 and 700 tell which
// board the rows were drawn from.
TEST_F(RankFixture, ALateAnswerGoesToTheBoardThatAskedAndLeavesTheShownTabAlone) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();  // Weekly_World asks and never hears back in time
    RunFor(61);
    rank()->OnClick_Daily();
    ASSERT_EQ(rank()->CurrentTab(), Tab::Daily_World);
    ASSERT_EQ(board->asks.size(), 2u);
    ASSERT_TRUE(rank()->IsLoading());

    // Now the weekly board's lists arrive.
    board->Answer(0, Board(10, 1, 50000));
    // The late reply has just asked for the weekly own list, which is therefore the newest entry.
    // The daily request at index 1 stays open, and AnswerFetch picks it up further down as the
    // oldest unanswered one.
    board->Answer(board->asks.size() - 1, Board(1, 17));
    EXPECT_TRUE(rank()->RefreshTime(Tab::Weekly_World).has_value())
        << "its time goes to the board that asked";
    EXPECT_FALSE(rank()->RefreshTime(Tab::Daily_World).has_value());
    EXPECT_EQ(users()->GetWeeklyWorldRank(), 17);
    EXPECT_EQ(users()->GetDailyWorldRank(), -1);
    EXPECT_EQ(rank()->CurrentTab(), Tab::Daily_World);
    EXPECT_TRUE(rank()->IsLoading()) << "the daily fetch is still running";
    EXPECT_FALSE(rank()->TopRows()[0]->gameObject().activeSelf()) << "no weekly rows on the daily tab";

    board->AnswerFetch(Board(10, 1, 700), Board(1, 3));
    EXPECT_FALSE(rank()->IsLoading());
    EXPECT_EQ(rank()->TopRows()[0]->m_scoreText->text(), "700");
    rank()->OnClick_Weekly();
    EXPECT_EQ(board->asks.size(), 4u) << "the late weekly answer is fresh: shown from the cache";
    EXPECT_EQ(rank()->TopRows()[0]->m_scoreText->text(), "50000");
}

// A failed fetch shows the failure notice, ends the loading and stores no time. The retry button
// then starts a fresh fetch, and the notice goes as soon as that request is out, before its answer
// arrives.
TEST_F(RankFixture, ABoardThatCouldNotBeReachedSaysSoAndTryAgainAsksAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(std::nullopt, std::nullopt);
    EXPECT_TRUE(rank()->IsFailedShown());
    EXPECT_FALSE(rank()->IsLoading());
    EXPECT_FALSE(rank()->RefreshTime(Tab::Weekly_World).has_value());

    Tap(CentreOf(*rank()->m_retryButton));
    ASSERT_EQ(board->asks.size(), 3u);
    EXPECT_FALSE(rank()->IsFailedShown());
    board->AnswerFetch(Board(5), Board(1, 9));
    EXPECT_FALSE(rank()->IsFailedShown());
    // Index 4 is the fifth row, the last one that a board of five entries fills.
    EXPECT_TRUE(rank()->TopRows()[4]->gameObject().activeSelf());
}

// OnEnter works the labels out again from the country code. Codes that name no country are tried
// first, so the starting text is still there to compare with; KR comes last and must change every
// label.
TEST_F(RankFixture, TheNationalLabelsNameThePlayersCountryInTheGamesLanguage) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    const std::string before = rank()->m_nationalTexts[0]->text();
    for (const char* code : {"", "ETC", "zz"}) {
        users()->SetUserCountryCode(std::string(code));
        rank()->OnEnter();
        EXPECT_EQ(rank()->m_nationalTexts[0]->text(), before) << "'" << code << "' names no country";
    }
    users()->SetUserCountryCode(std::string("KR"));
    rank()->OnEnter();
    for (auto& label : rank()->m_nationalTexts) EXPECT_EQ(label->text(), "South Korea");
}

TEST_F(RankFixture, ResetTimesShowOnlyOnTheirOwnBoards) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(Board(1), Board(1, 2));
    rank()->SetWeeklyResetTime("3d 04h");
    // Set after the weekly time on purpose: if the daily setter ignored the current tab, its text
    // would replace the weekly one.
    rank()->SetDailyResetTime("5h 06m");
    EXPECT_EQ(rank()->m_resetTimeText->text(), "3d 04h");
    rank()->OnClick_Daily();
    board->AnswerFetch(Board(1), Board(1, 2));
    rank()->SetWeeklyResetTime("3d 03h");
    // The check is for what must not appear, as the test has not yet fixed what the daily tab
    // shows at this point.
    EXPECT_NE(rank()->m_resetTimeText->text(), "3d 03h");
    rank()->SetDailyResetTime("5h 05m");
    EXPECT_EQ(rank()->m_resetTimeText->text(), "5h 05m");
}

TEST_F(RankFixture, TheListSitsBetweenItsAnchorsAndScrollsByWheelAndDrag) {
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    FocusRank();
    board->AnswerFetch(Board(10), Board(1, 11));
    Frames(2);
    engine::Vector3 list[4], top[4], bottom[4];
    rank()->m_scrollViewRectTransform->GetWorldCorners(list);
    rank()->m_scrollViewTopAnchor->GetWorldCorners(top);
    rank()->m_scrollViewBotAnchor->GetWorldCorners(bottom);
    // Corner 0 is at the bottom and corner 1 at the top, so the list's upper edge must meet the
    // lower edge of the top anchor. The line below compares lower edge with lower edge.
    EXPECT_NEAR(list[1].y, top[0].y, 1.0f);
    EXPECT_NEAR(list[0].y, bottom[0].y, 1.0f);

    auto* scroll = rank()->m_scrollViewRectTransform->gameObject().GetComponent<engine::ui::ScrollRect>();
    auto* content = scroll->content();
    const engine::Vector2 centre = CentreOf(*rank()->m_scrollViewRectTransform);
    // The content's y grows as the list moves on to later rows, so further down means a larger
    // value.
    const float start = content->anchoredPosition().y;
    events()->ProcessScroll(centre, {0, 1});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, start) << "already at the top";
    events()->ProcessScroll(centre, {0, -2});
    EXPECT_GT(content->anchoredPosition().y, start + 100) << "the wheel shows what lies below";
    // More steps than the list needs, to run into its end. The furthest offset is content height
    // minus view height: content of 1000 in a view of 600 stops at 400.
    for (int i = 0; i < 40; ++i) events()->ProcessScroll(centre, {0, -1});
    const float end = content->anchoredPosition().y;
    const float contentHeight = content->rect().height;
    const float viewHeight = rank()->m_scrollViewRectTransform->rect().height;
    EXPECT_NEAR(end, contentHeight - viewHeight, 1.0f) << "never past the last row";

    // A drag downwards pulls the list back towards its top.
    engine::Vector2 at = BeginDrag(centre, 0);
    Move({at.x, at.y - 300});
    Up({at.x, at.y - 300});
    // The pointer moves 300 in screen units while the offset is in canvas units, so the check asks
    // for a clear move back of more than 100 and not for an exact distance.
    EXPECT_LT(content->anchoredPosition().y, end - 100);
}

}  // namespace
}  // namespace ranktest
