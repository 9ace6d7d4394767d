// The records' persistence: first start, fall-back from damaged copies, the three write cadences,
// writes at pause and quit, and failed writes that must not clear a record's changed flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.hpp"

namespace {

using playertest::PlayerFixture;

// Each name is both the store key of a record and the key for GetSaveInfo. The backup copy lives
// under the same name with .bac appended. A new record has to be added here to be covered by the
// loops below.
const std::vector<std::string> kRecords = {"UserOptionData",   "UserData",          "UserShopData",
                                           "UserResourceData", "UserEventRaceData", "UserDailyAttendanceData",
                                           "UserStageData"};

TEST_F(PlayerFixture, AFirstStartGivesTheNewPlayerValuesAndWritesNothingBeforeLoadComplete) {
    // With false, the load is left incomplete and saving stays off until Complete is called.
    Launch(false);
    const auto& u = users->GetUserData();
    EXPECT_EQ(u.Mode, Mode::A);
    EXPECT_EQ(u.FruitRefillCount, 30);  // AfterLoad: the scene's values
    EXPECT_TRUE(u.InAppReview);
    EXPECT_TRUE(u.GameEndReview);
    // The name is optional: no value means none was set, which is different from an empty name.
    EXPECT_FALSE(u.UserName.has_value());
    // -1 stands for no rank, whereas the best score of a new player starts at 0.
    EXPECT_EQ(u.WeeklyWorldRank, -1);
    EXPECT_EQ(u.WeeklyNationalRank, -1);
    EXPECT_EQ(u.DailyWorldRank, -1);
    EXPECT_EQ(u.DailyNationalRank, -1);
    EXPECT_EQ(u.WeeklyMyBestScore, 0);
    EXPECT_TRUE(u.ScoreList.empty());

    const auto& r = users->GetUserResourceData();
    EXPECT_EQ(r.Gold, 0);
    EXPECT_EQ(r.Heart, 5);
    EXPECT_EQ(r.GoldRefillCount, 3);
    EXPECT_EQ(r.DailyResetTime, 0);
    EXPECT_EQ(r.ItemCountDictionary, (std::map<ItemType, int32_t>{{ItemType::NicknameChange, 1},
                                                                  {ItemType::Rotate, 2},
                                                                  {ItemType::Burst, 3},
                                                                  {ItemType::Change, 4}}));
    const auto& shop = users->GetUserShopData();
    EXPECT_EQ(shop.SkinType, SkinType::Fruit);
    EXPECT_EQ(shop.BGType, BGType::Kitchen);
    EXPECT_TRUE(shop.FreeEditName);
    EXPECT_EQ(shop.SkinList, std::vector<SkinType>{SkinType::Fruit});
    EXPECT_EQ(shop.BGList, std::vector<BGType>{BGType::Kitchen});
    const auto& o = users->GetUserOptionData();
    EXPECT_TRUE(o.Noti && o.Haptic && o.SFX && o.BGM && o.SendLog && o.NotiPermission);
    EXPECT_EQ(users->GetUserEventRaceData().EventRaceState, EventRaceState::None);
    EXPECT_EQ(users->GetUserDailyAttendanceData().CurrentDay, 1);
    EXPECT_FALSE(users->IsStageSaveData());

    // One second covers several rounds of the fast cadence, so an early write would have shown up
    // here.
    Tick(1.0);
    for (const auto& key : kRecords) EXPECT_FALSE(services.prefs->HasKey(key)) << key;

    // Once saving is enabled the new records are written, so the next start is not a first run.
    Complete();
    // A single frame is enough for the six important records. The options are on the slower
    // cadence and are still missing after it.
    Tick(kFrame);
    for (const auto& key : kRecords)
        EXPECT_EQ(services.prefs->HasKey(key), key != "UserOptionData") << key << " (important: first frame)";
    // Ten seconds let the option record become due as well.
    Tick(10.0);
    for (const auto& key : kRecords) EXPECT_TRUE(services.prefs->HasKey(key)) << key;
    // Just over fifteen seconds after Complete, a backup of each record exists.
    Tick(5.0);
    for (const auto& key : kRecords) EXPECT_TRUE(services.prefs->HasKey(key + ".bac")) << key;
}

// A damaged primary copy falls back to the backup, is deleted, and comes back with the next write.
TEST_F(PlayerFixture, ADamagedPrimaryCopyFallsBackToTheBackupAndIsRewritten) {
    struct Case {
        const char* what;
        std::string primary;  // stored as is
    };
    const std::string password = Password();
    // Each primary copy breaks at a different step: decoding, decryption, parsing, the type of a
    // member, its range, or the outer shape. The damaged values differ from the backup's 77, so a
    // partly applied primary copy would be noticed.
    const std::vector<Case> cases = {
        {"not Base64", "%%% garbage %%%"},
        {"not a cipher text of this key", AESCipher::AES256_encrypt(R"({"Gold":1})", std::string(32, 'x'))},
        {"not JSON", AESCipher::AES256_encrypt("{\"Gold\":", password)},
        {"a member of the wrong kind", AESCipher::AES256_encrypt(R"({"Gold":"lots"})", password)},
        {"a fraction for an integer", AESCipher::AES256_encrypt(R"({"Gold":1.5})", password)},
        {"an integer beyond 32 bits", AESCipher::AES256_encrypt(R"({"Gold":4294967296})", password)},
        {"a JSON array", AESCipher::AES256_encrypt("[1,2]", password)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is emptied so that nothing written in the previous case can help this one.
        services.prefs->DeleteAll();
        services.prefs->SetString("UserResourceData", c.primary);
        Put("UserResourceData.bac", {{"Gold", 77}, {"Heart", 2}, {"DelayedAddGoldDictionary", {{"12", 5}}}});
        // Saving stays off for now, which makes the deletion of the damaged key visible before a
        // write brings the key back.
        Launch(false);
        EXPECT_EQ(users->GetGold(), 77);
        EXPECT_EQ(users->GetHeart(), 2);
        // Delayed gold is the sum over its dictionary, here the single entry of 5.
        EXPECT_EQ(users->GetDelayedGold(), 5);
        EXPECT_FALSE(services.prefs->HasKey("UserResourceData")) << "the damaged copy is deleted";

        Complete();
        // No value is changed after the load, so the fall-back itself has to mark the record for
        // writing. Otherwise the primary copy would stay missing until the next change.
        Tick(0.2);
        auto rewritten = Stored("UserResourceData");
        ASSERT_TRUE(rewritten);
        EXPECT_EQ((*rewritten)["Gold"], 77);
        EXPECT_EQ((*rewritten)["DelayedAddGoldDictionary"]["12"], 5);
    }
}

TEST_F(PlayerFixture, BothCopiesDamagedGiveANewRecordAndLeaveTheOthersAlone) {
    services.prefs->SetString("UserResourceData", "garbage");
    services.prefs->SetString("UserResourceData.bac", "garbage too");
    // This record is intact and must load normally, because each record is read and repaired on
    // its own.
    Put("UserData", {{"CumulativeScore", 1234}, {"ScoreList", {1234}}, {"DateList", {1900}}});
    Launch();
    EXPECT_FALSE(services.prefs->HasKey("UserResourceData.bac"));
    // 5 hearts and 3 Burst items are the values of a new player, so the record was built afresh.
    EXPECT_EQ(users->GetHeart(), 5);
    EXPECT_EQ(users->GetItemCount(ItemType::Burst), 3);
    EXPECT_EQ(users->GetCumulativeScore(), 1234);
}

TEST_F(PlayerFixture, ChangesMadeBeforeLoadCompleteAreWrittenOnTheFirstFrameAfterIt) {
    Launch(false);
    users->SetSFX(false);
    users->AddGold(40);
    Tick(12.0);  // start-up takes a while; nothing may be written meanwhile
    EXPECT_FALSE(services.prefs->HasKey("UserOptionData"));
    EXPECT_FALSE(services.prefs->HasKey("UserResourceData"));

    Complete();
    // The 12 seconds of start-up exceed the ten-second option interval, so the option write is
    // already due on this frame. After a start-up of one second, as in the first-start test, the
    // options would still be waiting.
    Tick(kFrame);
    ASSERT_TRUE(Stored("UserOptionData"));
    EXPECT_EQ((*Stored("UserOptionData"))["SFX"], false);
    EXPECT_EQ((*Stored("UserResourceData"))["Gold"], 40);
}

// How long after a change its record reaches the store, in game time.
TEST_F(PlayerFixture, AnImportantChangeIsWrittenWithinATenthOfASecondAndAnOptionWithinTenSeconds) {
    Launch();
    Tick(20.0);  // the first writes are done and the cadences are in their steady rhythm
    // The change callback makes the change and the stored callback looks for it in the store. The
    // limits are in seconds of game time.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> stored;
        double atLeast, atMost;
    };
    // The upper limits are the interval plus room for one frame of about 0.017 seconds: 0.1 gives
    // 0.12 and 10 gives 10.02. The lower limit of 0.5 for the option shows that it does not ride
    // along with the fast writes.
    const std::vector<Case> cases = {
        {"gold", [&] { users->AddGold(5); }, [&] { return (*Stored("UserResourceData"))["Gold"] == 5; }, 0.0,
         0.12},
        {"saved stage", [&] { users->SaveStageData(9, 0, true, {ObjectSaveData{}}, {}, {}, false); },
         [&] { return (*Stored("UserStageData"))["Score"] == 9; }, 0.0, 0.12},
        {"an option", [&] { users->SetBGM(false); },
         [&] { return (*Stored("UserOptionData"))["BGM"] == false; }, 0.5, 10.02},
    };
    const double frame = 1.0 / 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        double waited = 0;
        // The cap of 30 seconds ends the loop when a write never comes, so the test fails instead
        // of hanging. The callbacks read the stored record directly, which needs the first writes
        // to be done already.
        while (!c.stored() && waited < 30) {
            rt->Tick(frame);
            waited += frame;
        }
        EXPECT_TRUE(c.stored());
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LE(waited, c.atMost);
    }
}

