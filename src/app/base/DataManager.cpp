/*
 * Turns the configured asset list into loaded tables. Table classes register a factory under their
 * name, and Load looks each asset's type up there, then creates, reads, initialises and checks the
 * table. Faulty entries are logged, and complete is still called.
 */
#include "app/base/DataManager.hpp"

#include <spdlog/spdlog.h>

std::map<std::string, TableRegistry::Factory>& TableRegistry::Factories() {
    // A function-local static is built on first use, so static initialisers in other source files
    // can register in whatever order they run.
    static std::map<std::string, Factory> factories;
    return factories;
}

bool TableRegistry::Register(const std::string& className, Factory factory) {
    Factories()[className] = std::move(factory);
    return true;
}

void ExcelImporterRoot::DebugErrorLog(const std::string& errorLog) const {
    spdlog::error("Table Error!!!!!! : {} : {}", detail::DemangledName(typeid(*this).name()), errorLog);
}

void from_json(const nlohmann::json& j, DataManager::TableAsset& t) {
    j.at("type").get_to(t.type);
    j.at("path").get_to(t.path);
}

void DataManager::Load(std::function<void()> complete) {
    m_tables.clear();
    m_tableDictionary.clear();
    for (const auto& asset : m_tableAssets) {
        auto& factories = TableRegistry::Factories();
        auto it = factories.find(asset.type);
        if (it == factories.end()) {
            spdlog::error("DataManager: no table class '{}' (listed for {})", asset.type, asset.path);
            continue;
        }
        // Keyed by type, not path: a second entry of the same type is skipped even if it names
        // another file.
        if (m_tableDictionary.count(asset.type)) {
            spdlog::error("DataManager: table '{}' is listed twice; the first one is kept", asset.type);
            continue;
        }
        auto table = it->second();
        std::string error;
        if (!table->Read(asset.path, &error)) {
            // The game goes on with an empty table: lookups answer none.
            table->DebugErrorLog(error);
        }
        // Both also run after a failed Read, so they must accept an empty table.
        table->Initialize();
        table->Check();
        // Take the pointer before the move below empties table.
        m_tableDictionary[asset.type] = table.get();
        m_tables.push_back(std::move(table));
    }
    complete();
}

static const bool kRegistered = engine::RegisterComponent<DataManager>(
    "DataManager", [](auto& t) { t.Field("m_tables", &DataManager::m_tableAssets); });
