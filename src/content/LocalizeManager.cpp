#include "content/LocalizeManager.hpp"

#include "platform/Services.hpp"

void LocalizeManager::Load(std::function<void()> complete) {
    switch (platform::Services().appInfo->Language()) {
        case platform::SystemLanguage::Japanese: CurrentLanguage = LanguageType::JP; break;
        case platform::SystemLanguage::Korean: CurrentLanguage = LanguageType::KOR; break;
        default: CurrentLanguage = LanguageType::ENG; break;
    }
    LoadTableComplete();
    complete();
}

void LocalizeManager::LoadTableComplete() {
    if (m_loadComplete) return;
    m_loadComplete = true;
    SetLanguage();
}

void LocalizeManager::SetLanguage() {
    // Registered items arrive with the interface toolkit.
}

static const bool kRegistered = engine::RegisterComponent<LocalizeManager>("LocalizeManager");