TEST_F(PlayerFixture, PauseAndQuitWriteEveryChangedRecordAtOnce) {
    Launch();
    Tick(1.0);
    users->SetHaptic(false);
    // An option could wait up to ten seconds for its turn, too long for an application that may be
    // stopped while paused, so the pause writes it at once.
    rt->SetApplicationPaused(true);
    EXPECT_EQ((*Stored("UserOptionData"))["Haptic"], false) << "pause";
    rt->SetApplicationPaused(false);

    users->SetSendLog(false);
    // Destroying the runtime takes the quit path, which also has to write while the records still
    // exist.
    rt.reset();  // the application quits
    EXPECT_EQ((*Stored("UserOptionData"))["SendLog"], false) << "quit";
}

TEST_F(PlayerFixture, ADirectSaveWritesThePrimaryCopyWithoutWaitingForAFrame) {
    Launch();
    Tick(1.0);
    std::vector<ObjectSaveData> fruits(3);
    fruits[1].StepType = StepType::Step_0064;
    fruits[1].PositionX = -1.25f;
    // The last argument is true, so the write happens inside the call. No Tick follows before the
    // store is read.
    users->SaveStageData(321, 2, true, fruits, StepType::Step_0004, StepType::Step_0002, true);
    const auto stored = Stored("UserStageData");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["Score"], 321);
    EXPECT_EQ((*stored)["SaveData"].size(), 3u);
    // The step type is stored as the enumerator's number, so Step_0064 appears as 6 and not as 64.
    EXPECT_EQ((*stored)["SaveData"][1]["StepType"], 6);
    EXPECT_FLOAT_EQ((*stored)["SaveData"][1]["PositionX"].get<float>(), -1.25f);
    // Save and BackUp are separate flags: writing the primary copy clears the first and leaves the
    // second set.
    EXPECT_FALSE(users->GetSaveInfo("UserStageData")->Save);
    EXPECT_TRUE(users->GetSaveInfo("UserStageData")->BackUp) << "the backup still follows on its cadence";
}

