// The encrypted record store: round trip, the fall-back from a damaged or missing copy, and the
// first-run test, with a small record of the test's own.
#include "services/QuillonSaveLoad.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TestSupport.hpp"
#include "services/AESCipher.hpp"
#include "support/TestServices.hpp"

namespace {

// The member defaults differ from what Initialize sets, so a result shows where it came from: Gold
// 0 means a decoded record that had no Gold, Gold 100 a new one.
struct TestRecord : SaveData {
    int32_t Gold = 0;
    std::string Name = "new";
    std::vector<int32_t> Scores;
    bool initialized = false;  // not stored

    void Initialize() override {
        Gold = 100;
        initialized = true;
    }
    std::string TypeName() const override { return "TestRecord"; }
    // An ordered object keeps the members in the order written here, which lets the round-trip
    // test compare the stored text character for character.
    nlohmann::ordered_json ToJson() const override {
        return {{"Gold", Gold}, {"Name", Name}, {"Scores", Scores}};
    }
    // Members in any order, missing ones keep their value; a member of the wrong kind throws.
    void FromJson(const nlohmann::json& j) override {
        // Members are read in this order, so a wrong kind in Name throws after Gold has already
        // been assigned. The damaged-copy test depends on that half-read state.
        if (j.contains("Gold")) j.at("Gold").get_to(Gold);
        if (j.contains("Name")) j.at("Name").get_to(Name);
        if (j.contains("Scores")) j.at("Scores").get_to(Scores);
    }
};

// The player record's key, which start-up asks about to tell the first run.
struct PlayerRecord : TestRecord {
    std::string TypeName() const override { return "UserData"; }
};

struct QuillonSaveLoadTest : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    QuillonSaveLoad* store = nullptr;
    std::string password;

    QuillonSaveLoadTest() {
        // The password is kept in a static member. Emptying it stops a value from an earlier test
        // being used in place of this deployment's setting.
        QuillonSaveLoad::SAVEDATA_PASSWORD.clear();
        store = engine::GameObject::Create("GameServices")->AddComponent<QuillonSaveLoad>();
        password = services.deployment.GetString("SaveDataPassword");
    }

    // Takes the key as an argument so that a test can also store text encrypted under a key other
    // than the store's own.
    std::string Encrypted(const std::string& json, const std::string& key) {
        return AESCipher::AES256_encrypt(json, key);
    }
    void Put(const std::string& key, const std::string& json) {
        services.prefs->SetString(key, Encrypted(json, password));
    }
    bool Has(const std::string& key) { return services.prefs->HasKey(key); }
};

TEST_F(QuillonSaveLoadTest, RoundTripStoresCompactEncryptedJsonUnderTheTypeName) {
    platform::testing::LogCapture log;
    TestRecord record = store->LoadData<TestRecord>("TestRecord", false);
    EXPECT_TRUE(record.initialized);
    EXPECT_EQ(record.Gold, 100);
    EXPECT_TRUE(log.Lines().empty()) << "neither copy present: no log";
    EXPECT_FALSE(Has("TestRecord")) << "loading alone writes nothing";

    record.Gold = 7;
    record.Name = "Ann";
    record.Scores = {3, 1};
    // The flag picks the copy: false writes the primary under the type name, true the backup under
    // the same name with ".bac" added.
    ASSERT_TRUE(store->SaveData(record, false));
    ASSERT_TRUE(store->SaveData(record, true));
    const auto stored = QuillonSaveLoad::GetData("TestRecord");
    ASSERT_TRUE(stored);
    EXPECT_EQ(AESCipher::AES256_decrypt(*stored, password), R"({"Gold":7,"Name":"Ann","Scores":[3,1]})");
    // Compares encrypted text, so it relies on equal JSON and an equal key giving equal output.
    EXPECT_EQ(QuillonSaveLoad::GetData("TestRecord.bac"), stored);

    bool completed = false;
    store->Load([&] { completed = true; });
    // Checked with no frame in between, so Load must call its callback before it returns.
    EXPECT_TRUE(completed);
    const TestRecord again = store->LoadData<TestRecord>("TestRecord", false);
    // Initialize is for new records only; a decoded one must come back without it.
    EXPECT_FALSE(again.initialized);
    EXPECT_EQ(again.Gold, 7);
    EXPECT_EQ(again.Name, "Ann");
    EXPECT_EQ(again.Scores, (std::vector<int32_t>{3, 1}));
    EXPECT_NE(log.All().find("Deserialize Complete : TestRecord"), std::string::npos);
    EXPECT_EQ(log.All().find(password), std::string::npos) << "the password is never logged";
}

