// The base of the player's persisted records.
//
// A record is a plain object with public fields. It is stored as compact JSON whose members are its
// fields in declaration order (enumerations as numbers); reading accepts any member order and keeps
// the constructed value for a missing member. Initialize() sets up a brand-new record (only when no
// stored copy could be read); AfterLoad() fixes a record up after every load, stored or new.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class SaveData {
public:
    virtual ~SaveData() = default;
    virtual void Initialize() {}
    virtual void AfterLoad() {}
    // The record's type name: its storage key ("UserData").
    virtual std::string TypeName() const = 0;
    virtual nlohmann::ordered_json ToJson() const = 0;
    // Throws on a malformed document (a member of the wrong kind); the store then falls back.
    virtual void FromJson(const nlohmann::json& j) = 0;

    // Marks this record changed; `direct` also writes its primary copy at once.
    void Save(bool direct = false);
};
