/*
 * Holds the current language and pushes it to the registered texts. Load picks the language and
 * opens the gate m_loadComplete; before that, AddItem only stores items and SetLanguage does
 * nothing. Afterwards ChooseLanguage triggers a new walk over the list. The m_applying flag tells
 * RemoveItem whether a walk is under way.
 */
#include "content/LocalizeManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/base/DataManager.hpp"
#include "content/TableLanguage.hpp"
#include "platform/Services.hpp"

LanguageType LocalizeManager::SystemLanguage() {
    switch (platform::Services().appInfo->Language()) {
        case platform::SystemLanguage::Japanese:
            return LanguageType::JP;
        case platform::SystemLanguage::Korean:
            return LanguageType::KOR;
        default:
            return LanguageType::ENG;
    }
}

void LocalizeManager::Load(std::function<void()> complete) {
    // Set before LoadTableComplete, whose walk hands this value to the items already waiting.
    CurrentLanguage = SystemLanguage();
    LoadTableComplete();
    complete();
}

void LocalizeManager::ChooseLanguage(LanguageType language) {
    // NONE, or a number outside the enum such as 7, counts as unknown and falls back to the system
    // language.
    const bool known =
        language == LanguageType::ENG || language == LanguageType::KOR || language == LanguageType::JP;
    const LanguageType next = known ? language : SystemLanguage();
    if (next == CurrentLanguage) return;
    CurrentLanguage = next;
    SetLanguage();
}

void LocalizeManager::LoadTableComplete() {
    if (m_loadComplete) return;
    // Must be set before the call below, which returns at once while it is false.
    m_loadComplete = true;
    SetLanguage();
}

void LocalizeManager::SetLanguage() {
    if (!m_loadComplete || m_applying) return;
    m_applying = true;
    // Only the items present when the walk began; later ones were brought up to date by AddItem.
    const size_t count = m_itemList.size();
    // Walks by index because an item's SetLanguage may lead to AddItem, and a push_back can
    // reallocate the list and invalidate iterators.
    for (size_t i = 0; i < count; ++i)
        if (ILocalizedText* item = m_itemList[i]) item->SetLanguage(CurrentLanguage);
    m_applying = false;
    if (m_removedWhileApplying) {
        m_removedWhileApplying = false;
        // Drops the blanked entries in one pass and keeps the others in registration order.
        m_itemList.erase(std::remove(m_itemList.begin(), m_itemList.end(), nullptr), m_itemList.end());
    }
}

bool LocalizeManager::AddItem(ILocalizedText* item) {
    if (!item) return false;
    if (std::find(m_itemList.begin(), m_itemList.end(), item) == m_itemList.end()) m_itemList.push_back(item);
    if (m_loadComplete) item->SetLanguage(CurrentLanguage);
    return true;
}

void LocalizeManager::RemoveItem(ILocalizedText* item) {
    auto it = std::find(m_itemList.begin(), m_itemList.end(), item);
    // A null item is refused because it could match an entry blanked during a walk.
    if (it == m_itemList.end() || !item) return;
    if (m_applying) {
        // Blank it rather than shift the list under the walk.
        *it = nullptr;
        m_removedWhileApplying = true;
    } else {
        m_itemList.erase(it);
    }
}

std::string LocalizeManager::GetLanguage(const std::string& id) {
    const TableLanguage* table = nullptr;
    if (auto* data = DataManager::Instance()) table = data->GetTable<TableLanguage>();
    if (table)
        if (const LangaugeData* row = table->GetLangaugeData(id)) return row->ENG;
    // Logged once per identifier: a text asked for every frame must not flood the log.
    if (m_loggedMissing.insert(id).second)
        spdlog::error("LocalizeManager: no text for '{}'{}", id, table ? "" : " (no language table)");
    return "";
}

static const bool kRegistered = engine::RegisterComponent<LocalizeManager>("LocalizeManager");
