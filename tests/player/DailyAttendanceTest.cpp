// The attendance calendar on the fake clock: advancing at local midnight, the claims and their
// alternatives, the one more by advert, and stored calendars out of range.
#include <gtest/gtest.h>

#include "EventsFixture.hpp"
#include "support/LogCapture.hpp"

namespace {

using namespace std::chrono;

using playertest::EventsFixture;
using R = UserDailyAttendanceData::ReceiveType;

// At counts days from the current local midnight, so At(1, 0, 0) lands exactly on the next reset
// and At(0, 23, 59) a minute before it. A reset moves the calendar one day on only if it finds the
// current day claimed.
TEST_F(EventsFixture, TheCalendarMovesOnAtMidnightOnlyAfterAClaim) {
    Start();
    EXPECT_EQ(Day(), 1) << "a new player";
    EXPECT_TRUE(daily->IsReceiveShown());
    At(1, 0, 0);
    EXPECT_EQ(Day(), 1) << "the first reset does not advance an unclaimed day";

    users->SetDailyAttendanceCurrentDay(3);
    At(0, 10);
    const int32_t rotate = users->GetItemCount(ItemType::Rotate);
    ASSERT_TRUE(daily->Receive(nullptr));
    EXPECT_FALSE(daily->Receive(nullptr)) << "claimed once";
    EXPECT_EQ(users->GetItemCount(ItemType::Rotate), rotate + 2);
    EXPECT_EQ(Entry(3), R::Claim);
    At(0, 23, 59);
    EXPECT_EQ(Day(), 3);
    At(1, 0, 0);
    EXPECT_EQ(Day(), 4);
    for (int d = 0; d < 7; ++d) At(1, 0, 1);
    EXPECT_EQ(Day(), 4) << "a week without claims waits at day 4";

    // Closed for a week after a claim: one reset, one day on.
    ASSERT_TRUE(daily->Receive(nullptr));
    // Dropping the runtime leaves only the store, so the claim of day 4 has to be read back from
    // it. Seven midnights pass while nothing runs, yet the day goes from 4 to 5 and not to 11.
    rt.reset();
    services.clock.Advance(hours(24 * 7));
    Start();
    EXPECT_EQ(Day(), 5);
    EXPECT_TRUE(Sent("Daily:3:False"));
    EXPECT_TRUE(Sent("Daily:4:False"));
}

TEST_F(EventsFixture, AfterDayFourteenTheCalendarStartsAgainEmpty) {
    Start();
    struct Case {
        int32_t day, pageStart;
    };
    for (const Case& c : {Case{1, 1}, Case{7, 1}, Case{8, 8}, Case{14, 8}})
        EXPECT_EQ(DailyManager::GetPageStartDay(c.day), c.pageStart) << c.day;

    // Days 8 to 13 get their entries directly, so the emptiness checked below means that a full
    // page was cleared. Day 14 has to be claimed as well, since an unclaimed day would not move on
    // at midnight.
    for (int32_t day = 8; day <= 13; ++day) users->CheckDailyAttendanceReceiveReward(day, R::Claim);
    users->SetDailyAttendanceCurrentDay(14);
    ASSERT_TRUE(daily->Receive(nullptr));
    At(1, 0, 0);
    EXPECT_EQ(Day(), 1);
    EXPECT_TRUE(users->GetUserDailyAttendanceData().ReceiveCheckDictionary.empty());
    EXPECT_EQ(DailyManager::GetPageStartDay(Day()), 1);
    EXPECT_TRUE(daily->IsReceiveShown());
}

// Day 5 offers a skin the player owns, day 6 one the player lacks. The stored entry tells which
// was given: AlterClaim and then AlterOneMore for the gold, plain Claim for the skin.
TEST_F(EventsFixture, SkinDaysGrantTheSkinOrTheAlternative) {
    Start();
    users->AddSkinType(SkinType::Animal);
    const AttendanceRow owned = rows[kOwnedSkinDay];
    const AttendanceRow lacking = rows[kNewSkinDay];

    // Owned: the alternative is shown, granted, and offered once more.
    users->SetDailyAttendanceCurrentDay(kOwnedSkinDay);
    EXPECT_TRUE(DailyManager::GetShownReward(owned).Alternative);
    EXPECT_EQ(DailyManager::GetShownReward(owned).Type, RewardType::Gold_02);
    const int32_t gold = users->GetGold();
    ASSERT_TRUE(daily->Receive(nullptr));
    EXPECT_EQ(Entry(kOwnedSkinDay), R::AlterClaim);
    EXPECT_EQ(users->GetGold(), gold + 250);
    EXPECT_FALSE(daily->IsReceiveShown());
    ASSERT_TRUE(daily->IsOneMoreShown());
    // BeginOneMore answers the day the advert is for, and the caller hands that day back to
    // FinishOneMore. Passing false leaves the offer standing, so a second advert can be started
    // for the same day.
    auto advert = daily->BeginOneMore();
    ASSERT_EQ(advert, kOwnedSkinDay);
    EXPECT_FALSE(daily->FinishOneMore(*advert, false, nullptr)) << "a cancelled advert grants nothing";
    EXPECT_TRUE(daily->IsOneMoreShown());
    advert = daily->BeginOneMore();
    ASSERT_EQ(advert, kOwnedSkinDay);
    EXPECT_TRUE(daily->FinishOneMore(*advert, true, nullptr));
    EXPECT_EQ(Entry(kOwnedSkinDay), R::AlterOneMore);
    EXPECT_EQ(users->GetGold(), gold + 500);
    EXPECT_FALSE(daily->IsOneMoreShown());
    EXPECT_FALSE(daily->FinishOneMore(*advert, true, nullptr)) << "a second advert result grants nothing";
    EXPECT_EQ(users->GetGold(), gold + 500);

    // Lacking: the skin itself, which cannot be doubled.
    At(1, 0, 0);
    ASSERT_EQ(Day(), kNewSkinDay);
    EXPECT_FALSE(DailyManager::GetShownReward(lacking).Alternative);
    ASSERT_TRUE(daily->Receive(nullptr));
    EXPECT_TRUE(users->IsContainsSkin(SkinType::Dessert));
    EXPECT_EQ(Entry(kNewSkinDay), R::Claim);
    EXPECT_FALSE(daily->IsOneMoreShown());
    EXPECT_FALSE(daily->BeginOneMore());
    // The player owns Dessert by now, just as Animal was owned on day 5, so ownership alone cannot
    // decide what is shown: a day claimed as the skin keeps showing the skin.
    EXPECT_FALSE(DailyManager::GetShownReward(lacking).Alternative) << "still shows the skin it granted";
    EXPECT_EQ(users->GetGold(), gold + 500);
    EXPECT_TRUE(Sent("RewardAds:Click:DailyOneMore:5"));
    EXPECT_TRUE(Sent("RewardAds:DailyOneMore:5"));
    EXPECT_TRUE(Sent("Daily:5:True"));
}

// An advert started before midnight and finished after it belongs to the day it was started for.
TEST_F(EventsFixture, AnAdvertAcrossMidnightDoublesTheDayItWasStartedFor) {
    struct Case {
        const char* what;
        int32_t day;
        int32_t dayAfter;
        bool recorded;  // the started-for day shows the one more
    };
    // Day 2 keeps its entry when day 3 comes, so OneMore can be recorded there. Day 14 is followed
    // by an empty calendar, so only the gold is checked.
    for (const Case& c :
         {Case{"day 2 to day 3", 2, 3, true}, Case{"day 14 to a new calendar", 14, 1, false}}) {
        SCOPED_TRACE(c.what);
        services.prefs->DeleteAll();
        Start();
        users->SetDailyAttendanceCurrentDay(c.day);
        At(0, 23, 58);
        ASSERT_TRUE(daily->Receive(nullptr));
        const auto advert = daily->BeginOneMore();
        ASSERT_EQ(advert, c.day);
        // Read after the claim, so that only the advert's grant is measured: 10 times the day,
        // which is 20 gold for day 2 and 140 for day 14.
        const int32_t gold = users->GetGold();
        At(1, 0, 0);  // the advert is still playing
        ASSERT_EQ(Day(), c.dayAfter);
        EXPECT_TRUE(daily->FinishOneMore(*advert, true, nullptr));
        EXPECT_EQ(users->GetGold(), gold + rows[c.day].RewardItemValue) << "the started-for day's reward";
        EXPECT_EQ(Entry(c.dayAfter), R::None) << "the new day keeps its own claim";
        EXPECT_TRUE(daily->IsReceiveShown());
        if (c.recorded) EXPECT_EQ(Entry(c.day), R::OneMore);
        // The repeat must be refused in the day 14 case too, although the calendar that day was
        // claimed in is gone.
        EXPECT_FALSE(daily->FinishOneMore(*advert, true, nullptr)) << "granted once";
        EXPECT_EQ(users->GetGold(), gold + rows[c.day].RewardItemValue);
    }
}

TEST_F(EventsFixture, AStoredCalendarOutOfRangeStartsAgainAndSaysSoOnce) {
    for (int32_t stored : {0, -3, 15, 99}) {
        SCOPED_TRACE(stored);
        services.prefs->DeleteAll();
        Start();
        // Writes a bad day past the setter, with a claim beside it to show that the whole calendar
        // is reset and not just the day number. The warning counted below also proves that the bad
        // day reached the store, since a new player would be at day 1 anyway.
        auto& a = users->EditDailyAttendanceData();
        a.CurrentDay = stored;
        a.ReceiveCheckDictionary[2] = R::Claim;
        rt.reset();
        testbed::LogCapture logs(spdlog::level::warn);
        Start();
        EXPECT_EQ(Day(), 1);
        EXPECT_TRUE(users->GetUserDailyAttendanceData().ReceiveCheckDictionary.empty());
        int said = 0;
        for (const auto& line : logs.Lines())
            said += line.text.find("outside the calendar") != std::string::npos;
        EXPECT_EQ(said, 1);
        rt.reset();
        testbed::LogCapture again(spdlog::level::warn);
        Start();
        EXPECT_FALSE(again.Contains("outside the calendar")) << "mended in the store, not only in memory";
    }
    // A claim stored for a day the calendar does not have is dropped.
    services.prefs->DeleteAll();
    // The current day is in range here, so the entry for day 20 has to be noticed on its own
    // account.
    Start();
    users->EditDailyAttendanceData().ReceiveCheckDictionary[20] = R::OneMore;
    Restart();
    EXPECT_EQ(Entry(20), R::None);
}

}  // namespace
