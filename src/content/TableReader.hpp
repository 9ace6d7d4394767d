// Reading an authored workbook: one JSON file holding an object with one array per sheet, each
// element one row whose keys are the column names:
//   { "UI": [ { "ID": "UI_Loading", "KOR": "...", "ENG": "Loading", "JP": "..." } ], "Noti": [ ... ] }
// Every sheet a table expects must be present (it may be empty) and every expected column must be in
// every row with the right type; other keys are ignored (spreadsheet exports carry comment columns).
// Errors name the file and the place ("tables/TablePrice.json: Skin[2].Price: ..."). A reader stops
// at the first error; the table then throws its rows away, so a damaged file gives an empty table
// rather than a half-read one.
#pragma once

#include <vector>

#include <utility>

#include <initializer_list>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Template.hpp"

// One row of a sheet, read column by column. The first failed read is kept; later reads do nothing.
class TableRow {
public:
    TableRow(const nlohmann::json& row, std::string where) : m_row(row), m_where(std::move(where)) {}

    // A text column.
    void Text(const char* column, std::string& out);
    // A text column that must not be empty (identifiers, names).
    void Identifier(const char* column, std::string& out);
    // A 32-bit integer column.
    void Integer(const char* column, int32_t& out);
    // An enumeration column: a member name, or the number of a member.
    template <class E>
    void Enum(const char* column, E& out) {
        const nlohmann::json* cell = Cell(column);
        if (!cell) return;
        std::optional<E> value;
        if (cell->is_string()) {
            value = engine::EnumFromName<E>(cell->get<std::string>());
        } else if (cell->is_number_integer()) {
            if (auto* names = engine::EnumNames<E>::Get())
                for (auto& [name, member] : *names)
                    if (static_cast<long long>(member) == cell->get<long long>()) value = member;
        }
        if (!value) return Fail(column, "no member of its enumeration: " + cell->dump());
        out = *value;
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    const nlohmann::json* Cell(const char* column);
    void Fail(const char* column, const std::string& what);

    const nlohmann::json& m_row;
    std::string m_where;
    std::string m_error;
};

namespace table {

// Reads and parses a workbook file (a path under the asset folder, or absolute). None, with `error`
// naming the file, when it is missing, is not JSON, or is not an object of sheets.
std::optional<nlohmann::json> LoadWorkbook(const std::string& assetPath, std::string* error);

// Calls readRow for every row of `sheet`, in order, stopping at the first bad row. `where` names the
// file in error texts. False, with `error`, when the sheet is missing or not an array, a row is not
// an object, or readRow leaves the row in error.
bool ReadSheet(const nlohmann::json& book, const std::string& where, const char* sheet,
               const std::function<void(TableRow&)>& readRow, std::string* error);

// Reads several sheets of one row type, each into its own list, with one row reader. False (and
// every list emptied) at the first sheet that fails, so a table is never left half-read.
template <class Row>
bool ReadSheets(const nlohmann::json& book, const std::string& where,
                std::initializer_list<std::pair<const char*, std::vector<Row>*>> sheets,
                void (*readRow)(TableRow&, Row&), std::string* error) {
    for (const auto& entry : sheets) entry.second->clear();
    for (const auto& entry : sheets) {
        std::vector<Row>* rows = entry.second;
        const bool ok = ReadSheet(
            book, where, entry.first,
            [rows, readRow](TableRow& row) {
                Row r;
                readRow(row, r);
                rows->push_back(std::move(r));
            },
            error);
        if (!ok) {
            for (const auto& e : sheets) e.second->clear();
            return false;
        }
    }
    return true;
}

}  // namespace table
