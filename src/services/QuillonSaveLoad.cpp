#include "services/QuillonSaveLoad.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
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
    ReadKeyCheck();
    complete();
}

std::string QuillonSaveLoad::KeyCheck(const std::string& password) {
    static constexpr char kLabel[] = "vexa-dorrin-dorrin record key check v1";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
              reinterpret_cast<const unsigned char*>(kLabel), sizeof kLabel - 1, mac, &length))
        return {};
    // Sixteen bytes tell keys apart; the rest would only say more about the key.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length && i < 16; ++i) {
        text += kHex[mac[i] >> 4];
        text += kHex[mac[i] & 15];
    }
    return text;
}

void QuillonSaveLoad::ReadKeyCheck() {
    m_keyState = KeyState::Unknown;
    m_keyCheckStored = false;
    m_undecided.clear();
    if (!PasswordUsable()) return;
    // Either copy of the check value naming this key settles it: a damaged copy must not make the
    // records look like another key's.
    const std::string ours = KeyCheck(SAVEDATA_PASSWORD);
    const auto primary = GetData(kKeyCheckKey);
    const auto backup = GetData(GetKey(kKeyCheckKey, true));
    if ((primary && *primary == ours) || (backup && *backup == ours)) {
        m_keyState = KeyState::Ours;
        // A copy that is missing or damaged is written again with the next record.
        m_keyCheckStored = primary == backup;
        return;
    }
    if ((!primary || primary->empty()) && (!backup || backup->empty())) return;
    m_keyState = KeyState::Foreign;
    spdlog::error(
        "QuillonSaveLoad: the saved records were written with a different save key; they are kept "
        "untouched and nothing is saved this run (start with the key that wrote them to get them back)");
}

void QuillonSaveLoad::AdoptKey() {
    m_keyState = KeyState::Ours;
    spdlog::info("QuillonSaveLoad: the saved records are this key's; its check value is recorded");
    StoreKeyCheck();
    // They failed under the key that wrote the store.
    for (const auto& copyKey : m_undecided) Damaged(copyKey, "it does not decrypt");
    m_undecided.clear();
}

bool QuillonSaveLoad::StoreKeyCheck() {
    if (m_keyCheckStored) return true;
    const std::string check = KeyCheck(SAVEDATA_PASSWORD);
    if (check.empty()) return false;
    m_keyCheckStored =
        Prefs().SetString(kKeyCheckKey, check) && Prefs().SetString(GetKey(kKeyCheckKey, true), check);
    return m_keyCheckStored;
}

void QuillonSaveLoad::FinishLoad() {
    if (m_keyState != KeyState::Unknown || !PasswordUsable()) return;
    if (m_undecided.empty()) {
        m_keyState = KeyState::Ours;  // a new store: written by this key from now on
        StoreKeyCheck();
        return;
    }
    m_keyState = KeyState::Foreign;
    spdlog::error(
        "QuillonSaveLoad: none of the {} saved copies decrypts with this save key; they are kept untouched "
        "as another key's and nothing is saved this run",
        m_undecided.size());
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
    // Another key's records are not even looked at: they wait for their key.
    if (m_keyState == KeyState::Foreign) return std::nullopt;
    const std::string copyKey = GetKey(key, isBackup);
    const auto text = GetData(copyKey);
    if (!text || text->empty()) return std::nullopt;
    // The cipher answers "" for anything it cannot decrypt; a stored record is never "".
    const std::string json = AESCipher::AES256_decrypt(*text, SAVEDATA_PASSWORD);
    if (json.empty()) {
        if (m_keyState == KeyState::Ours)
            Damaged(copyKey, "it does not decrypt");
        else
            m_undecided.push_back(copyKey);
        return std::nullopt;
    }
    if (m_keyState == KeyState::Unknown) AdoptKey();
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
    if (m_keyState == KeyState::Foreign) return false;
    // A store this key writes to says so first, so no later run mistakes its records for damage.
    if (m_keyState == KeyState::Unknown) m_keyState = KeyState::Ours;
    if (!StoreKeyCheck()) return false;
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
