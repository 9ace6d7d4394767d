/*
 * Feeds small JSON workbooks to the attendance, nickname, price and language tables and checks
 * both what their lookups answer and what they log. A table is filled in two steps, ReadWorkbook
 * and then Initialize, before it is asked anything. Log captures are opened before the table is
 * filled, so that messages from either step are caught. The last group writes damaged files into a
 * temporary folder and loads them through DataManager, to show that a bad table ends up empty
 * while its neighbours still load.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/base/DataManager.hpp"
#include "content/TableDailyAttendance.hpp"
#include "content/TableLanguage.hpp"
#include "content/TableNickname.hpp"
#include "content/TablePrice.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using nlohmann::json;

// Counts lines, not occurrences: a line holding the fragment twice adds one. Needed where a test
// must tell one message from several, which Contains cannot.
int CountLines(const testbed::LogCapture& logs, const std::string& fragment) {
    int n = 0;
    for (auto& l : logs.Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

// ---- attendance ----

TableDailyAttendance Calendar() {
    json rows = json::array();
    // The reward is ten times the day, so an answer shows which row it came from.
    for (int day = 1; day <= 14; ++day)
        rows.push_back({{"Day", day},
                        {"RewardItemType", "Gold_01"},
                        {"RewardItemValue", day * 10},
                        {"AlternativeRewardItemType", "None"},
                        {"AlternativeRewardValue", 0}});
    TableDailyAttendance t;
    std::string error;
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // table; EXPECT reports the failure and carries on.
    EXPECT_TRUE(t.ReadWorkbook({{"DailyAttendance", rows}}, "calendar", &error)) << error;
    t.Initialize();
    return t;
}

TEST(TableDailyAttendanceTest, DaysWrapOntoTheFourteenRows) {
    const TableDailyAttendance t = Calendar();
    // The row is the non-negative remainder of day - 1 by 14, plus 1. Day 15 gives 14 % 14 = 0, so
    // row 1; day 0 gives -1, which wraps to 13, so row 14. For INT_MIN the subtraction would
    // overflow 32 bits, so the expected row is worked out in 64: the remainder -3 becomes 11, so
    // row 12.
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 1},
        {7, 7},
        {14, 14},
        {15, 1},
        {16, 2},
        {28, 14},
        {29, 1},
        // Outside the calendar the mathematical remainder still lands on a row.
        {0, 14},
        {-13, 1},
        {INT_MIN, static_cast<int32_t>(((int64_t{INT_MIN} - 1) % 14 + 14) % 14 + 1)},
    };
    for (auto [day, row] : cases) {
        const DailyAttendance* d = t.GetDailyAttendance(day);
        ASSERT_NE(d, nullptr) << "day " << day;
        EXPECT_EQ(d->Day, row) << "day " << day;
        EXPECT_EQ(d->RewardItemValue, row * 10) << "day " << day;
    }
}

TEST(TableDailyAttendanceTest, MissingDayAnswersNoneAndBadRowsAreLeftOut) {
    testbed::LogCapture logs;
    json rows = json::array();
    // The value tells the rows apart, so the test can see which of them answered.
    auto row = [](int day, int value) {
        return json{{"Day", day},
                    {"RewardItemType", "Skin"},
                    {"RewardItemValue", value},
                    {"AlternativeRewardItemType", 5},
                    {"AlternativeRewardValue", 500}};
    };
    rows.push_back(row(1, 1));
    rows.push_back(row(1, 2));   // repeated: the first row stays
    rows.push_back(row(15, 3));  // never readable
    TableDailyAttendance t;
    std::string error;
    ASSERT_TRUE(t.ReadWorkbook({{"DailyAttendance", rows}}, "calendar", &error)) << error;
    t.Initialize();
    // Day 15 wraps to day 1. The value 1 therefore shows that neither the repeat (2) nor the row
    // written as day 15 (3) took its place.
    ASSERT_NE(t.GetDailyAttendance(15), nullptr);
    EXPECT_EQ(t.GetDailyAttendance(15)->RewardItemValue, 1);
    // Enumerations may be written as member numbers.
    EXPECT_EQ(t.GetDailyAttendance(1)->AlternativeRewardItemType, RewardType::Gold_02);
    EXPECT_EQ(t.GetDailyAttendance(2), nullptr);
    EXPECT_TRUE(
        logs.Contains("Table Error!!!!!! : TableDailyAttendance : DailyAttendance: no row for day 2"));
    // Reading succeeded and the good row answers, so a bad row costs a log line, not the table.
    EXPECT_TRUE(logs.Contains("day 1 is listed twice"));
    EXPECT_TRUE(logs.Contains("day 15 is outside 1 to 14"));
}

// ---- nicknames ----

TableNickname Names(const std::vector<std::string>& names) {
    // Starts as an explicit array because a default json value is null, and a sheet has to be an
    // array even when there are no names.
    json rows = json::array();
    for (auto& n : names) rows.push_back({{"Name", n}});
    TableNickname t;
    std::string error;
    EXPECT_TRUE(t.ReadWorkbook({{"NameList", rows}}, "names", &error)) << error;
    t.Initialize();
    return t;
}

TEST(TableNicknameTest, DrawsCountPlusOneDistinctNames) {
    const std::vector<std::string> ten = {"Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo"};
    TableNickname t = Names(ten);
    std::set<std::string> everSeen;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        std::mt19937 random(seed);
        // The list holds one name more than the count asked for, so 4 gives 5.
        const auto list = t.GetRandomNicknameList(4, random);
        ASSERT_EQ(list.size(), 5u) << "seed " << seed;
        // A set drops repeats, so five entries here mean five different names.
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), 5u) << "seed " << seed;
        for (auto& n : list) {
            EXPECT_NE(std::find(ten.begin(), ten.end(), n), ten.end()) << n;
            everSeen.insert(n);
        }
    }
    // Every name can be drawn, not just a fixed few.
    EXPECT_EQ(everSeen.size(), ten.size());
    // The same seed draws the same list.
    std::mt19937 a(7), b(7);
    // Two generators seeded alike, so the second draw starts from the same state even if the first
    // moved its own generator on.
    EXPECT_EQ(t.GetRandomNicknameList(4, a), t.GetRandomNicknameList(4, b));
}

TEST(TableNicknameTest, TooFewDistinctNamesAnswersAllOfThemAndLogsOnce) {
    testbed::LogCapture logs;
    // Four rows but only three distinct names: five can never be drawn.
    TableNickname t = Names({"Ann", "Bo", "Ann", "Cy"});
    std::mt19937 random(3);
    for (int i = 0; i < 3; ++i) {
        const auto list = t.GetRandomNicknameList(4, random);
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
                  (std::set<std::string>{"Ann", "Bo", "Cy"}));
        EXPECT_EQ(list.size(), 3u);
    }
    // The three short draws above share a single message, so a table that is asked again and again
    // does not flood the log.
    EXPECT_EQ(CountLines(logs, "distinct names"), 1);
    // Exactly enough distinct names is not short.
    EXPECT_EQ(t.GetRandomNicknameList(2, random).size(), 3u);
    // A count of -1 asks for -1 + 1 = 0 names. The empty table below is asked for one name and has
    // none to give.
    EXPECT_TRUE(t.GetRandomNicknameList(-1, random).empty());
    EXPECT_TRUE(Names({}).GetRandomNicknameList(0, random).empty());
}

// ---- prices ----

json PriceRow(const std::string& name, int price, const std::string& valueType = "Gold") {
    // A braced list made up of pairs that begin with a string becomes a JSON object, here one row
    // with all four columns.
    return {{"ItemType", name}, {"ValueType", valueType}, {"Price", price}, {"Reward", 1}};
}

TEST(TablePriceTest, SkinAndBGSheetsSkipUnknownAndRepeatedRowsSilently) {
    testbed::LogCapture logs;
    const json book = {
        {"Item", {PriceRow("Rotate", 300), PriceRow("FreeCoin", 0, "Ad")}},
        {"Skin",
         {PriceRow("Animal", 3000), PriceRow("Robot", 10), PriceRow("Animal", 1),
          PriceRow("Slime", 0, "Ad")}},
        {"BG", {PriceRow("Space", 5000), PriceRow("Moon", 10), PriceRow("Space", 2)}},
    };
    TablePrice t;
    std::string error;
    ASSERT_TRUE(t.ReadWorkbook(book, "prices", &error)) << error;
    t.Initialize();
    // Checked before any lookup, because asking for a look without a price logs a line of its own
    // further down.
    EXPECT_TRUE(logs.Lines().empty());
    ASSERT_NE(t.GetPriceData(SkinType::Animal), nullptr);
    // 3000 and not 1: the first Animal row stays and the repeat is dropped. Space below likewise
    // keeps 5000, not 2.
    EXPECT_EQ(t.GetPriceData(SkinType::Animal)->Price, 3000);
    EXPECT_EQ(t.GetPriceData(SkinType::Slime)->ValueType, ValueType::Ad);
    EXPECT_EQ(t.GetPriceData(BGType::Space)->Price, 5000);
    EXPECT_EQ(t.GetPriceData(ShopItemType::FreeCoin)->ValueType, ValueType::Ad);
    // A look without a row has no price: none, and the ask is logged.
    EXPECT_EQ(t.GetPriceData(SkinType::Winter), nullptr);
    EXPECT_EQ(t.GetPriceData(BGType::Kitchen), nullptr);
    EXPECT_TRUE(logs.Contains("Table Error!!!!!! : TablePrice : Skin: no price for 'Winter'"));
}

// The Item sheet is stricter than Skin and BG: an unknown or repeated name there ends Initialize.
// In both cases the bad row stands between Rotate and Burst, with Animal on a later sheet, so the
// lookups show how far the filling came.
TEST(TablePriceTest, BadItemRowStopsTheInitialisation) {
    struct Case {
        const char* label;
        json items;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown name",
         {PriceRow("Rotate", 300), PriceRow("Hammer", 10), PriceRow("Burst", 300)},
         "'Hammer' is no shop item"},
        {"repeated good",
         {PriceRow("Rotate", 300), PriceRow("Rotate", 10), PriceRow("Burst", 300)},
         "'Rotate' is listed twice"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message from the case before cannot satisfy the
        // check.
        testbed::LogCapture logs;
        TablePrice t;
        std::string error;
        // Reading still succeeds: the item name is only a text at this stage and is matched to a
        // shop item in Initialize.
        ASSERT_TRUE(
            t.ReadWorkbook({{"Item", c.items}, {"Skin", {PriceRow("Animal", 3000)}}, {"BG", json::array()}},
                           "prices", &error))
            << error;
        t.Initialize();
        EXPECT_TRUE(logs.Contains(c.logged)) << c.label;
        ASSERT_NE(t.GetPriceData(ShopItemType::Rotate), nullptr) << c.label;
        // In the repeated case this also shows that the second Rotate row, at 10, did not
        // overwrite the first.
        EXPECT_EQ(t.GetPriceData(ShopItemType::Rotate)->Price, 300) << c.label;
        // Nothing after the bad row was added.
        EXPECT_EQ(t.GetPriceData(ShopItemType::Burst), nullptr) << c.label;
        EXPECT_EQ(t.GetPriceData(SkinType::Animal), nullptr) << c.label;
    }
}

// ---- texts ----

json Text(const std::string& id, const std::string& eng) {
    // The Korean and Japanese texts carry their own prefixes, so a column read into the wrong
    // field shows: "Loading" becomes "k-Loading" and "j-Loading".
    return {{"ID", id}, {"KOR", "k-" + eng}, {"ENG", eng}, {"JP", "j-" + eng}};
}

TEST(TableLanguageTest, FindsIdentifiersOfEverySheetAndKeepsTheFirstOfARepeat) {
    testbed::LogCapture logs;
    const json book = {
        {"UI", {Text("UI_Loading", "Loading"), Text("UI_Twice", "first")}},
        {"Tutorial", {Text("Tutorial_RotateItem", "Tilt {0}")}},
        {"Noti", {Text("Noti_Only", "From the Noti sheet"), Text("UI_Twice", "second")}},
    };
    TableLanguage t;
    std::string error;
    ASSERT_TRUE(t.ReadWorkbook(book, "texts", &error)) << error;
    t.Initialize();
    ASSERT_NE(t.GetLangaugeData("Noti_Only"), nullptr);
    EXPECT_EQ(t.GetLangaugeData("Noti_Only")->ENG, "From the Noti sheet");
    EXPECT_EQ(t.GetLangaugeData("Noti_Only")->JP, "j-From the Noti sheet");
    EXPECT_EQ(t.GetLangaugeData("Tutorial_RotateItem")->ENG, "Tilt {0}");
    // The default nlohmann object sorts its keys, which puts Noti before UI in the book. The UI
    // text still wins, so the table's own sheet order decides which repeat is the first.
    EXPECT_EQ(t.GetLangaugeData("UI_Twice")->ENG, "first");
    EXPECT_TRUE(logs.Contains("text identifier 'UI_Twice' is listed twice"));
    // Identifiers are matched with their case, and an empty one finds nothing.
    EXPECT_EQ(t.GetLangaugeData("ui_loading"), nullptr);
    EXPECT_EQ(t.GetLangaugeData(""), nullptr);
}

// ---- damaged files, through the table registry ----

struct DamagedFileFixture : ::testing::Test {
    // Declared before the runtime, so the services are set up first and outlive it.
    testbed::Services services;
    engine::Runtime runtime;
    // A folder of this test's own: the test programs run in parallel and must not share it.
    std::filesystem::path dir;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name only after the call.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "vdd_tables-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a table reads it. Binary mode keeps the line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Loads the given tables through a new DataManager. The assets must be set before Load, and
    // the callback has to run before Load returns, since it writes to a local variable; that holds
    // for damaged tables too.
    DataManager* Load(const std::vector<DataManager::TableAsset>& assets) {
        auto* data = engine::GameObject::Create("GameManager")->AddComponent<DataManager>();
        data->m_tableAssets = assets;
        bool completed = false;
        data->Load([&] { completed = true; });
        EXPECT_TRUE(completed);
        return data;
    }
};

TEST_F(DamagedFileFixture, DamagedTableIsLoggedWithItsPlaceAndLeftEmpty) {
    const std::string goodRow = R"({"ID": "UI_Loading", "KOR": "k", "ENG": "Loading", "JP": "j"})";
    struct Case {
        const char* label;
        std::string text;
        const char* where;  // what the log line must say
    };
    const Case cases[] = {
        {"not JSON", "{\n  \"UI\": [" + goodRow + ",\n  ]\n}", "parse error at line 3"},
        {"missing sheet", "{\"UI\": [" + goodRow + "], \"Tutorial\": []}", "missing sheet 'Noti'"},
        {"sheet not an array", "{\"UI\": [" + goodRow + "], \"Tutorial\": {}, \"Noti\": []}",
         "sheet 'Tutorial' must be an array"},
        {"wrong type",
         "{\"UI\": [" + goodRow +
             "], \"Tutorial\": [], \"Noti\": [{\"ID\": \"Noti_A\", \"KOR\": 1, \"ENG\": \"a\", \"JP\": "
             "\"a\"}]}",
         "Noti[0].KOR: expected a text"},
        {"missing column",
         "{\"UI\": [" + goodRow +
             ", {\"ID\": \"UI_B\", \"KOR\": \"b\", \"JP\": \"b\"}], \"Tutorial\": [], \"Noti\": []}",
         "UI[1].ENG: missing column"},
        {"empty identifier",
         "{\"UI\": [{\"ID\": \"\", \"KOR\": \"b\", \"ENG\": \"b\", \"JP\": \"b\"}], \"Tutorial\": [], "
         "\"Noti\": []}",
         "UI[0].ID: must not be empty"},
        {"not an object", "[" + goodRow + "]", "expected an object with one array per sheet"},
    };
    for (const Case& c : cases) {
        testbed::LogCapture logs;
        // Each case reuses the same name; opening the stream replaces the earlier content.
        const std::string path = Write("TableLanguage.json", c.text);
        DataManager* data = Load({{"TableLanguage", path}});
        // A damaged table is still registered, so callers get an empty table and not a null
        // pointer.
        auto* table = data->GetTable<TableLanguage>();
        ASSERT_NE(table, nullptr) << c.label;
        // Nothing survives from the good rows before the damage.
        EXPECT_EQ(table->GetLangaugeData("UI_Loading"), nullptr) << c.label;
        EXPECT_TRUE(logs.Contains("Table Error!!!!!! : TableLanguage : " + path)) << c.label;
        EXPECT_TRUE(logs.Contains(c.where))
            << c.label << " logged: " << (logs.Lines().empty() ? "" : logs.Lines().back().text);
        // Removes this case's manager before the next one creates its own.
        engine::DestroyImmediate(&data->gameObject());
    }
}

TEST_F(DamagedFileFixture, OtherTablesLoadBesideADamagedOne) {
    testbed::LogCapture logs;
    // Unlike an unknown item name, an unknown value type already fails the reading, so the whole
    // price table stays empty.
    const std::string price =
        Write("TablePrice.json", R"({"Item": [{"ItemType": "Rotate", "ValueType": "Gems",
        "Price": 1, "Reward": 1}], "Skin": [], "BG": []})");
    const std::string names =
        Write("TableNickname.json", R"({"NameList": [{"Name": "Ann"}, {"Name": "Bo"}]})");
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become a believable 0, so the
    // range has to be checked before narrowing.
    const std::string calendar = Write("TableDailyAttendance.json", R"({"DailyAttendance": [{"Day": 1,
        "RewardItemType": "Gold_01", "RewardItemValue": 4294967296, "AlternativeRewardItemType": "None",
        "AlternativeRewardValue": 0}]})");
    // The good table stands between damaged ones, so its loading shows that a failure before it
    // does not stop the rest.
    DataManager* data = Load({{"TablePrice", price},
                              {"TableNickname", names},
                              {"TableDailyAttendance", calendar},
                              {"TableLanguage", (dir / "absent.json").string()}});
    EXPECT_TRUE(logs.Contains("Item[0].ValueType: no member of its enumeration: \"Gems\""));
    EXPECT_TRUE(logs.Contains("DailyAttendance[0].RewardItemValue: out of the 32-bit range"));
    EXPECT_TRUE(logs.Contains("absent.json: cannot read the file"));
    EXPECT_EQ(data->GetTable<TablePrice>()->GetPriceData(ShopItemType::Rotate), nullptr);
    EXPECT_EQ(data->GetTable<TableDailyAttendance>()->GetDailyAttendance(1), nullptr);
    EXPECT_EQ(data->GetTable<TableLanguage>()->GetLangaugeData("UI_Loading"), nullptr);
    std::mt19937 random(1);
    // One name asked for plus one makes two, which is both rows of the undamaged table.
    EXPECT_EQ(data->GetTable<TableNickname>()->GetRandomNicknameList(1, random).size(), 2u);
}

}  // namespace
