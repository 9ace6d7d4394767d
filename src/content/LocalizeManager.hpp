// The display language. The device's system language picks one of three font sets; every text's
// words come from the English column of the language table whatever the language.
// Texts and their items arrive with the localisation work; the language choice is made here.
#pragma once

#include <cstdint>

#include "app/SceneSingleton.hpp"

enum class LanguageType : int32_t { NONE = -1, ENG = 0, KOR = 1, JP = 2 };

class LocalizeManager : public SceneSingleton<LocalizeManager> {
public:
    void Load(std::function<void()> complete) override;
    void LoadTableComplete();
    void SetLanguage();

    LanguageType CurrentLanguage = LanguageType::NONE;
    bool IsLoadComplete() const { return m_loadComplete; }

private:
    bool m_loadComplete = false;
};
