// The per-language font sets of localised texts.
//
// fontList (a scene setting) holds one TextFontInfo per language: a font family (resolved through
// fontconfig by the interface toolkit) and a list of materials, the visual styles a text can take.
// The material lists of all languages are parallel: entry i of every language is the same look
// (plain, outlined, ...), so a text switched to another language keeps its look by index. A
// material's name is what a text shows now (MaterialName: its style's name, "Plain", "Outlined",
// "Shadowed"); its style is what it gives the text.
//
// Rules: the map by language is built from fontList on first use; a language listed twice is logged
// and its first set kept. Lookups of a missing language or index answer none (the index 0 for
// GetFontMaterialIndex), never fail.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "content/LocalizeManager.hpp"
#include "engine/ui/Text.hpp"

struct TextFontMaterial {
    std::string name;
    engine::ui::TextStyle style = engine::ui::TextStyle::Plain;
    // {"name": "Outlined", "style": "Outlined" or 1}
    friend void from_json(const nlohmann::json& j, TextFontMaterial& m);
};

struct TextFontInfo {
    LanguageType language = LanguageType::NONE;
    std::string font;  // font family
    std::vector<TextFontMaterial> material;
    // {"language": "KOR", "font": "NanumGothic", "material": [...]}
    friend void from_json(const nlohmann::json& j, TextFontInfo& info);
};

class TextFontManager : public SceneSingleton<TextFontManager> {
public:
    // The index in the ENG set's materials named exactly `matName`; 0 when none is or there is no ENG set.
    int32_t GetFontMaterialIndex(const std::string& matName);
    // The font family of that language's set, or none.
    const std::string* GetFontInfo(LanguageType language);
    // Entry `index` of that language's materials, or none.
    const TextFontMaterial* GetFontMaterial(LanguageType language, int32_t index);
    // Rasterises the glyphs of `str` in that language's font at `pixelSize` ahead of their first use.
    void AddCharacter(LanguageType languageType, const std::string& str, int pixelSize = 48);

    // The name of the material a text shows now.
    static std::string MaterialName(const engine::ui::Text& text);

    std::vector<TextFontInfo> fontList;  // scene setting

private:
    const TextFontInfo* Find(LanguageType language);

    std::map<LanguageType, TextFontInfo> m_list;
    bool m_listBuilt = false;
};
