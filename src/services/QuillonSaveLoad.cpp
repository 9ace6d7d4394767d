#include "services/QuillonSaveLoad.hpp"

#include <spdlog/spdlog.h>

#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "services/AESCipher.hpp"

namespace {
platform::IPreferenceStore& Prefs() {
    return *platform::Services().prefs;
}
}  // namespace

void QuillonSaveLoad::Initialize() {
    SceneSingleton::Initialize();
    SAVEDATA_PASSWORD = platform::Services().deployment->GetString("SaveDataPassword");
}

void QuillonSaveLoad::Load(std::function<void()> complete) {
    m_dataKeyDictionary.clear();
    complete();
}

bool QuillonSaveLoad::PasswordUsable() {
    if (SAVEDATA_PASSWORD.empty())
        SAVEDATA_PASSWORD = platform::Services().deployment->GetString("SaveDataPassword");
    if (SAVEDATA_PASSWORD.size() == AESCipher::KeySize) return true;
    // Never the value itself: it is a secret.
    spdlog::error(
        "QuillonSaveLoad: the SaveDataPassword setting is not a {}-byte key; records are neither "
        "read nor written",
        AESCipher::KeySize);
    return false;
}

std::optional<nlohmann::json> QuillonSaveLoad::ReadDocument(const std::string& key, bool isBackup) {
    // Reading with a wrong key would take every copy for damaged and delete it.
    if (!PasswordUsable()) return std::nullopt;
    const std::string copyKey = GetKey(key, isBackup);
    const auto text = GetData(copyKey);
    if (!text || text->empty()) return std::nullopt;
    // The cipher answers "" for anything it cannot decrypt; a stored record is never "".
    const std::string json = AESCipher::AES256_decrypt(*text, SAVEDATA_PASSWORD);
    if (json.empty()) {
        Damaged(copyKey, "it does not decrypt");
        return std::nullopt;
    }
    try {
        auto document = nlohmann::json::parse(json);
        if (document.is_object()) return document;
        Damaged(copyKey, "it is not a JSON object");
    } catch (const std::exception& e) {
        Damaged(copyKey, e.what());
    }
    return std::nullopt;
}

void QuillonSaveLoad::Damaged(const std::string& copyKey, const char* why) {
    spdlog::warn("QuillonSaveLoad: {} is damaged ({}); deleted", copyKey, why);
    DeleteData(copyKey);
}

void QuillonSaveLoad::Loaded(const ::SaveData& record, const std::string& key) {
    spdlog::info("Deserialize Complete : {}", key);
    Register(record, key);
}

void QuillonSaveLoad::Register(const ::SaveData& record, const std::string& key) {
    m_dataKeyDictionary.try_emplace(GetKey(record), key);
}

bool QuillonSaveLoad::SaveData(const ::SaveData& data, bool isBackup) {
    const auto registered = m_dataKeyDictionary.find(GetKey(data));
    if (registered == m_dataKeyDictionary.end()) {
        spdlog::error("QuillonSaveLoad: {} was never loaded, so it has no key; not saved", GetKey(data));
        return false;
    }
    if (!PasswordUsable()) return false;
    const std::string text = AESCipher::AES256_encrypt(data.ToJson().dump(), SAVEDATA_PASSWORD);
    // An empty text would read back as "no record" and lose the player's data.
    if (text.empty()) {
        spdlog::error("QuillonSaveLoad: {} could not be encrypted; not saved", GetKey(data));
        return false;
    }
    return Prefs().SetString(GetKey(registered->second, isBackup), text);
}

bool QuillonSaveLoad::Exists(const std::string& key) {
    return Prefs().HasKey(key);
}

std::optional<std::string> QuillonSaveLoad::GetData(const std::string& key) {
    return Prefs().GetString(key);
}

void QuillonSaveLoad::DeleteData(const std::string& key) {
    Prefs().DeleteKey(key);
}

void QuillonSaveLoad::DeleteAllData() {
    Prefs().DeleteAll();
}

static const bool kRegistered = engine::RegisterComponent<QuillonSaveLoad>("QuillonSaveLoad");
