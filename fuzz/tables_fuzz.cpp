// libFuzzer target: arbitrary workbook text for each of the game's tables (prices, language,
// nicknames, daily attendance). The first byte picks the table; the rest is the file's text. A read
// either fills the table or leaves it empty, and the lookups then answer what they hold.
//
// Crashes, sanitizer reports and these checks are failures:
// - reading never throws;
// - a read that fails leaves no rows behind (a table is never half-read).
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_tables
// Run:   ./build/fuzz/fuzz_tables -max_len=8192 fuzz/corpus/tables/
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "content/TableDailyAttendance.hpp"
#include "content/TableLanguage.hpp"
#include "content/TableNickname.hpp"
#include "content/TablePrice.hpp"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Price(const nlohmann::json& book) {
    TablePrice t;
    std::string error;
    if (!t.ReadWorkbook(book, "fuzz", &error)) {
        Check(t.Item.empty() && t.Skin.empty() && t.BG.empty());
        return;
    }
    t.Initialize();
    t.Check();
    for (int i = -1; i <= 4; ++i) t.GetPriceData(static_cast<ShopItemType>(i));
    for (int i = -1; i <= 3; ++i) {
        t.GetPriceData(static_cast<SkinType>(i));
        t.GetPriceData(static_cast<BGType>(i));
    }
}

void Language(const nlohmann::json& book) {
    TableLanguage t;
    std::string error;
    if (!t.ReadWorkbook(book, "fuzz", &error)) {
        Check(t.UI.empty() && t.Tutorial.empty() && t.Noti.empty());
        return;
    }
    t.Initialize();
    t.Check();
    for (const auto& row : t.UI) t.GetLangaugeData(row.ID);
    t.GetLangaugeData("");
}

void Nickname(const nlohmann::json& book) {
    TableNickname t;
    std::string error;
    if (!t.ReadWorkbook(book, "fuzz", &error)) {
        Check(t.NameList.empty());
        return;
    }
    t.Initialize();
    t.Check();
    std::mt19937 random(7);
    for (int32_t count : {-1, 0, 3, 40}) t.GetRandomNicknameList(count, random);
}

void Attendance(const nlohmann::json& book) {
    TableDailyAttendance t;
    std::string error;
    if (!t.ReadWorkbook(book, "fuzz", &error)) {
        Check(t.DailyAttendance.empty());
        return;
    }
    t.Initialize();
    t.Check();
    for (int32_t day = -1; day <= TableDailyAttendance::kDayCount + 1; ++day) t.GetDailyAttendance(day);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(std::getenv("VDD_FUZZ_LOG") ? spdlog::level::debug : spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const nlohmann::json book = nlohmann::json::parse(text, nullptr, false, true);
    if (book.is_discarded()) return 0;
    try {
        switch (data[0] % 4) {
            case 0:
                Price(book);
                break;
            case 1:
                Language(book);
                break;
            case 2:
                Nickname(book);
                break;
            default:
                Attendance(book);
                break;
        }
    } catch (...) {
        std::abort();  // the readers report content errors, they do not throw
    }
    return 0;
}
