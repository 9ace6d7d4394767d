// The display texts, one row per text identifier, in three sheets: UI (screens), Tutorial (item
// guides) and Noti (local notifications). Identifiers are unique across the sheets; a repeated one
// is a content error and the first row is kept. Every row carries the three languages, but the game
// shows the English column whatever the device language (the language only picks the font).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "app/base/DataManager.hpp"

struct LangaugeData {
    std::string ID;
    std::string KOR;
    std::string ENG;
    std::string JP;
};

class TableLanguage : public ExcelImporterRoot {
public:
    std::vector<LangaugeData> UI;
    std::vector<LangaugeData> Tutorial;
    std::vector<LangaugeData> Noti;

    bool Read(const std::string& assetPath, std::string* error) override;
    // Reads the sheets of an already parsed workbook; `where` names it in error texts.
    bool ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error);
    void Initialize() override;

    // The row with that identifier, or none.
    const LangaugeData* GetLangaugeData(const std::string& id) const;

private:
    void Clear();

    std::unordered_map<std::string, LangaugeData> m_dataDictionary;
};
