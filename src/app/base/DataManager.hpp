// The registry of authored tables: each table asset named in the start scene is read, initialised
// and checked in order at start-up, and then found by its class. Tables are read-only afterwards.
// A table whose file is missing or damaged is logged (file and place) and kept empty: its lookups
// answer none and the game goes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/base/SceneSingleton.hpp"

// Base of every authored table (one workbook: one array per sheet).
class ExcelImporterRoot {
public:
    virtual ~ExcelImporterRoot() = default;
    // Builds the table's lookups from its rows.
    virtual void Initialize() {}
    // Validation hook, run after Initialize.
    virtual void Check() {}
    // Logs "Table Error!!!!!! : <table class> : <errorLog>".
    void DebugErrorLog(const std::string& errorLog) const;
    // Reads the rows from the table's file; false (with `error`) on a content error, and then the
    // table holds no rows at all.
    virtual bool Read(const std::string& assetPath, std::string* error) = 0;
};

// Table classes register a factory under their class name, so the scene can list them by name.
struct TableRegistry {
    using Factory = std::function<std::unique_ptr<ExcelImporterRoot>()>;
    static std::map<std::string, Factory>& Factories();
    static bool Register(const std::string& className, Factory factory);
};

class DataManager : public SceneSingleton<DataManager> {
public:
    struct TableAsset {
        std::string type;  // the table's class name
        std::string path;  // its file under the asset folder
    };

    void Load(std::function<void()> complete) override;

    template <class T>
    T* GetTable() const {
        auto it = m_tableDictionary.find(detail::DemangledName(typeid(T).name()));
        return it == m_tableDictionary.end() ? nullptr : dynamic_cast<T*>(it->second);
    }

    std::vector<TableAsset> m_tableAssets;  // scene setting

private:
    std::vector<std::unique_ptr<ExcelImporterRoot>> m_tables;
    std::map<std::string, ExcelImporterRoot*> m_tableDictionary;
};

void from_json(const nlohmann::json& j, DataManager::TableAsset& t);