TEST_F(PlayerFixture, TheBackupCopyLagsOnItsOwnCadence) {
    Launch();
    // The first backup, with a gold of 0, is written about 15 seconds in. Starting just after it
    // leaves nearly a full interval before the next one.
    Tick(16.0);
    users->AddGold(3);
    Tick(1.0);
    // At 17 seconds the fast cadence has stored the 3 in the primary copy, while the backup still
    // holds the older 0.
    EXPECT_EQ((*Stored("UserResourceData"))["Gold"], 3);
    EXPECT_EQ((*Stored("UserResourceData.bac"))["Gold"], 0);
    // This brings the total to 32 seconds, past the second backup at about 30.
    Tick(15.0);
    EXPECT_EQ((*Stored("UserResourceData.bac"))["Gold"], 3);
}

// A store whose writes or commits can be made to fail, in front of the memory store.
struct FailingStore final : platform::IPreferenceStore {
    std::unique_ptr<platform::IPreferenceStore> inner = platform::MakeMemoryPreferenceStore();
    bool failWrites = false;
    bool failCommit = false;
    // What a failed batch did not make durable: keys written since BeginBatch, restored on failure.
    std::map<std::string, std::optional<std::string>> undo;
    int depth = 0;

    std::optional<std::string> GetString(std::string_view k) override { return inner->GetString(k); }
    std::optional<int32_t> GetInt(std::string_view k) override { return inner->GetInt(k); }
    bool SetString(std::string_view k, std::string_view v) override {
        // A refused write returns before the inner store is touched, so the old value stays
        // readable.
        if (failWrites) return false;
        // The value from before the batch is remembered, or no value if the key was absent.
        // try_emplace keeps the first entry, so a key written twice still goes back to its state
        // before the batch.
        if (depth > 0) undo.try_emplace(std::string(k), inner->GetString(k));
        return inner->SetString(k, v);
    }
    bool SetInt(std::string_view k, int32_t v) override { return !failWrites && inner->SetInt(k, v); }
    bool HasKey(std::string_view k) override { return inner->HasKey(k); }
    bool DeleteKey(std::string_view k) override { return inner->DeleteKey(k); }
    bool DeleteAll() override { return inner->DeleteAll(); }
    // A flush inside an open batch reports failure, because nothing is final until the batch is
    // committed.
    bool Flush() override { return depth == 0; }
    void BeginBatch() override {
        // Batches can nest; the outermost one alone starts a new undo list.
        if (depth++ == 0) undo.clear();
    }
    bool CommitBatch() override {
        // An inner commit just lowers the depth. The outcome is decided when the count returns to
        // 0.
        if (--depth > 0) return true;
        if (!failCommit) return true;
        // Keys that had a value get it back and keys that were new are deleted, so readers see the
        // store as it was before the batch.
        for (auto& [k, v] : undo)  // rolled back
            if (v)
                inner->SetString(k, *v);
            else
                inner->DeleteKey(k);
        return false;
    }
    bool IsPersistent() const override { return true; }
};

