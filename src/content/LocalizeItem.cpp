/*
 * Keeps one text element in step with the display language between Awake and OnDestroy. Awake
 * gathers the element and its material index, then registers; from then on the manager calls
 * SetLanguage, which handles the font first and the words second.
 */
#include "content/LocalizeItem.hpp"

#include <spdlog/spdlog.h>

#include "app/base/DataManager.hpp"
#include "content/TableLanguage.hpp"
#include "content/TextFontManager.hpp"
#include "engine/ui/Text.hpp"

void LocalizeItem::Awake() {
    if (auto* text = GetComponent<engine::ui::Text>()) {
        m_text = text;
        if (auto* fonts = TextFontManager::Instance())
            m_fontMatIndex = fonts->GetFontMaterialIndex(TextFontManager::MaterialName(*text));
    }
    // Registration comes last because AddItem may call SetLanguage straight away, and that needs
    // m_text and m_fontMatIndex.
    auto* localize = LocalizeManager::Instance();
    if (!localize || !localize->AddItem(this)) {
        spdlog::error("LocalizeItem: cannot register with the LocalizeManager // {}", gameObject().name);
        return;
    }
    m_registered = true;
}

void LocalizeItem::OnDestroy() {
    // An item that was never accepted has nothing to undo.
    if (!m_registered) return;
    m_registered = false;
    if (LocalizeManager::IsInstance()) LocalizeManager::Instance()->RemoveItem(this);
}

void LocalizeItem::SetLanguage(LanguageType language) {
    if (m_text) {
        auto* fonts = TextFontManager::Instance();
        const std::string* font = fonts ? fonts->GetFontInfo(language) : nullptr;
        if (font && m_text->font() != *font) {
            m_text->SetFont(*font);
            // fonts cannot be null here, since a non-null font came from it.
            if (const TextFontMaterial* material = fonts->GetFontMaterial(language, m_fontMatIndex))
                m_text->SetStyleIndex(static_cast<int>(material->style));
        }
    }
    // Texts with no word code stop here, after the font switch and without a warning.
    if (m_wordCode.empty() || !m_text) return;
    const TableLanguage* table = nullptr;
    if (auto* data = DataManager::Instance()) table = data->GetTable<TableLanguage>();
    if (const LangaugeData* row = table ? table->GetLangaugeData(m_wordCode) : nullptr)
        m_text->SetText(row->ENG);
    else
        spdlog::warn("LocalizeItem: no text for '{}' // {}", m_wordCode, gameObject().name);
}

static const bool kRegistered = engine::RegisterComponent<LocalizeItem>(
    "LocalizeItem", [](auto& t) { t.Field("m_wordCode", &LocalizeItem::m_wordCode); });
