/*
 * Stores the settings as JSON through recordjson and repairs them after loading.
 */
#include "player/UserSettingsData.hpp"

#include <algorithm>

#include "player/RecordJson.hpp"

nlohmann::ordered_json UserSettingsData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserSettingsData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserSettingsData");
}

// A volume of 130 becomes 100 and -5 becomes 0; a language of 7 becomes automatic.
void UserSettingsData::AfterLoad() {
    MusicVolume = std::clamp(MusicVolume, 0, 100);
    SoundVolume = std::clamp(SoundVolume, 0, 100);
    // Three languages (0..2) or automatic.
    if (Language < kAutomaticLanguage || Language > 2) Language = kAutomaticLanguage;
}
