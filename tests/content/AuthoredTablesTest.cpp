// Checks of the authored tables as shipped: they load cleanly, and their content is what the game
// relies on (a text for every identifier in use, prices for every good and look, a full calendar,
// enough opponent names).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/base/DataManager.hpp"
#include "content/TableDailyAttendance.hpp"
#include "content/TableLanguage.hpp"
#include "content/TableNickname.hpp"
#include "content/TablePrice.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

namespace fs = std::filesystem;

// Relies on the asset folder standing directly under the repository root.
fs::path RepositoryRoot() {
    return fs::path(testbed::Services::AssetDir()).parent_path();
}

// A file that can't be opened gives an empty string and no error, so a caller that needs the file
// must check for it. Binary mode keeps line ends as they are stored.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Where each identifier in use was found, for the failure message.
using Uses = std::map<std::string, std::string>;

void ListedIdentifiers(Uses& uses) {
    const fs::path list = RepositoryRoot() / "tests/content/TextIdentifiers.txt";
    std::istringstream in(ReadFile(list));
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever was
    // collected so far.
    ASSERT_TRUE(fs::exists(list)) << list;
    std::string line;
    while (std::getline(in, line)) {
        // Cuts off a comment. Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        // Removes whitespace anywhere in the line, including the carriage return of a Windows line
        // end, so "UI_A  # note" ends as "UI_A". Taking the character as unsigned keeps isspace
        // defined for bytes above 127.
        line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }),
                   line.end());
        // emplace keeps the first entry, so an identifier found in several places is reported with
        // the place that was scanned first.
        if (!line.empty()) uses.emplace(line, "TextIdentifiers.txt");
    }
}

// Texts the code asks for by a literal identifier.
void CodeIdentifiers(Uses& uses) {
    // Capture group 1 is the identifier between the quotes. The raw string needs its own delimiter
    // because the pattern itself contains )" and would otherwise end there. Calls that pass a
    // variable do not match; such identifiers have to come from the list file.
    const std::regex call(R"re(GetLanguage\(\s*"([^"]+)")re");
    for (auto& entry : fs::recursive_directory_iterator(RepositoryRoot() / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        // Kept in a named variable because the regex iterators point into this string during the
        // whole loop.
        const std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            uses.emplace((*it)[1].str(), entry.path().filename().string());
    }
}

// Localised texts in templates and scenes, and the notification entries' title and body.
void Walk(const nlohmann::json& j, const std::string& file, Uses& uses) {
    // Looks at this object's own keys first and then descends into every child, so nesting depth
    // does not matter. Empty word codes are left out, as they name no text.
    if (j.is_object()) {
        if (auto it = j.find("m_wordCode");
            it != j.end() && it->is_string() && !it->get<std::string>().empty())
            uses.emplace(it->get<std::string>(), file);
        // Title and Desc are read as identifiers only inside a NotificationManager's list; under
        // other components the same keys are ignored.
        if (j.value("type", "") == "NotificationManager")
            if (auto list = j.find("m_notificationDatas"); list != j.end() && list->is_array())
                for (auto& entry : *list)
                    for (const char* key : {"Title", "Desc"})
                        if (entry.contains(key) && entry[key].is_string())
                            uses.emplace(entry[key].get<std::string>(), file);
    }
    if (j.is_structured())
        for (auto& child : j) Walk(child, file, uses);
}

void TemplateIdentifiers(Uses& uses) {
    const fs::path assets = testbed::Services::AssetDir();
    for (auto& entry : fs::recursive_directory_iterator(assets)) {
        // Skips the files directly in the tables folder: they define texts and do not ask for
        // them.
        if (entry.path().extension() != ".json" || entry.path().parent_path() == assets / "tables") continue;
        // With exceptions turned off, malformed JSON comes back as a discarded value, and the file
        // is passed over without ending the scan.
        const auto j = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
        if (!j.is_discarded()) Walk(j, fs::relative(entry.path(), assets).string(), uses);
    }
}

// Collects the placeholders as a set, so a translation may reorder or repeat them. The format part
// belongs to the entry: "{0} of {1:N0}" gives "{0}" and "{1:N0}", and "{1}" would not equal the
// latter.
std::set<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{\d+(:[^}]*)?\})");
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        out.insert(it->str());
    return out;
}

struct AuthoredTables : ::testing::Test {
    // Declared first, so it is capturing before the services and the runtime are built and also
    // sees what they log.
    testbed::LogCapture logs{spdlog::level::warn};
    testbed::Services services;
    engine::Runtime runtime;
    DataManager* data = nullptr;

