/*
 * Answers which font family and materials a language uses, and prepares glyphs ahead of use. The
 * from_json functions fill the font sets, Find copies them into a map on the first lookup, and the
 * other lookups and AddCharacter go through Find. Since the map is built once, fontList must be
 * complete before the first lookup; later changes to it are not seen.
 */
#include "content/TextFontManager.hpp"

#include <spdlog/spdlog.h>

#include "engine/ui/Font.hpp"
#include "engine/ui/Utf8.hpp"

namespace {
// An unknown name throws std::invalid_argument, which is not one of nlohmann's exceptions, so a
// handler for those alone does not catch it. A number is taken directly as the member's value.
template <class E>
E ReadEnum(const nlohmann::json& j) {
    if (j.is_string()) {
        auto v = engine::EnumFromName<E>(j.get<std::string>());
        if (!v) throw std::invalid_argument("unknown member name '" + j.get<std::string>() + "'");
        return *v;
    }
    return static_cast<E>(j.get<int32_t>());
}
}  // namespace

void from_json(const nlohmann::json& j, TextFontMaterial& m) {
    m.name = j.at("name").get<std::string>();
    // Without a "style" key the member keeps its value, which is Plain in a fresh object; a
    // missing "name" throws.
    if (auto it = j.find("style"); it != j.end()) m.style = ReadEnum<engine::ui::TextStyle>(*it);
}

void from_json(const nlohmann::json& j, TextFontInfo& info) {
    info.language = ReadEnum<LanguageType>(j.at("language"));
    info.font = j.at("font").get<std::string>();
    // Cleared first so that a reused object does not keep old materials when the key is absent.
    info.material.clear();
    if (auto it = j.find("material"); it != j.end()) it->get_to(info.material);
}

const TextFontInfo* TextFontManager::Find(LanguageType language) {
    if (!m_listBuilt) {
        // A separate flag, not the map's emptiness, marks the build as done, so an empty fontList
        // is not walked again at each lookup.
        m_listBuilt = true;
        for (const TextFontInfo& info : fontList) {
            if (!m_list.emplace(info.language, info).second) {
                spdlog::error("TextFontManager: language {} has two font sets; the first is kept",
                              engine::EnumName(info.language));
                continue;
            }
            // fontconfig answers its default for an unknown family: say so once, here.
            const std::string file = engine::ui::FontLibrary::Get().ResolveFamily(info.font);
            spdlog::debug("TextFontManager: {} uses {} ({})", engine::EnumName(info.language), info.font,
                          file.empty() ? "no font file" : file);
        }
    }
    auto it = m_list.find(language);
    // The address stays valid as long as the manager lives, since map entries do not move and none
    // is removed.
    return it == m_list.end() ? nullptr : &it->second;
}

// ENG serves as the reference for names; the index then applies to any language, as the lists are
// parallel. With ENG materials Plain and Outlined, "Outlined" gives 1.
int32_t TextFontManager::GetFontMaterialIndex(const std::string& matName) {
    const TextFontInfo* eng = Find(LanguageType::ENG);
    if (!eng) return 0;
    for (size_t i = 0; i < eng->material.size(); ++i)
        if (eng->material[i].name == matName) return static_cast<int32_t>(i);
    return 0;
}

const std::string* TextFontManager::GetFontInfo(LanguageType language) {
    const TextFontInfo* info = Find(language);
    return info ? &info->font : nullptr;
}

const TextFontMaterial* TextFontManager::GetFontMaterial(LanguageType language, int32_t index) {
    const TextFontInfo* info = Find(language);
    if (!info || index < 0 || static_cast<size_t>(index) >= info->material.size()) return nullptr;
    return &info->material[static_cast<size_t>(index)];
}

void TextFontManager::AddCharacter(LanguageType languageType, const std::string& str, int pixelSize) {
    const std::string* family = GetFontInfo(languageType);
    if (!family) return;
    auto& library = engine::ui::FontLibrary::Get();
    engine::ui::FontFace* face = library.Face(library.ResolveFamily(*family), pixelSize);
    if (!face) return;
    // The result of Glyph is dropped; the call is made only to have the glyph rasterised.
    for (char32_t c : engine::ui::utf8::Decode(str)) face->Glyph(c);
}

std::string TextFontManager::MaterialName(const engine::ui::Text& text) {
    // The name comes from the style's enumeration, not from fontList, so a material named
    // differently from its style is not reported under its own name.
    return engine::EnumName(static_cast<engine::ui::TextStyle>(text.styleIndex()));
}

static const bool kRegistered = engine::RegisterComponent<TextFontManager>(
    "TextFontManager", [](auto& t) { t.Field("fontList", &TextFontManager::fontList); });
