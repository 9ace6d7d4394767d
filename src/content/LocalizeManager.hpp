// The display language and the texts of the language table.
//
// The device's system language picks one of three languages in Load, unless the player chose one
// (ChooseLanguage, applied at once to every text; NONE goes back to the system's); the
// language only picks the font set, while every text's words come from the English column of the
// language table (GetLanguage). Localised texts register themselves (AddItem) when they are created
// (also before Load: they are then brought up to date by Load) and unregister (RemoveItem) before they
// die; the manager keeps no text alive and never touches one after it was removed. Items added or
// removed while the language is being applied take effect safely: a removed item is not called, an
// added one is brought up to date on its own.
//
// A text identifier without a row never stops the game: GetLanguage logs the identifier once and
// answers the empty string.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Template.hpp"

enum class LanguageType : int32_t { NONE = -1, ENG = 0, KOR = 1, JP = 2 };

VDD_ENUM_NAMES(LanguageType, {{"NONE", LanguageType::NONE},
                              {"ENG", LanguageType::ENG},
                              {"KOR", LanguageType::KOR},
                              {"JP", LanguageType::JP}});

// A text that follows the language: the interface's localised text element implements it.
class ILocalizedText {
public:
    virtual ~ILocalizedText() = default;
    virtual void SetLanguage(LanguageType language) = 0;
};

class LocalizeManager : public SceneSingleton<LocalizeManager> {
public:
    void Load(std::function<void()> complete) override;
    void LoadTableComplete();
    // Applies the current language to every registered text, in registration order (once loaded).
    void SetLanguage();
    // The player's choice: one of the three languages, or NONE for the system's; applied at once.
    void ChooseLanguage(LanguageType language);
    static LanguageType SystemLanguage();

    // Registers a text; once loaded it gets the current language at once. False for none. Adding
    // a text twice keeps one registration.
    bool AddItem(ILocalizedText* item);
    void RemoveItem(ILocalizedText* item);

    // The English text of row `id`; "" (the identifier logged once) when there is no such row or
    // no language table.
    std::string GetLanguage(const std::string& id);

    LanguageType CurrentLanguage = LanguageType::NONE;
    bool IsLoadComplete() const { return m_loadComplete; }
    const std::vector<ILocalizedText*>& itemList() const { return m_itemList; }

private:
    bool m_loadComplete = false;
    std::vector<ILocalizedText*> m_itemList;
    bool m_applying = false;              // SetLanguage is walking m_itemList
    bool m_removedWhileApplying = false;  // entries were blanked and must be compacted
    std::set<std::string> m_loggedMissing;
};