    void SetUp() override {
        data = engine::GameObject::Create("GameManager")->AddComponent<DataManager>();
        // The entries of the start scene's DataManager.
        data->m_tableAssets = {{"TableLanguage", "tables/TableLanguage.json"},
                               {"TableNickname", "tables/TableNickname.json"},
                               {"TablePrice", "tables/TablePrice.json"},
                               {"TableDailyAttendance", "tables/TableDailyAttendance.json"}};
        // The tests read the tables right after this call without ticking a frame, so they rely on
        // Load finishing before it returns.
        data->Load([] {});
    }
};

TEST_F(AuthoredTables, LoadWithoutAnyError) {
    // Each captured line becomes a failure of its own, so the report shows the text of every
    // complaint.
    for (auto& line : logs.Lines()) ADD_FAILURE() << line.text;
    EXPECT_NE(data->GetTable<TableLanguage>(), nullptr);
    EXPECT_NE(data->GetTable<TableNickname>(), nullptr);
    EXPECT_NE(data->GetTable<TablePrice>(), nullptr);
    EXPECT_NE(data->GetTable<TableDailyAttendance>(), nullptr);
}

TEST_F(AuthoredTables, EveryIdentifierInUseHasAText) {
    Uses uses;
    ListedIdentifiers(uses);
    CodeIdentifiers(uses);
    TemplateIdentifiers(uses);
    // Guards against scans that find nothing, for instance through a wrong path; the loop below
    // would then pass without checking much.
    ASSERT_GT(uses.size(), 20u);
    const auto* texts = data->GetTable<TableLanguage>();
    for (auto& [id, where] : uses)
        EXPECT_NE(texts->GetLangaugeData(id), nullptr) << id << " (used in " << where << ")";
}

TEST_F(AuthoredTables, EveryTextIsWrittenInAllLanguagesWithTheSamePlaceholders) {
    const auto* texts = data->GetTable<TableLanguage>();
    for (const auto* sheet : {&texts->UI, &texts->Tutorial, &texts->Noti}) {
        for (const LangaugeData& row : *sheet) {
            EXPECT_FALSE(row.ENG.empty()) << row.ID;
            EXPECT_FALSE(row.KOR.empty()) << row.ID;
            EXPECT_FALSE(row.JP.empty()) << row.ID;
            // English is the reference. A placeholder missing from or added to a translation makes
            // the sets differ, as with "{0}" against an empty set.
            EXPECT_EQ(Placeholders(row.KOR), Placeholders(row.ENG)) << row.ID;
            EXPECT_EQ(Placeholders(row.JP), Placeholders(row.ENG)) << row.ID;
        }
    }
    // Texts the code formats with a value.
    for (const char* id : {"Tutorial_RotateItem", "UI_Popup_EventReadyDesc"})
        EXPECT_EQ(Placeholders(texts->GetLangaugeData(id)->ENG), std::set<std::string>{"{0}"}) << id;
}

TEST_F(AuthoredTables, EveryGoodAndLookHasAPrice) {
    const auto* prices = data->GetTable<TablePrice>();
    // Highest price among the three items. The look checks further down use it as their floor, so
    // this loop has to run before them.
    int32_t dearestItem = 0;
    for (ShopItemType item : {ShopItemType::Rotate, ShopItemType::Burst, ShopItemType::Change}) {
        const PriceData* p = prices->GetPriceData(item);
        // Has to be an ASSERT, since the following lines dereference p.
        ASSERT_NE(p, nullptr) << engine::EnumName(item);
        EXPECT_EQ(p->ValueType, ValueType::Gold) << engine::EnumName(item);
        EXPECT_GT(p->Price, 0) << engine::EnumName(item);
        EXPECT_GE(p->Reward, 1) << engine::EnumName(item);
        dearestItem = std::max(dearestItem, p->Price);
    }
    const PriceData* freeCoin = prices->GetPriceData(ShopItemType::FreeCoin);
    ASSERT_NE(freeCoin, nullptr);
    EXPECT_EQ(freeCoin->ValueType, ValueType::Ad);
    EXPECT_GT(freeCoin->Reward, 0);

    int adLooks = 0;
    // Sorts a look into one of three cases: the default must cost 0 gold, any other gold look must
    // cost more than the dearest item, and a look with another value type is only counted. The
    // ASSERT leaves just the lambda, so the remaining looks are still checked after a missing
    // price.
    auto checkLook = [&](const PriceData* p, const std::string& name, bool isDefault) {
        ASSERT_NE(p, nullptr) << name;
        if (isDefault) {
            EXPECT_EQ(p->ValueType, ValueType::Gold) << name;
            EXPECT_EQ(p->Price, 0) << name << " is the free default";
        } else if (p->ValueType == ValueType::Gold) {
            EXPECT_GT(p->Price, dearestItem) << name << " should cost more than any item";
        } else {
            ++adLooks;
        }
    };
    // Goes through the enum's name table and not a list written here, so a skin added to that
    // table needs a price before this test passes.
    for (auto& [name, skin] : *engine::EnumNames<SkinType>::Get())
        checkLook(prices->GetPriceData(skin), std::string(name), skin == SkinType::Fruit);
    for (auto& [name, bg] : *engine::EnumNames<BGType>::Get())
        checkLook(prices->GetPriceData(bg), std::string(name), bg == BGType::Kitchen);
    EXPECT_GT(adLooks, 0);
}

