/*
 * Turns workbook JSON into typed values and gives up at the first thing that does not fit.
 * LoadWorkbook parses the file, and ReadSheet walks one sheet, handing each row to a callback as a
 * TableRow. The column readers return nothing; a failure is stored in the row, and ReadSheet looks
 * for it once the callback is done.
 */
#include "content/TableReader.hpp"

#include <limits>

#include "engine/Assets.hpp"

// Null means that an error is already recorded, either an earlier one or the missing column noted
// here, so callers just return.
const nlohmann::json* TableRow::Cell(const char* column) {
    if (!m_error.empty()) return nullptr;
    auto it = m_row.find(column);
    if (it == m_row.end()) {
        Fail(column, "missing column");
        return nullptr;
    }
    return &*it;
}

void TableRow::Fail(const char* column, const std::string& what) {
    if (m_error.empty()) m_error = m_where + "." + column + ": " + what;
}

void TableRow::Text(const char* column, std::string& out) {
    const nlohmann::json* cell = Cell(column);
    if (!cell) return;
    if (!cell->is_string()) return Fail(column, "expected a text, found " + cell->dump());
    out = cell->get<std::string>();
}

void TableRow::Identifier(const char* column, std::string& out) {
    Text(column, out);
    // A failed Text leaves `out` as it was, so its emptiness means something only while the row is
    // ok.
    if (ok() && out.empty()) Fail(column, "must not be empty");
}

void TableRow::Integer(const char* column, int32_t& out) {
    const nlohmann::json* cell = Cell(column);
    if (!cell) return;
    // The test goes by how the number is written: 3 passes, 3.0 is refused.
    if (!cell->is_number_integer()) return Fail(column, "expected a whole number, found " + cell->dump());
    // Unsigned values above the signed range come out negative from get<long long>: test both.
    if (cell->is_number_unsigned() &&
        cell->get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()))
        return Fail(column, "out of the 32-bit range: " + cell->dump());
    // The conversion is exact now that large unsigned values are gone: 2147483648 was refused
    // above, -2147483649 is refused below.
    const long long v = cell->get<long long>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return Fail(column, "out of the 32-bit range: " + cell->dump());
    out = static_cast<int32_t>(v);
}

namespace table {

std::optional<nlohmann::json> LoadWorkbook(const std::string& assetPath, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<nlohmann::json> {
        if (error) *error = assetPath + ": " + what;
        return std::nullopt;
    };
    const auto text = engine::Assets::ReadText(assetPath);
    if (!text) return fail("cannot read the file");
    nlohmann::json book;
    try {
        book = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        // The message gives line and column.
        return fail(e.what());
    }
    if (!book.is_object()) return fail("expected an object with one array per sheet");
    return book;
}

bool ReadSheet(const nlohmann::json& book, const std::string& where, const char* sheet,
               const std::function<void(TableRow&)>& readRow, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = where + ": " + what;
        return false;
    };
    auto it = book.find(sheet);
    if (it == book.end()) return fail(std::string("missing sheet '") + sheet + "'");
    if (!it->is_array()) return fail(std::string("sheet '") + sheet + "' must be an array of rows");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string place = std::string(sheet) + "[" + std::to_string(i) + "]";
        const nlohmann::json& row = (*it)[i];
        if (!row.is_object()) return fail(place + ": expected a row object, found " + row.dump());
        // For row 2 of Skin in a.json the prefix is "a.json: Skin[2]", to which Fail adds the
        // column. The reader only refers to the row, so it must not outlive `book`.
        TableRow reader(row, std::string(where).append(": ").append(place));
        readRow(reader);
        if (!reader.ok()) {
            // The row's error already begins with `where`; going through fail would name the file
            // twice. The callback of ReadSheets has pushed the bad row by now, which is why
            // ReadSheets clears its lists on failure.
            if (error) *error = reader.error();
            return false;
        }
    }
    return true;
}

}  // namespace table