TEST_F(QuillonSaveLoadTest, DamagedPrimaryGivesWayToTheBackupAndIsDeleted) {
    struct Case {
        const char* what;
        std::string primary;  // stored text
    };
    const Case cases[] = {
        {"not Base64", "%%% not base64 %%%"},
        {"another key", Encrypted(R"({"Gold":1})", "VexaDorrinDorrin-AES-key-32bytes")},
        {"not JSON", Encrypted("Gold=1", services.deployment.GetString("SaveDataPassword"))},
        {"JSON but no object", Encrypted("[1,2]", services.deployment.GetString("SaveDataPassword"))},
        // Gold reads, Name throws: nothing of the half-read copy may reach the result.
        {"a member of the wrong kind",
         Encrypted(R"({"Gold":5,"Name":3})", services.deployment.GetString("SaveDataPassword"))},
    };
    for (const auto& c : cases) {
        // Both copies are written again for each case, because the load in the case before has
        // deleted the primary.
        services.prefs->SetString("TestRecord", c.primary);
        Put("TestRecord.bac", R"({"Name":"from backup"})");
        const TestRecord record = store->LoadData<TestRecord>("TestRecord", false);
        EXPECT_EQ(record.Name, "from backup") << c.what;
        // The backup has no Gold, so 0 is the untouched default. A 5 would have leaked from the
        // half-read primary, and 100 would mean a new record had been made.
        EXPECT_EQ(record.Gold, 0) << c.what;
        EXPECT_FALSE(record.initialized) << c.what;
        EXPECT_FALSE(Has("TestRecord")) << c.what << ": the damaged primary is deleted";
        EXPECT_TRUE(Has("TestRecord.bac")) << c.what;
    }

    // Gone until the next primary save, which the type's registered key makes possible.
    const TestRecord record = store->LoadData<TestRecord>("TestRecord", false);
    // The load just above came from the backup, and that is enough to register the key and let the
    // primary be written again.
    ASSERT_TRUE(store->SaveData(record, false));
    EXPECT_TRUE(Has("TestRecord"));
}

TEST_F(QuillonSaveLoadTest, EmptyPrimaryIsPassedOverAndBothDamagedGiveANewRecord) {
    services.prefs->SetString("TestRecord", "");
    Put("TestRecord.bac", R"({"Gold":9})");
    EXPECT_EQ(store->LoadData<TestRecord>("TestRecord", false).Gold, 9);
    EXPECT_TRUE(Has("TestRecord")) << "an empty copy is missing, not damaged";

    platform::testing::LogCapture log;
    services.prefs->SetString("TestRecord", "garbage");
    // This backup decrypts and parses, and fails only when Gold turns out to be a string. The
    // primary fails earlier, so the two copies are damaged at different stages.
    Put("TestRecord.bac", R"({"Gold":"nine"})");
    const TestRecord record = store->LoadData<TestRecord>("TestRecord", false);
    EXPECT_TRUE(record.initialized);
    EXPECT_EQ(record.Gold, 100);
    EXPECT_FALSE(Has("TestRecord"));
    EXPECT_FALSE(Has("TestRecord.bac"));
    EXPECT_NE(log.All().find("TestRecord.bac is damaged"), std::string::npos) << log.All();
}

TEST_F(QuillonSaveLoadTest, ThePlayerRecordExistsOnlyAfterItsFirstSave) {
    EXPECT_FALSE(QuillonSaveLoad::Exists("UserData"));
    // Loading has to come first because it registers the key, and the check after it shows that
    // this alone does not make the record exist.
    PlayerRecord player = store->LoadData<PlayerRecord>("UserData", false);
    EXPECT_FALSE(QuillonSaveLoad::Exists("UserData"));
    ASSERT_TRUE(store->SaveData(player, false));
    EXPECT_TRUE(QuillonSaveLoad::Exists("UserData"));
    // A primary save leaves the backup alone, so each copy needs a save of its own.
    EXPECT_FALSE(QuillonSaveLoad::Exists("UserData.bac"));
}

TEST_F(QuillonSaveLoadTest, ARecordNeverLoadedIsNotSaved) {
    platform::testing::LogCapture log;
    TestRecord record;
    // This record was built directly and not by LoadData, so its key is unknown to the store and
    // the save is refused.
    EXPECT_FALSE(store->SaveData(record, false));

    record = store->LoadData<TestRecord>("TestRecord", false);
    store->Load([] {});  // a new start forgets the keys
    // Asks for the backup this time, so the refusal is shown for both copies. The record was
    // loaded before the new start, which no longer counts.
    EXPECT_FALSE(store->SaveData(record, true));
    EXPECT_FALSE(Has("TestRecord"));
    EXPECT_FALSE(Has("TestRecord.bac"));
    EXPECT_NE(log.All().find("TestRecord was never loaded"), std::string::npos) << log.All();
}

// A build whose password setting is broken must not take every stored record for damaged.
TEST_F(QuillonSaveLoadTest, AnUnusablePasswordLeavesStoredRecordsAlone) {
    Put("TestRecord", R"({"Gold":42})");
    const std::string before = *QuillonSaveLoad::GetData("TestRecord");
    services.deployment.Set("SaveDataPassword", "too short");
    // The valid password may still be held in the static member; emptying it makes the store read
    // the broken setting.
    QuillonSaveLoad::SAVEDATA_PASSWORD.clear();

    platform::testing::LogCapture log;
    TestRecord record = store->LoadData<TestRecord>("TestRecord", false);
    EXPECT_TRUE(record.initialized);
    record.Gold = 1;
    // Had this save gone through, Gold 1 would have replaced the stored 42, which becomes readable
    // again once the setting is right.
    EXPECT_FALSE(store->SaveData(record, false));
    // Covers the load as well as the save: a load that took the unreadable text for a damaged copy
    // would have deleted it.
    EXPECT_EQ(QuillonSaveLoad::GetData("TestRecord"), before);
    EXPECT_EQ(log.All().find("too short"), std::string::npos) << "the password is never logged";
}

}  // namespace