TEST_F(PlayerFixture, AFailedWriteOrCommitKeepsTheRecordMarkedAndRetriesASecondLater) {
    auto failing = std::make_unique<FailingStore>();
    // Ownership moves to the services on the next line; this plain pointer stays valid for as long
    // as they hold the store.
    FailingStore* flaky = failing.get();
    services.prefs = std::move(failing);
    services.Install();
    Launch();
    // The first writes succeed in this time, so a stored record exists to compare with once
    // failures begin.
    Tick(12.0);

    for (bool commitFails : {false, true}) {
        SCOPED_TRACE(commitFails ? "commit fails" : "write fails");
        // The balance carries over between the rounds: 0 before the first and 10 before the
        // second.
        const int32_t before = users->GetGold();
        (commitFails ? flaky->failCommit : flaky->failWrites) = true;
        users->AddGold(10);
        Tick(0.2);
        // For a failed write the store was not touched; for a failed commit it was changed and
        // rolled back. Both must look the same to the game, which keeps the mark in either case.
        EXPECT_EQ((*Stored("UserResourceData"))["Gold"], before);
        EXPECT_TRUE(users->GetSaveInfo("UserResourceData")->Save) << "still marked";
        EXPECT_LT(users->ImportantSaveTime(), 0.2f);

        flaky->failWrites = flaky->failCommit = false;
        double waited = 0;
        while ((*Stored("UserResourceData"))["Gold"] != before + 10 && waited < 5) {
            rt->Tick(kFrame);
            waited += kFrame;
        }
        EXPECT_EQ((*Stored("UserResourceData"))["Gold"], before + 10);
        // Up to 0.2 seconds of the one-second delay passed in the Tick above, so the remaining
        // wait can be as short as about 0.8.
        EXPECT_GT(waited, 0.8) << "the next important write comes about a second later";
        EXPECT_LT(waited, 1.3);
        EXPECT_FALSE(users->GetSaveInfo("UserResourceData")->Save);
    }
}

