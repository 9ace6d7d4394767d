// The data operations on scores, ranks, looks, options, the saved stage and the update keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.hpp"

namespace {

using playertest::PlayerFixture;

// The list is kept sorted while scores are inserted, and AddScore returns the zero-based position
// the new score took. An equal score goes in front of the ones already there, so the second 300
// returns 0 and not 1.
TEST_F(PlayerFixture, AddScoreKeepsTheListHighestFirstWithTiesAheadOfEarlierOnes) {
    Launch();
    std::vector<int32_t> positions;
    // The list grows as 100, then 300 100, then 300 200 100, then 300 300 200 100, which gives the
    // positions 0, 0, 1 and 0.
    for (int32_t score : {100, 300, 200, 300}) positions.push_back(users->AddScore(score));
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 0, 1, 0}));
    const auto& u = users->GetUserData();
    EXPECT_EQ(u.ScoreList, (std::vector<int32_t>{300, 300, 200, 100}));
    // DateList runs parallel to ScoreList: the entry at an index is the day on which the score at
    // that index was made, so both must be inserted at the same position.
    EXPECT_EQ(u.DateList, std::vector<int32_t>(4, time->GetCurrentDay()));
    EXPECT_EQ(users->GetCumulativeScore(), 900);
    EXPECT_EQ(users->GetCumulativeGameSet(), 4);

    // The new 300 went ahead of the earlier one: its day is the one at position 0.
    services.clock.Advance(std::chrono::hours(24));
    EXPECT_EQ(users->AddScore(300), 0);
    int32_t score = 0, day = 0;
    // GetScore counts ranks from 1, so rank 1 reads position 0 of the list.
    users->GetScore(1, score, day);
    EXPECT_EQ(score, 300);
    EXPECT_EQ(day, time->GetCurrentDay());
    // Rank 2 is now one of the older 300s, which was pushed down together with its day. If only
    // the scores had moved, it would show today.
    users->GetScore(2, score, day);
    EXPECT_EQ(day, time->GetCurrentDay() - 1);
}

TEST_F(PlayerFixture, GetScoreBeyondTheListGivesMinusOneForBoth) {
    Launch();
    users->AddScore(50);
    users->AddScore(70);
    struct Case {
        int32_t rank, score, day;
    };
    const int32_t today = time->GetCurrentDay();
    // Two scores make ranks 1 and 2 valid. Rank 3 is just past the end, and 0 and -2 lie before
    // the first rank; these three answer -1 for both values.
    for (const Case& c :
         {Case{1, 70, today}, Case{2, 50, today}, Case{3, -1, -1}, Case{0, -1, -1}, Case{-2, -1, -1}}) {
        // Both outputs start at 7, a value no case expects, so a call that left them untouched
        // would fail here.
        int32_t score = 7, day = 7;
        users->GetScore(c.rank, score, day);
        EXPECT_EQ(score, c.score) << c.rank;
        EXPECT_EQ(day, c.day) << c.rank;
    }
}

TEST_F(PlayerFixture, AStoredScoreListLongerThanItsDaysStillAnswersSafely) {
    // Three scores but a single day: the two lists disagree in length, and loading accepts the
    // record as it is.
    Put("UserData", {{"ScoreList", {90, 80, 70}}, {"DateList", {1}}});
    Launch();
    int32_t score = 0, day = 0;
    // Rank 3 has a score but no matching day, so the score is returned and the day alone becomes
    // -1.
    users->GetScore(3, score, day);
    EXPECT_EQ(score, 70);
    EXPECT_EQ(day, -1);
    // 75 fits between 80 and 70, at position 2, although DateList has just one entry. The days
    // must be filled up before that insert, and afterwards both lists hold four entries.
    EXPECT_EQ(users->AddScore(75), 2);
    EXPECT_EQ(users->GetUserData().DateList.size(), 4u);
}

