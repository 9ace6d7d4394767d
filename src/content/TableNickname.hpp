// The pool of opponent names for the race event (sheet NameList, one name a row).
//
// GetRandomNicknameList(count) draws count + 1 distinct names at random (the race asks for 4 and uses
// positions 1 to 4). A name listed twice counts once. When the pool has fewer distinct names than
// asked for, the draw cannot succeed: it answers every distinct name in random order (so the list
// is shorter than asked) and logs that once per table, instead of drawing for ever.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/base/DataManager.hpp"

struct NicknameData {
    std::string Name;
};

class TableNickname : public ExcelImporterRoot {
public:
    std::vector<NicknameData> NameList;

    bool Read(const std::string& assetPath, std::string* error) override;
    bool ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error);
    void Initialize() override;

    // A new list of count + 1 distinct names (empty for a negative count); see above when short.
    std::vector<std::string> GetRandomNicknameList(int32_t count);
    // The same with the caller's generator (seeded draws).
    std::vector<std::string> GetRandomNicknameList(int32_t count, std::mt19937& random);

private:
    int32_t m_nameCount = 0;
    size_t m_distinctCount = 0;
    bool m_shortLogged = false;
    std::mt19937 m_random{std::random_device{}()};
};
