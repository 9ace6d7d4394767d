// The player's progress through the faults a desktop meets: another save key, a damaged store file,
// a disk that fills up mid-session and frees again. Each runs the player-data managers on the real
// store in a scratch folder; nothing saved before the fault may be lost, and the player is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/TestSupport.hpp"
#include "player/PlayerFixture.hpp"
#include "support/FaultVfs.hpp"

namespace playertest {
namespace {

namespace fs = std::filesystem;

// Puts the save system through a wrong key, damaged files and a full disk, using a store kept in
// files in a temporary folder. A typical test launches the game, earns gold and score, ticks until
// they are written, brings on the fault and launches again on the same files. Restart ties this
// together: it quits the running game, reopens the store, sets the key and loads the records. The
// checks compare what the managers report, the raw stored text and the notices waiting for the
// player.
const char* const kRecords[] = {"UserOptionData",   "UserData",          "UserShopData",
                                "UserResourceData", "UserEventRaceData", "UserDailyAttendanceData",
                                "UserStageData",    "UserSettingsData"};
// 32 characters, the size of an AES-256 key, so it differs from the right key in content and not
// by being malformed.
const std::string kOtherKey = "AnotherKeyOf32CharactersExactly!";

struct SaveFaults : PlayerFixture {
    platform::testing::TempDir dir;
    // Built from `dir`, so it has to be declared after it.
    std::string path = dir / "prefs.sqlite3";

    // Replaces the store of the base fixture before a test body runs, so even records put there
    // ahead of the first launch land in the file.
    SaveFaults() { Reopen(); }