// A national rank is kept when the new one is worse; after a reset any rank is stored.
TEST_F(PlayerFixture, NationalRanksOnlyImproveUntilTheirPeriodIsReset) {
    Launch();
    // Pointers to member functions let the same steps run for the weekly and the daily period, so
    // both must follow identical rules.
    struct Setter {
        const char* what;
        void (UserDataManager::*set)(int32_t);
        int32_t (UserDataManager::*get)() const;
        void (UserDataManager::*reset)(int32_t);
    };
    const Setter setters[] = {
        {"weekly", &UserDataManager::SetWeeklyNationalRank, &UserDataManager::GetWeeklyNationalRank,
         &UserDataManager::SetWeeklyRankResetTime},
        {"daily", &UserDataManager::SetDailyNationalRank, &UserDataManager::GetDailyNationalRank,
         &UserDataManager::SetDailyRankResetTime},
    };
    UserDataManager* u = users;
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.what);
        Tick(0.2);
        (u->*s.set)(5);
        EXPECT_EQ((u->*s.get)(), 5);
        // This lets the pending write of rank 5 happen and clears the Save mark. Without it the
        // check after the worse rank would still see the mark left by the 5.
        Tick(0.2);
        (u->*s.set)(7);
        EXPECT_EQ((u->*s.get)(), 5);
        EXPECT_FALSE(u->GetSaveInfo("UserData")->Save) << "a worse rank marks nothing";
        (u->*s.set)(3);
        EXPECT_EQ((u->*s.get)(), 3);
        (u->*s.reset)(Now() + 100);
        // The reset stores -1, which stands for no rank. It has to be treated as replaceable by
        // any rank, since as a plain number it is lower than 40 and would otherwise block it.
        EXPECT_EQ((u->*s.get)(), -1);
        (u->*s.set)(40);
        EXPECT_EQ((u->*s.get)(), 40);
    }
}

TEST_F(PlayerFixture, ARankResetClearsThePeriodAndTellsTheLeaderboardAndTheRankPage) {
    Launch();
    std::vector<int32_t> forgotten;
    int refreshed = 0;
    // The hooks are installed before the ranks are set, so the expected totals at the end also
    // show that the plain setters do not call them.
    PlayerLinks::Get().ResetRankInfo = [&](int32_t period) { forgotten.push_back(period); };
    PlayerLinks::Get().RankSetContent = [&] { ++refreshed; };
    users->SetWeeklyWorldRank(3);
    users->SetWeeklyNationalRank(2);
    users->SetWeeklyMyBestScore(900);
    users->SetDailyWorldRank(8);
    users->SetDailyMyBestScore(400);

    users->SetWeeklyRankResetTime(12345);
    EXPECT_EQ(users->GetWeeklyRankResetTime(), 12345);
    EXPECT_EQ(users->GetWeeklyWorldRank(), -1);
    EXPECT_EQ(users->GetWeeklyNationalRank(), -1);
    EXPECT_EQ(users->GetWeeklyMyBestScore(), -1);
    EXPECT_EQ(users->GetDailyWorldRank(), 8) << "the other period is untouched";

    users->SetDailyRankResetTime(999);
    EXPECT_EQ(users->GetDailyWorldRank(), -1);
    EXPECT_EQ(users->GetDailyMyBestScore(), -1);
    EXPECT_EQ(forgotten, (std::vector<int32_t>{0, 1}));  // Monthly carries weekly, Weekly carries daily
    EXPECT_EQ(refreshed, 2);
}

