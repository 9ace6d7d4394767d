// The desktop settings beside the player's options: volumes, language, focus pause and the
// colour-blind marks. A record of its own (key "UserSettingsData") so that the options record keeps
// the form older builds read; like the options it is not important (written on the full cadence, at
// pause and at quit). Values read from a damaged or hand-edited record are brought into range.
#pragma once

#include <cstdint>

#include "services/SaveData.hpp"

class UserSettingsData : public SaveData {
public:
    static constexpr int32_t kAutomaticLanguage = -1;  // follow the system, as a first start does

    int32_t MusicVolume = 100;              // percent
    int32_t SoundVolume = 100;              // percent
    int32_t Language = kAutomaticLanguage;  // a LanguageType value, or automatic
    bool PauseOnFocusLoss = true;
    bool ColourBlind = false;

    std::string TypeName() const override { return "UserSettingsData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;
    void AfterLoad() override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("MusicVolume", s.MusicVolume);
        visit("SoundVolume", s.SoundVolume);
        visit("Language", s.Language);
        visit("PauseOnFocusLoss", s.PauseOnFocusLoss);
        visit("ColourBlind", s.ColourBlind);
    }
};