    // Quits the game (its last writes and flush) and opens the store from the files afresh.
    void Reopen() {
        // Quitting comes before the store is replaced, so the last writes go to the store the
        // session was using. If the file cannot be opened, a store in memory takes its place and
        // the game can still launch; the checks on saved values then fail instead of the test
        // crashing.
        rt.reset();
        services.prefs = platform::OpenPlayerPreferenceStore(path);
        if (!services.prefs) services.prefs = platform::MakeMemoryPreferenceStore();
        services.Install();
    }
    // The key changes between quitting and launching: the old session still writes its last
    // records with the old key, and the new one reads with `key`.
    void Restart(const std::string& key) {
        Reopen();
        services.deployment.Set("SaveDataPassword", key);
        Launch();
    }
    // Plays a little and waits until both copies of every changed record are written.
    void EarnAndSave(int32_t gold, int32_t score) {
        // 16 seconds of game time are 320 frames of 0.05 s; the device clock does not move.
        users->AddGold(gold);
        users->AddScore(score);
        Tick(16.0);
    }
    // Collects the stored text without decrypting it, so two equal results mean that no copy was
    // rewritten, added or removed. Absent copies are left out; with all eight records saved there
    // are 16 entries.
    std::map<std::string, std::string> Copies() {
        std::map<std::string, std::string> copies;
        for (const std::string key : kRecords)
            for (const std::string copy : {key, key + ".bac"})
                if (auto text = services.prefs->GetString(copy)) copies[copy] = *text;
        return copies;
    }
    // Looks for a part of the text, so a notice can be reworded around the words that matter.
    bool Told(const std::string& words) {
        for (const auto& notice : users->PendingNotices())
            if (notice.find(words) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SaveFaults, AnotherKeyKeepsEveryCopyUntouchedSaysSoAndTheRightKeyBringsThemBack) {
    const std::string key = Password();
    Restart(key);
    EarnAndSave(123, 4567);
    const int32_t gold = users->GetGold();
    const auto before = Copies();
    // Makes sure that there is something to protect; with an empty store the later comparison
    // would prove little.
    ASSERT_EQ(before.size(), 2 * std::size(kRecords));

    Restart(kOtherKey);
    EXPECT_TRUE(store->RefusesRecords());
    EXPECT_TRUE(Told("different save key"));
    EXPECT_EQ(users->GetCumulativeScore(), 0) << "another key's records are not read";
    users->AddGold(5);
    // Nearly twice the time EarnAndSave allows for saving, so a write of the five gold would have
    // shown up by now.
    Tick(30.0);
    EXPECT_EQ(Copies(), before) << "nothing is deleted or written over";

    Restart(key);
    EXPECT_FALSE(store->RefusesRecords());
    EXPECT_TRUE(users->PendingNotices().empty());
    EXPECT_EQ(users->GetCumulativeScore(), 4567);
    EXPECT_EQ(users->GetGold(), gold);
}

// Stores written before the check value existed: the right key adopts them, another refuses them.
TEST_F(SaveFaults, AStoreWithoutACheckValueIsAdoptedByTheKeyThatReadsIt) {
    const std::string key = Password();
    // Put encrypts with the key set at this moment, so these records belong to the right key. The
    // gold record gets no backup copy, so it has to be read from its primary.
    Put("UserData", {{"CumulativeScore", 999}, {"ScoreList", {999}}, {"DateList", {1900}}});
    Put("UserData.bac", {{"CumulativeScore", 999}, {"ScoreList", {999}}, {"DateList", {1900}}});
    Put("UserResourceData", {{"Gold", 31}});
    const auto before = Copies();

    Restart(kOtherKey);
    EXPECT_TRUE(store->RefusesRecords()) << "nothing decrypts: another key wrote them";
    EXPECT_EQ(Copies(), before);
    // Had the refused key left its own check value, the right key would be the one turned away at
    // the next start.
    EXPECT_FALSE(services.prefs->HasKey(QuillonSaveLoad::kKeyCheckKey));

    Restart(key);
    EXPECT_EQ(users->GetCumulativeScore(), 999);
    EXPECT_EQ(users->GetGold(), 31);
    EXPECT_EQ(services.prefs->GetString(QuillonSaveLoad::kKeyCheckKey), QuillonSaveLoad::KeyCheck(key));
    // The check value is stored in plain sight, so it must not contain the key.
    EXPECT_EQ(services.prefs->GetString(QuillonSaveLoad::kKeyCheckKey).value_or("").find(key),
              std::string::npos);

    Restart(kOtherKey);
    EXPECT_TRUE(store->RefusesRecords()) << "now told apart by the check value";
}

// The primaries' file damaged while the game is away: the backups' own file brings everything back.
TEST_F(SaveFaults, ADamagedPrimariesFileLosesNothingThatWasSaved) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    };
    // Makes a damage step that writes 20 bytes at a fraction of the file and leaves its length as
    // it was. The 20 are taken off before scaling so that 1.0 hits exactly the last bytes: in a
    // file of 40020 bytes, 0.5 starts at 20000 and 1.0 at 40000.
    auto overwrite = [](double where) {
        return [where](const std::string& file) {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(static_cast<double>(fs::file_size(file) - 20) * where));
            f << std::string(
                "\xde\xad\xbe\xef\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 20);
        };
    };
    const Case cases[] = {
        {"20 bytes over the header", overwrite(0.0)},
        {"20 bytes over the schema page", overwrite(0.005)},
        {"20 bytes in the middle", overwrite(0.5)},
        {"20 bytes at the end", overwrite(1.0)},
        {"truncated", [](const std::string& file) { fs::resize_file(file, 5000); }},
        {"random bytes",
         [](const std::string& file) { platform::testing::WriteFile(file, std::string(9000, '\x5c')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with an empty folder, so files left by the previous one cannot supply
        // the expected values.
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
        Restart(Password());
        EarnAndSave(250, 8000);
        const int32_t gold = users->GetGold();
        // Reopen makes the game quit and write its last records; dropping the store then closes
        // the file, so the damage happens while nothing has it open.
        Reopen();
        services.prefs.reset();
        c.damage(path);

        Restart(Password());
        EXPECT_FALSE(store->RefusesRecords());
        EXPECT_EQ(users->GetGold(), gold);
        EXPECT_EQ(users->GetCumulativeScore(), 8000);
        // Gold and score must survive in every case, but a notice is expected just where the store
        // reports a recovery, and it has to say where the damaged file was kept.
        if (services.prefs->Condition().recovered)
            EXPECT_TRUE(Told(services.prefs->Condition().keptAt))
                << services.prefs->Condition().keptAt << " / "
                << (users->PendingNotices().empty() ? "" : users->PendingNotices().front());
        // Stored reads the primaries, so this shows that they are restored too and the game does
        // not go on living off the backups alone.
        Tick(11.0);
        for (const std::string key : kRecords) EXPECT_TRUE(Stored(key)) << key << " is written again";
    }
}

TEST_F(SaveFaults, ADiskThatFillsUpIsToldOnceAndSavingResumesByItselfWhenItFrees) {
    // Installed before Restart, which opens the store afresh with the fault layer in place.
    testbed::FaultVfs::Install();
    Restart(Password());
    EarnAndSave(10, 100);
    const int32_t gold = users->GetGold();
    {
        testbed::FaultVfs::ScopedFault full(testbed::FaultVfs::Full);
        // The two amounts earned while the disk is full stay in memory, 7 and 8, and make up the
        // 15 expected once saving works again.
        users->AddGold(7);
        Tick(1.0);
        EXPECT_TRUE(users->SavingFails());
        users->AddGold(8);
        Tick(25.0);  // every cadence tries again
        EXPECT_EQ(users->PendingNotices().size(), 1u) << "told once while it fails";
        EXPECT_TRUE(Told("cannot be saved"));
    }
    Tick(1.0);
    EXPECT_FALSE(users->SavingFails()) << "room again: the next cadence saves";
    EXPECT_EQ((*Stored("UserResourceData"))["Gold"], gold + 15);
    // The previous check read through the open store; starting again shows that the amount reached
    // the file.
    Restart(Password());
    EXPECT_EQ(users->GetGold(), gold + 15);
}

}  // namespace
}  // namespace playertest