TEST_F(PlayerFixture, TheFreeSkinAndBackgroundAreAddedBackAndSelectedAtLoad) {
    // The stored selections 2 and 4 are owned, but the free entries with the value 0 are absent
    // from both lists. In that case loading appends the free entry at the end and selects it,
    // replacing the stored selection.
    Put("UserShopData",
        {{"SkinType", 2}, {"BGType", 4}, {"FreeEditName", false}, {"SkinList", {2}}, {"BGList", {4, 1}}});
    Launch();
    const auto& shop = users->GetUserShopData();
    EXPECT_EQ(shop.SkinList, (std::vector<SkinType>{SkinType::Dessert, SkinType::Fruit}));
    EXPECT_EQ(shop.SkinType, SkinType::Fruit);
    EXPECT_EQ(shop.BGList, (std::vector<BGType>{BGType::Space, BGType::Mountain, BGType::Kitchen}));
    EXPECT_EQ(shop.BGType, BGType::Kitchen);
    EXPECT_FALSE(shop.FreeEditName);
    // The repaired lists count as a change of the record, so they are saved without any action by
    // the player: 2 becomes 2, 0.
    Tick(0.2);
    EXPECT_EQ((*Stored("UserShopData"))["SkinList"], nlohmann::json({2, 0}));

    // A record that has them keeps its selection.
    rt.reset();
    // Here 0 is present in both lists, so no repair is needed and the stored selections 2 and 4
    // stay.
    Put("UserShopData", {{"SkinType", 2}, {"BGType", 4}, {"SkinList", {0, 2}}, {"BGList", {0, 4}}});
    Launch();
    EXPECT_EQ(users->GetSkinType(), SkinType::Dessert);
    EXPECT_EQ(users->GetBGType(), BGType::Space);
}

TEST_F(PlayerFixture, LooksAreOwnedOnceAndSelectingThemTellsTheirScreens) {
    Launch();
    Tick(0.2);
    std::vector<SkinType> loaded;
    int skinPage = 0, lobby = 0;
    PlayerLinks::Get().OnLoadSpriteAndTemplate = [&](SkinType s) { loaded.push_back(s); };
    PlayerLinks::Get().SkinSetSkin = [&] { ++skinPage; };
    PlayerLinks::Get().LobbySetUIColor = [&] { ++lobby; };

    users->AddSkinType(SkinType::Planet);
    users->AddBGType(BGType::Winter);
    // The first additions are written here and their mark is cleared, so a mark found later could
    // come from the repeated additions alone.
    Tick(0.2);
    users->AddSkinType(SkinType::Planet);
    users->AddBGType(BGType::Winter);
    EXPECT_FALSE(users->GetSaveInfo("UserShopData")->Save) << "already owned: not even a mark";
    EXPECT_EQ(users->GetSkinTypeList(), (std::vector<SkinType>{SkinType::Fruit, SkinType::Planet}));
    EXPECT_TRUE(users->IsContainsBG(BGType::Winter));
    EXPECT_FALSE(users->IsContainsSkin(SkinType::Slime));

    users->SetSkinType(SkinType::Planet);
    users->SetBGType(BGType::Winter);
    // The hooks count from before the additions, so these totals cover the adds and the selections
    // together: one sprite load, one skin page update and one lobby update.
    EXPECT_EQ(loaded, std::vector<SkinType>{SkinType::Planet});
    EXPECT_EQ(skinPage, 1);
    EXPECT_EQ(lobby, 1);
}

TEST_F(PlayerFixture, SwitchingNotificationsOffCancelsTheScheduledOnes) {
    Launch();
    int cancelled = 0;
    PlayerLinks::Get().CancelAllNotification = [&] { ++cancelled; };
    // Switching on must not cancel anything; the hook runs on the change to off.
    users->SetNoti(true);
    EXPECT_EQ(cancelled, 0);
    users->SetNoti(false);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(users->GetNoti());
    // Absent hooks are simply skipped.
    PlayerLinks::Get() = PlayerLinks{};
    // The hook table has just been replaced by an empty one. Calling an empty std::function
    // throws, so each of these setters has to test its hook first.
    users->SetNoti(false);
    users->SetSkinType(SkinType::Fruit);
    users->SetWeeklyRankResetTime(1);
}

