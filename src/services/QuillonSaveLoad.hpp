// The encrypted record store on top of the preference store.
//
// A record is kept as compact JSON, AES-256-CBC encrypted (AESCipher, key SAVEDATA_PASSWORD from the
// deployment setting "SaveDataPassword") and stored as Base64 text under its type name, with a second
// copy under the name followed by ".bac". Reading falls back from a missing or damaged primary copy to
// the backup, and from there to a brand-new record: the caller always gets a usable record. A damaged
// copy (one that does not decrypt, or whose JSON does not read) is deleted when found, so it is
// reported once.
//
// A record type can be saved only once it has been loaded: loading registers the key it was read
// under. Writes are not flushed here; the records' owner decides when the store reaches the disk.
// When SAVEDATA_PASSWORD is not a usable key nothing is read or written, and nothing is deleted:
// stored records must survive a build with a broken setting. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "app/base/SceneSingleton.hpp"
#include "services/SaveData.hpp"

class QuillonSaveLoad : public SceneSingleton<QuillonSaveLoad> {
public:
    static inline std::string SAVEDATA_PASSWORD;

    void Initialize() override;
    // Forgets the keys registered so far, then completes at once.
    void Load(std::function<void()> complete) override;

    // The record stored under `key` (or its backup first, when `isBackup`); never fails.
    template <class T>
    T LoadData(const std::string& key, bool isBackup) {
        static_assert(std::is_base_of_v<::SaveData, T>, "LoadData reads SaveData records");
        for (bool backup = isBackup;; backup = true) {
            if (auto document = ReadDocument(key, backup)) {
                // A fresh record for every copy: a copy that fails half-way must leave nothing behind.
                T record;
                try {
                    record.FromJson(*document);
                    Loaded(record, key);
                    return record;
                } catch (const std::exception& e) {
                    Damaged(GetKey(key, backup), e.what());
                }
            }
            if (backup) break;
        }
        T record;
        record.Initialize();
        Register(record, key);
        return record;
    }

    // Writes `data` under the key its type was loaded under (or that key's backup); false when its
    // type was never loaded or the write failed.
    bool SaveData(const ::SaveData& data, bool isBackup);

    static std::string GetKey(const ::SaveData& data) { return data.TypeName(); }
    static std::string GetKey(const std::string& key, bool isBackup) { return isBackup ? key + ".bac" : key; }
    static bool Exists(const std::string& key);
    static std::optional<std::string> GetData(const std::string& key);
    static void DeleteData(const std::string& key);
    // Every key of the preference store, the game services' own included.
    static void DeleteAllData();

private:
    // The JSON of one copy; none when it is absent, empty or damaged (a damaged copy is deleted).
    std::optional<nlohmann::json> ReadDocument(const std::string& key, bool isBackup);
    void Damaged(const std::string& copyKey, const char* why);
    void Loaded(const ::SaveData& record, const std::string& key);
    void Register(const ::SaveData& record, const std::string& key);
    static bool PasswordUsable();

    std::map<std::string, std::string> m_dataKeyDictionary;
};
