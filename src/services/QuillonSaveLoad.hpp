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
// stored records must survive a build with a broken setting.
//
// The store also keeps a check value of the key that wrote it (an HMAC of a fixed label under the
// key, never the key), under "RecordKeyCheck" and its ".bac" copy, so a different key is told apart
// from damage:
// - the check value names another key: no copy is read, written or deleted this run
//   (RefusesRecords()); the right key reads them all again;
// - it names this key: a copy that does not read is damaged and deleted, as above;
// - there is none (a store from before check values, or a new one): copies that do not decrypt are
//   set aside undecided; the first copy that reads adopts the key (the check value is written and the
//   undecided copies are deleted as damaged). FinishLoad() then decides the rest: copies that were
//   present but none read mean another key wrote them (refused, kept); no copies at all is a new
//   store, which this key now owns.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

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

    // Ends a load: decides a key that no copy settled (see above). Call after the last LoadData.
    void FinishLoad();
    // True when the stored records were written with another key: they are kept as they are.
    bool RefusesRecords() const { return m_keyState == KeyState::Foreign; }
    // The check value stored for `password` (hex text).
    static std::string KeyCheck(const std::string& password);
    static constexpr const char* kKeyCheckKey = "RecordKeyCheck";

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
    void ReadKeyCheck();
    void AdoptKey();
    bool StoreKeyCheck();

    enum class KeyState { Unknown, Ours, Foreign };
    std::map<std::string, std::string> m_dataKeyDictionary;
    KeyState m_keyState = KeyState::Unknown;
    bool m_keyCheckStored = false;
    std::vector<std::string> m_undecided;  // copies that did not decrypt before the key was settled
};