TEST_F(PlayerFixture, TheSavedStageIsReplacedReadAndClearedKeepingTheScore) {
    Launch();
    EXPECT_FALSE(users->IsStageSaveData());
    // The second fruit keeps its default values, so the comparison below covers a filled and an
    // untouched entry.
    std::vector<ObjectSaveData> fruits(2);
    fruits[0] = {StepType::Step_0128, 1.5f, -2.0f, 270.0f, 0.25f, -3.0f};
    users->SaveStageData(150, 1, true, fruits, StepType::Step_0008, StepType::Step_0002, false);
    EXPECT_TRUE(users->IsStageSaveData());

    int32_t score = 0, melons = 0;
    bool revive = false;
    StepType first{}, second{};
    // The fruits are the return value, while score, melons, the revive flag and the two step types
    // come back through the reference arguments.
    const auto& list = users->GetStageData(score, melons, revive, first, second);
    EXPECT_EQ(list, fruits);
    EXPECT_EQ(score, 150);
    EXPECT_EQ(melons, 1);
    EXPECT_TRUE(revive);
    EXPECT_EQ(first, StepType::Step_0008);
    EXPECT_EQ(second, StepType::Step_0002);

    // Clearing removes the saved stage and puts both step types back to Step_0001, but score and
    // the revive flag keep their values, so a caller must ask IsStageSaveData rather than test the
    // score.
    users->ClearStageData();
    EXPECT_FALSE(users->IsStageSaveData());
    users->GetStageData(score, melons, revive, first, second);
    EXPECT_EQ(score, 150);
    EXPECT_TRUE(revive);
    EXPECT_EQ(first, StepType::Step_0001);
    EXPECT_EQ(second, StepType::Step_0001);

    // And it survives a restart exactly.
    users->SaveStageData(151, 0, false, fruits, StepType::Step_0004, StepType::Step_0001, false);
    // The last argument of SaveStageData was false, so the call itself did not write. Ending the
    // runtime writes the marked record before the next Launch reads it.
    rt.reset();
    Launch();
    EXPECT_EQ(users->GetStageData(score, melons, revive, first, second), fruits);
    EXPECT_EQ(score, 151);
}

TEST_F(PlayerFixture, TheUpdateKeysArePlainValues) {
    Launch();
    services.appInfo.version = "1.4.2";
    EXPECT_FALSE(services.prefs->HasKey("Version"));
    // With no stored key, the first read returns the running version and stores it as well.
    EXPECT_EQ(users->GetUpdateVersion(), "1.4.2");
    EXPECT_EQ(services.prefs->GetString("Version", ""), "1.4.2") << "stored on first read";
    services.appInfo.version = "1.5.0";
    // The stored value wins over the running one from then on, so after an update the two differ
    // until SetUpdateVersion is called.
    EXPECT_EQ(users->GetUpdateVersion(), "1.4.2");
    users->SetUpdateVersion("1.5.0");
    EXPECT_EQ(services.prefs->GetString("Version", ""), "1.5.0");

    struct Case {
        std::optional<int32_t> stored;
        bool expected;
    };
    // Exactly 1 reads as true. An absent key, 0 and also 2 read as false, so this is not a test
    // for nonzero.
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        // The key is removed first so that the case without a stored value does not see the number
        // from the case before.
        services.prefs->DeleteKey("UpdateReward");
        if (c.stored) services.prefs->SetInt("UpdateReward", *c.stored);
        EXPECT_EQ(users->GetUpdateReward(), c.expected);
    }
    users->SetUpdateReward(true);
    // The default of -1 separates a missing key from a stored 0.
    EXPECT_EQ(services.prefs->GetInt("UpdateReward", -1), 1);
    users->SetUpdateReward(false);
    EXPECT_EQ(services.prefs->GetInt("UpdateReward", -1), 0);
}

TEST_F(PlayerFixture, TheRemoteConfigurationSettersMarkTheProfile) {
    Launch();
    Tick(0.2);
    users->SetMode(Mode::D);
    users->SetFruitRefillCount(44);
    Tick(0.2);
    const auto stored = Stored("UserData");
    // The mode is stored as its number, not its name, so reordering the enumerators would change
    // the meaning of existing records.
    EXPECT_EQ((*stored)["Mode"], 3);
    EXPECT_EQ((*stored)["FruitRefillCount"], 44);
    // The tuned values start again from the scene on every load; the group stays.
    rt.reset();
    Launch();
    EXPECT_EQ(users->GetMode(), Mode::D);
    // 44 was stored, yet the load replaces it with the scene's 30, while the mode keeps its stored
    // value.
    EXPECT_EQ(users->GetFruitRefillCount(), 30);
}

}  // namespace