TEST_F(AuthoredTables, CalendarHasFourteenDaysThatBuildUpToDaySevenAndFourteen) {
    const auto* calendar = data->GetTable<TableDailyAttendance>();
    ASSERT_EQ(calendar->DailyAttendance.size(), 14u);
    // Tests a range, so it depends on the Gold values standing next to each other in the enum; a
    // value inserted between them would count as coins.
    auto coins = [](RewardType t) { return t >= RewardType::Gold_01 && t <= RewardType::Gold_04; };
    int skinDays = 0;
    // Coins of the latest ordinary coin day. It is not reset after day 7, and the amounts of days
    // 7 and 14 never enter it. If day 6 gives 200, day 7 must give more than 200, while day 8
    // needs only 200 again.
    int32_t lastCoins = 0;
    for (int32_t day = 1; day <= 14; ++day) {
        const DailyAttendance* d = calendar->GetDailyAttendance(day);
        ASSERT_NE(d, nullptr) << "day " << day;
        ASSERT_EQ(d->Day, day);
        if (d->RewardItemType == RewardType::Skin) {
            ++skinDays;
            const auto skin = static_cast<SkinType>(d->RewardItemValue);
            // For a skin day the value is the skin's number. A name that is just that number
            // written out is taken to mean that the enum has no such skin.
            EXPECT_NE(engine::EnumName(skin), std::to_string(d->RewardItemValue))
                << "day " << day << ": no such skin";
            EXPECT_NE(skin, SkinType::Fruit) << "day " << day << ": everyone owns the default skin";
            // A skin day also has to offer an alternative of another kind, with an amount above
            // zero.
            EXPECT_NE(d->AlternativeRewardItemType, RewardType::None) << "day " << day;
            EXPECT_NE(d->AlternativeRewardItemType, RewardType::Skin) << "day " << day;
            EXPECT_GT(d->AlternativeRewardValue, 0) << "day " << day;
        } else {
            EXPECT_NE(d->RewardItemType, RewardType::None) << "day " << day;
            EXPECT_GT(d->RewardItemValue, 0) << "day " << day;
        }
        // Coin gifts never shrink from one day to the next, and the week's last day tops them all.
        const bool weekEnd = day == 7 || day == 14;
        // The main reward counts if it is coins, otherwise the alternative, so a skin day with a
        // coin alternative takes part in the comparison. A day with neither gives 0.
        const int32_t dayCoins = coins(d->RewardItemType)              ? d->RewardItemValue
                                 : coins(d->AlternativeRewardItemType) ? d->AlternativeRewardValue
                                                                       : 0;
        // Days without coins are skipped here and leave lastCoins alone. A week's last day gets no
        // such exemption: with 0 coins it fails the check below, as 0 is never greater than
        // lastCoins.
        if (dayCoins > 0 && !weekEnd) {
            EXPECT_GE(dayCoins, lastCoins) << "day " << day;
            lastCoins = dayCoins;
        }
        if (weekEnd) {
            EXPECT_GT(dayCoins, lastCoins) << "day " << day;
        }
    }
    EXPECT_GE(skinDays, 1);
}

TEST_F(AuthoredTables, OpponentNamesAreManyDistinctAndFitANamePlate) {
    const auto* names = data->GetTable<TableNickname>();
    ASSERT_GE(names->NameList.size(), 60u);
    std::set<std::string> distinct;
    // The rule player nicknames follow, so opponents look like players and render in every font.
    const std::regex nickname("[A-Za-z0-9]{2,12}");
    for (const NicknameData& n : names->NameList) {
        // regex_match has to cover the whole name, so a space, an accent or a thirteenth character
        // fails it.
        EXPECT_TRUE(std::regex_match(n.Name, nickname)) << n.Name;
        // insert reports false when the name is already in the set. The comparison is
        // case-sensitive, so "Ann" and "ann" count as two names.
        EXPECT_TRUE(distinct.insert(n.Name).second) << n.Name << " is listed twice";
    }
}

}  // namespace
