/*
 * Reads a list of names and draws random ones from it without repeats. Initialize counts the rows
 * and the distinct names after a read; the draw relies on both counts, the first as its index
 * range and the second to tell whether enough names exist.
 */
#include "content/TableNickname.hpp"

#include <algorithm>
#include <unordered_set>

#include "content/TableReader.hpp"

bool TableNickname::Read(const std::string& assetPath, std::string* error) {
    auto book = table::LoadWorkbook(assetPath, error);
    if (!book) {
        NameList.clear();
        return false;
    }
    return ReadWorkbook(*book, assetPath, error);
}

bool TableNickname::ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error) {
    NameList.clear();
    const bool ok = table::ReadSheet(
        book, where, "NameList",
        [&](TableRow& row) {
            NicknameData d;
            row.Identifier("Name", d.Name);
            NameList.push_back(std::move(d));
        },
        error);
    if (!ok) NameList.clear();
    return ok;
}

void TableNickname::Initialize() {
    // Counts repeated rows too, because it bounds an index into NameList; a name listed twice is
    // therefore twice as likely on a given pick.
    m_nameCount = static_cast<int32_t>(NameList.size());
    std::unordered_set<std::string> distinct;
    for (const NicknameData& d : NameList) distinct.insert(d.Name);
    m_distinctCount = distinct.size();
}

std::vector<std::string> TableNickname::GetRandomNicknameList(int32_t count) {
    return GetRandomNicknameList(count, m_random);
}

std::vector<std::string> TableNickname::GetRandomNicknameList(int32_t count, std::mt19937& random) {
    std::vector<std::string> list;
    if (count < 0) return list;
    // A count of 4 asks for 5 names. Converting before adding keeps the largest int32_t from
    // overflowing.
    const size_t wanted = static_cast<size_t>(count) + 1;
    // An empty pool ends here as well, since at least one name is wanted, so the range below never
    // gets an upper bound of -1.
    if (wanted > m_distinctCount) {
        if (!m_shortLogged) {
            m_shortLogged = true;
            DebugErrorLog("NameList has " + std::to_string(m_distinctCount) + " distinct names, " +
                          std::to_string(wanted) + " were asked for; answering all of them");
        }
        std::unordered_set<std::string> seen;
        for (const NicknameData& d : NameList)
            if (seen.insert(d.Name).second) list.push_back(d.Name);
        std::shuffle(list.begin(), list.end(), random);
        return list;
    }
    // Enough distinct names exist, so re-drawing a name already taken always ends.
    std::uniform_int_distribution<int32_t> pick(0, m_nameCount - 1);
    while (list.size() < wanted) {
        const std::string& name = NameList[static_cast<size_t>(pick(random))].Name;
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    return list;
}

static const bool kRegistered =
    TableRegistry::Register("TableNickname", [] { return std::make_unique<TableNickname>(); });
