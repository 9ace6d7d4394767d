// LocalizeItem: makes the text element on its object follow the language.
//
// When created it remembers the object's text element and the index of the element's current
// material in the English font set (TextFontManager), and registers with LocalizeManager, which
// applies the language at once if it is already chosen (so a popup opened later gets the current
// font as it is created). SetLanguage(language): switches the element to that language's font when
// it shows another one, together with the language's material at the remembered index (an element
// already in the right font keeps its material); then, if m_wordCode names a row of the language
// table, sets the row's English text. Without a row the template text stays.
#pragma once

#include <cstdint>
#include <string>

#include "content/LocalizeManager.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class Text;
}

class LocalizeItem : public engine::Component, public ILocalizedText {
public:
    void SetLanguage(LanguageType language) override;

    void Awake() override;
    void OnDestroy() override;

    std::string m_wordCode;  // template setting; empty for texts that only need the font switch
    engine::Ref<engine::ui::Text> m_text;
    int32_t m_fontMatIndex = 0;

private:
    bool m_registered = false;
};
