/*
 * Checks how deployment settings are merged from three layers and then read. The shipped file in
 * the asset folder comes first, the local file in the config folder overrides it key by key, and
 * VDD_ environment variables override both. The fixture writes the files into a temporary folder
 * and Load merges them, so files and variables have to be in place before that call. Many tests
 * also count warnings: a refused file or value should cause one, without showing the value. The
 * last tests skip the folders and work on parsed JSON directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuildInfo.hpp"
#include "platform/Deployment.hpp"
#include "platform/TestSupport.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {
namespace {

using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

class PlatformDeployment : public ::testing::Test {
protected:
    std::string AssetDir() const { return m_dir / "assets"; }
    std::string ConfigDir() const { return m_dir / "config"; }
    void WriteBase(const std::string& json) { WriteFile(AssetDir() + "/config/deployment.json", json); }
    void WriteLocal(const std::string& json) { WriteFile(ConfigDir() + "/deployment.json", json); }
    // Takes both folders from the fixture, so a test that writes neither file loads from missing
    // ones.
    DeploymentSettings Load() const { return DeploymentSettings::Load(AssetDir(), ConfigDir()); }

    TempDir m_dir;
};

TEST_F(PlatformDeployment, LayersOverrideKeyByKey) {
    WriteBase(
        R"({"server_url": "https://base.example", "game_code": 100, "ads_enabled": true, "only_base": "b"})");
    WriteLocal(R"({"server_url": "https://local.example", "game_code": 200, "only_local": "l"})");
    ScopedEnv env{{"VDD_GAME_CODE", "300"}};

    // game_code shows all three layers: 100 in the shipped file, 200 in the local one, and 300
    // from the environment wins. Keys found in only one layer survive the merge.
    DeploymentSettings settings = Load();
    EXPECT_EQ(settings.GetString("server_url"), "https://local.example");
    EXPECT_EQ(settings.GetInt("game_code"), 300);
    EXPECT_TRUE(settings.GetBool("ads_enabled"));
    EXPECT_EQ(settings.GetString("only_base"), "b");
    EXPECT_EQ(settings.GetString("only_local"), "l");
    EXPECT_FALSE(settings.Has("nowhere"));
}

TEST_F(PlatformDeployment, EnvironmentTextIsTypedLikeTheValueItReplaces) {
    WriteBase(R"({"flag": false, "count": 5, "ratio": 0.5, "name": "base", "limit": 9})");
    // The replaced value decides how the text is read: "yes" becomes true because flag is a
    // boolean, while "42" stays text because name is a string.
    ScopedEnv env{{"VDD_FLAG", "yes"},
                  {"VDD_COUNT", "-12"},
                  {"VDD_RATIO", "0.25"},
                  {"VDD_NAME", "42"},
                  // Not a number: the file's value stays.
                  {"VDD_LIMIT", "lots"}};
    LogCapture log;
    DeploymentSettings settings = Load();
    EXPECT_TRUE(settings.GetBool("flag"));
    EXPECT_EQ(settings.GetInt("count"), -12);
    EXPECT_EQ(settings.GetString("ratio"), "0.25");
    EXPECT_EQ(settings.GetString("name"), "42");
    EXPECT_EQ(settings.GetInt("limit"), 9);
    // The one warning is for limit; the other four convert silently.
    EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u) << log.All();
}

TEST_F(PlatformDeployment, EnvironmentNamesForKeys) {
    struct Case {
        const char* key;
        const char* env;
    };
    // Letters are raised to upper case, and '.' and '-' become '_'. Camel case is not split, so
    // adMobAppId has no underscores inside.
    const Case cases[] = {
        {"server_url", "VDD_SERVER_URL"},
        {"adMobAppId", "VDD_ADMOBAPPID"},
        {"store.android-url", "VDD_STORE_ANDROID_URL"},
        {"key2", "VDD_KEY2"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::DeploymentEnvName(c.key), c.env);
}

TEST_F(PlatformDeployment, MissingFilesAreFineAndDamagedOnesAreSkipped) {
    {
        LogCapture log;
        DeploymentSettings settings = Load();
        EXPECT_FALSE(settings.Has("anything"));
        // Both files are optional, so their absence is not worth a warning.
        EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 0u);
    }
    struct Case {
        const char* name;
        std::string local;
    };
    // Each of these makes the whole local file be skipped. The last one is well-formed JSON text,
    // but its number overflows a double, so parsing fails all the same.
    const Case cases[] = {
        {"truncated", R"({"server_url": "https://local)"},
        {"not an object", R"(["server_url"])"},
        {"empty", ""},
        {"a number too large for any type", R"({"server_url": 1e999999})"},
    };
    WriteBase(R"({"server_url": "https://base.example"})");
    for (const auto& c : cases) {
        WriteLocal(c.local);
        // A new capture for each case, so the count covers a single Load.
        LogCapture log;
        DeploymentSettings settings = Load();
        EXPECT_EQ(settings.GetString("server_url"), "https://base.example") << c.name;
        EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u) << c.name;
        EXPECT_NE(log.All().find(ConfigDir()), std::string::npos) << "the line names the file: " << log.All();
    }
    // A damaged base still lets the local file through; comments are allowed in hand-edited files.
    WriteBase("{ nope");
    // With the shipped file unreadable, the local one supplies the settings alone.
    WriteLocal("// local tweaks\n{\"server_url\": \"https://local.example\"}");
    EXPECT_EQ(Load().GetString("server_url"), "https://local.example");
}

TEST_F(PlatformDeployment, ValuesNeverReachTheLog) {
    WriteBase(R"({"cipher_key": "SECRET-BASE-1", "sdk_key": "SECRET-BASE-2", "retries": 3})");
    WriteLocal(R"({"cipher_key": "SECRET-LOCAL-1"})");
    // retries is a number in the shipped file, so the text for VDD_RETRIES is refused, and the
    // warning about it must not quote that text.
    ScopedEnv env{{"VDD_SDK_KEY", "SECRET-ENV-1"}, {"VDD_RETRIES", "SECRET-ENV-2"}};
    LogCapture log;
    DeploymentSettings settings = Load();
    EXPECT_EQ(settings.GetString("cipher_key"), "SECRET-LOCAL-1");
    EXPECT_EQ(settings.GetString("sdk_key"), "SECRET-ENV-1");

    // A damaged file whose broken part is a secret.
    WriteLocal(R"({"cipher_key": "SECRET-DAMAGED-1)");
    // The JSON library's error messages quote the text last read, which here is the secret, so
    // such a message cannot be logged as it is.
    DeploymentSettings again = Load();
    EXPECT_EQ(again.GetString("cipher_key"), "SECRET-BASE-1");

    // Shows that something was logged, so the search below does not pass on an empty log.
    EXPECT_GT(log.Lines().size(), 0u);
    EXPECT_EQ(log.All().find("SECRET"), std::string::npos) << log.All();
}

// A known setting of the wrong kind in the local file is refused with a warning naming the key; the
// shipped value stands. In the shipped file, the reader's own fallback is used instead.
TEST_F(PlatformDeployment, KnownSettingsOfTheWrongKindFallBack) {
    struct Case {
        const char* key;
        const char* wrong;  // JSON
        const char* base;   // JSON, the shipped value
    };
    // Beyond plain type mismatches, 1 is not taken as a boolean, 1.5 is not a whole number,
    // 5000000000 does not fit a 32-bit int, and null is refused instead of clearing the shipped
    // value.
    const Case cases[] = {
        {"GameServiceAddress", "8650", R"("http://127.0.0.1:8650/")"},
        {"LeaderboardAddress", "[\"http://a\"]", R"("http://127.0.0.1:8650")"},
        {"SaveDataPassword", "{\"k\": 1}", R"("devSaveDataPassword0123456789abc")"},
        {"GameKey", "true", R"("vexa-dev")"},
        {"GameServiceTestMode", R"("yes")", "false"},
        {"GameServiceTestMode", "1", "false"},
        {"RewardedAdSeconds", R"("15")", "15"},
        {"RewardedAdSeconds", "1.5", "15"},
        {"InterstitialCloseSeconds", "5000000000", "5"},
        {"AdAutoClose", "null", "false"},
    };
    for (const auto& c : cases) {
        WriteBase(std::string("{\"") + c.key + "\": " + c.base + "}");
        WriteLocal(std::string("{\"") + c.key + "\": " + c.wrong + "}");
        LogCapture log;
        DeploymentSettings settings = Load();
        // Only the local value is dropped, so the key is still present from the shipped file.
        ASSERT_TRUE(settings.Has(c.key)) << c.key << " = " << c.wrong;
        const nlohmann::json base = nlohmann::json::parse(c.base);
        // Each fallback differs from the shipped value ("fb", the opposite boolean, -1), so a
        // match means the shipped value was really read.
        if (base.is_string()) EXPECT_EQ(settings.GetString(c.key, "fb"), base.get<std::string>()) << c.wrong;
        if (base.is_boolean())
            EXPECT_EQ(settings.GetBool(c.key, !base.get<bool>()), base.get<bool>()) << c.wrong;
        if (base.is_number()) EXPECT_EQ(settings.GetInt(c.key, -1), base.get<int>()) << c.wrong;
        EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u)
            << c.key << " = " << c.wrong << ": " << log.All();
        EXPECT_NE(log.All().find(c.key), std::string::npos) << log.All();
        EXPECT_NE(log.All().find(ConfigDir()), std::string::npos) << log.All();

        // Wrong in the shipped file too: the reader's fallback.
        WriteBase(std::string("{\"") + c.key + "\": " + c.wrong + "}");
        WriteLocal("{}");
        DeploymentSettings shipped = Load();
        // The wrong value is removed altogether, not just passed over by one reader. Otherwise
        // GetString would turn 8650 into "8650" instead of giving "fb".
        EXPECT_FALSE(shipped.Has(c.key)) << c.key << " = " << c.wrong;
        EXPECT_EQ(shipped.GetString(c.key, "fb"), "fb") << c.key << " = " << c.wrong;
    }
    // Right kinds pass untouched, and keys the game does not know keep the lenient readers.
    WriteBase(R"({"GameServiceAddress": "http://h/", "RewardedAdSeconds": 7, "AdAutoClose": true, "x": 3})");
    WriteLocal("{}");
    LogCapture log;
    DeploymentSettings settings = Load();
    EXPECT_EQ(settings.GetString("GameServiceAddress"), "http://h/");
    EXPECT_EQ(settings.GetInt("RewardedAdSeconds"), 7);
    EXPECT_TRUE(settings.GetBool("AdAutoClose"));
    // x is not a known setting, so its number is kept and read as text.
    EXPECT_EQ(settings.GetString("x"), "3");
    EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 0u) << log.All();
}

// The shipped settings file holds every known setting, each of its kind.
TEST(PlatformDeploymentSettings, ShippedFileHasNoWrongKinds) {
    nlohmann::json shipped = nlohmann::json::parse(
        testing::ReadFile(std::string(buildinfo::kSourceAssetDir) + "/config/deployment.json"));
    // The return value counts the settings dropped; a failure here means that the shipped file
    // itself needs correcting.
    EXPECT_EQ(DeploymentSettings::DropWrongKinds(shipped, "shipped"), 0);
}

TEST(PlatformDeploymentSettings, ReadersConvertWhatTheyCanAndFallBackOtherwise) {
    DeploymentSettings settings(nlohmann::json::parse(R"({
        "text": "abc", "numeric_text": "77", "bool_text": "off", "int": 12, "negative": -3,
        "big": 5000000000, "float": 1.5, "yes": true, "zero": 0, "none": null, "list": [1], "object": {"a": 1}
    })"));
    // Each key is read through all three readers, whatever its stored type. 5000000000 works as
    // text but not as an int, so it gives -1 there, and 1.5 is not rounded. Lists, objects and
    // null give the fallback everywhere.
    struct Case {
        const char* key;
        std::string asString;
        int asInt;
        bool asBool;
    };
    // Fallbacks used below: "fb", -1, and true for GetBool so a false answer is a real one.
    const Case cases[] = {
        {"text", "abc", -1, true},   {"numeric_text", "77", 77, true}, {"bool_text", "off", -1, false},
        {"int", "12", 12, true},     {"negative", "-3", -3, true},     {"big", "5000000000", -1, true},
        {"float", "1.5", -1, true},  {"yes", "true", -1, true},        {"zero", "0", 0, false},
        {"none", "fb", -1, true},    {"list", "fb", -1, true},         {"object", "fb", -1, true},
        {"missing", "fb", -1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.GetString(c.key, "fb"), c.asString) << c.key;
        EXPECT_EQ(settings.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(settings.GetBool(c.key, true), c.asBool) << c.key;
    }
    EXPECT_TRUE(settings.Has("zero"));
    // A null counts as absent even though the key is in the JSON; Set then replaces it with a real
    // value.
    EXPECT_FALSE(settings.Has("none"));
    settings.Set("none", "now set");
    EXPECT_EQ(settings.GetString("none"), "now set");
}

}  // namespace
}  // namespace platform
