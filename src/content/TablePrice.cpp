/*
 * Loads price rows from a workbook into three lists, then indexes them by enumeration member for
 * lookup. Read, or ReadWorkbook for a book already parsed, fills the lists. Initialize has to run
 * after that, because GetPriceData consults only the maps built there. The maps hold copies of the
 * rows, so a reload shows in the lookups only after another Initialize.
 */
#include "content/TablePrice.hpp"

#include "content/TableReader.hpp"

namespace {
// No check is needed between columns: after a failed read the remaining ones do nothing, and
// ReadSheet then rejects the row.
void ReadRow(TableRow& row, PriceData& d) {
    row.Identifier("ItemType", d.ItemType);
    row.Enum("ValueType", d.ValueType);
    row.Integer("Price", d.Price);
    row.Integer("Reward", d.Reward);
}

// Skin and BG rows: unknown names and repeats are skipped silently (see the header).
template <class E>
void AddLooks(const std::vector<PriceData>& rows, std::map<E, PriceData>& out) {
    for (const PriceData& d : rows)
        if (auto type = engine::EnumFromName<E>(d.ItemType)) out.emplace(*type, d);
}

// The pointer leads into the map's own entry, so it must not be kept across an Initialize, which
// clears the map.
template <class E>
const PriceData* Find(const TablePrice& table, const std::map<E, PriceData>& map, E key, const char* sheet) {
    auto it = map.find(key);
    if (it != map.end()) return &it->second;
    table.DebugErrorLog(std::string(sheet) + ": no price for '" + engine::EnumName(key) + "'");
    return nullptr;
}
}  // namespace

bool TablePrice::Read(const std::string& assetPath, std::string* error) {
    auto book = table::LoadWorkbook(assetPath, error);
    if (!book) {
        // ReadSheets empties the lists itself, but it is not reached on this path, so rows from an
        // earlier read are dropped here.
        Clear();
        return false;
    }
    return ReadWorkbook(*book, assetPath, error);
}

void TablePrice::Clear() {
    Item.clear();
    Skin.clear();
    BG.clear();
}

bool TablePrice::ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error) {
    return table::ReadSheets<PriceData>(book, where, {{"Item", &Item}, {"Skin", &Skin}, {"BG", &BG}},
                                        &ReadRow, error);
}

void TablePrice::Initialize() {
    m_itemPriceDataDictionary.clear();
    m_skinPriceDataDictionary.clear();
    m_bgPriceDataDictionary.clear();
    for (const PriceData& d : Item) {
        const auto type = engine::EnumFromName<ShopItemType>(d.ItemType);
        if (!type) {
            DebugErrorLog("Item: '" + d.ItemType + "' is no shop item; prices not initialised past it");
            // Returning also skips both AddLooks calls: if the third Item row is bad, two goods
            // have prices and no skin or background does.
            return;
        }
        if (!m_itemPriceDataDictionary.emplace(*type, d).second) {
            DebugErrorLog("Item: '" + d.ItemType + "' is listed twice; prices not initialised past it");
            return;
        }
    }
    AddLooks(Skin, m_skinPriceDataDictionary);
    AddLooks(BG, m_bgPriceDataDictionary);
}

const PriceData* TablePrice::GetPriceData(BGType bgType) const {
    return Find(*this, m_bgPriceDataDictionary, bgType, "BG");
}

const PriceData* TablePrice::GetPriceData(SkinType skinType) const {
    return Find(*this, m_skinPriceDataDictionary, skinType, "Skin");
}

const PriceData* TablePrice::GetPriceData(ShopItemType itemType) const {
    return Find(*this, m_itemPriceDataDictionary, itemType, "Item");
}

static const bool kRegistered =
    TableRegistry::Register("TablePrice", [] { return std::make_unique<TablePrice>(); });
