/*
 * Loads three sheets of texts and merges them into one lookup by identifier. The rows stay in
 * their sheet lists after a read, and Initialize must run before GetLangaugeData finds them.
 */
#include "content/TableLanguage.hpp"

#include "content/TableReader.hpp"

namespace {
void ReadRow(TableRow& row, LangaugeData& d) {
    row.Identifier("ID", d.ID);
    row.Text("KOR", d.KOR);
    row.Text("ENG", d.ENG);
    row.Text("JP", d.JP);
}
}  // namespace

bool TableLanguage::Read(const std::string& assetPath, std::string* error) {
    auto book = table::LoadWorkbook(assetPath, error);
    if (!book) {
        // A failed load empties the three lists, so no texts of an earlier read remain in them.
        Clear();
        return false;
    }
    return ReadWorkbook(*book, assetPath, error);
}

void TableLanguage::Clear() {
    UI.clear();
    Tutorial.clear();
    Noti.clear();
}

bool TableLanguage::ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error) {
    return table::ReadSheets<LangaugeData>(
        book, where, {{"UI", &UI}, {"Tutorial", &Tutorial}, {"Noti", &Noti}}, &ReadRow, error);
}

void TableLanguage::Initialize() {
    m_dataDictionary.clear();
    // The order decides which row survives a repeated identifier: UI before Tutorial before Noti.
    for (const auto* sheet : {&UI, &Tutorial, &Noti})
        for (const LangaugeData& d : *sheet)
            if (!m_dataDictionary.emplace(d.ID, d).second)
                DebugErrorLog("text identifier '" + d.ID + "' is listed twice; the first row is kept");
}

const LangaugeData* TableLanguage::GetLangaugeData(const std::string& id) const {
    auto it = m_dataDictionary.find(id);
    // The pointer goes stale at the next Initialize, which clears the dictionary.
    return it == m_dataDictionary.end() ? nullptr : &it->second;
}

static const bool kRegistered =
    TableRegistry::Register("TableLanguage", [] { return std::make_unique<TableLanguage>(); });