TEST_F(PlayerFixture, TheStoredFormUsesMemberNamesAndNamedMapKeys) {
    Launch();
    // A new player has 2 of Rotate, so adding 5 gives the 7 expected below.
    users->AddItemCount(ItemType::Rotate, 5);
    users->AddDelayedGold(42, 7);
    users->SetNoti(false);
    users->SaveDirect();
    // Comparing the whole decrypted text also fixes the order of the members and the absence of
    // spaces, which a comparison of parsed values would miss.
    EXPECT_EQ(AESCipher::AES256_decrypt(*services.prefs->GetString("UserOptionData"), Password()),
              R"({"Noti":false,"Haptic":true,"SFX":true,"BGM":true,"SendLog":true,"NotiPermission":true})");
    const auto r = *Stored("UserResourceData");
    EXPECT_EQ(r["ItemCountDictionary"]["Rotate"], 7);
    EXPECT_EQ(r["ItemCountDictionary"]["NicknameChange"], 1);
    // JSON object keys are strings, so the number 42 is written as text and has to be turned back
    // into a number on load.
    EXPECT_EQ(r["DelayedAddGoldDictionary"]["42"], 7);
    // Members that are zero are still written out.
    EXPECT_EQ(r["GoldRefillNextTime"], 0);
    EXPECT_EQ(r["DelayedAddGold"], 0);
}

TEST_F(PlayerFixture, AnUnknownMapKeyIsSkippedAndTheRestOfTheRecordKept) {
    // Teleport names no item and x is not a number. Each bad key costs its own entry, not the
    // whole record, unlike a member of the wrong kind, which makes the copy count as damaged.
    Put("UserResourceData", {{"Gold", 500},
                             {"ItemCountDictionary", {{"Rotate", 2}, {"Teleport", 9}}},
                             {"DelayedAddGoldDictionary", {{"x", 1}, {"3", 4}}}});
    Launch();
    EXPECT_EQ(users->GetGold(), 500);
    EXPECT_EQ(users->GetItemCount(ItemType::Rotate), 2);
    EXPECT_EQ(users->GetItemCount(ItemType::Burst), 0);  // missing entries are not re-created
    // The entry under 3 is what remains, so the sum is 4 and not 5.
    EXPECT_EQ(users->GetDelayedGold(), 4);
}

TEST_F(PlayerFixture, AMemberMissingFromAStoredRecordKeepsTheConstructedValue) {
    // Loading fills in the members it finds over a newly constructed record, so a member added in
    // a later version starts with its default for existing players.
    Put("UserOptionData", {{"SFX", false}});
    Put("UserEventRaceData", {{"MyScore", 12}});
    Launch();
    EXPECT_FALSE(users->GetSFX());
    EXPECT_TRUE(users->GetBGM());
    EXPECT_EQ(users->GetEventRaceState(), EventRaceState::None);
    EXPECT_EQ(users->GetUserEventRaceData().MyScore, 12);
}

TEST_F(PlayerFixture, ANameThatIsNotValidUtf8IsStillWritten) {
    Launch();
    Tick(1.0);
    users->SetUserName(std::string("Ann\xC3"));  // cut in the middle of a character
    Tick(0.2);
    const auto stored = Stored("UserData");
    ASSERT_TRUE(stored);
    // The incomplete byte is replaced by the Unicode replacement character, whose UTF-8 form is
    // these three bytes. By default the JSON library throws on invalid UTF-8 when writing text,
    // which would keep the profile from being saved.
    EXPECT_EQ((*stored)["UserName"], "Ann\xEF\xBF\xBD");
    EXPECT_FALSE(users->GetSaveInfo("UserData")->Save);
}

}  // namespace
