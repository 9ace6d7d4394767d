/*
 * Switches the loading screen from its brand image to the loading text and animates the dots
 * behind that text. SetLoading starts the animation and Update advances it; both write the text
 * through ShowText, which builds it from m_dotCount.
 */
#include "ui/UILoading.hpp"

#include <spdlog/spdlog.h>

#include "content/LocalizeManager.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"

void UILoading::Initialize(const Parameters& parameters) {
    UIRoot<UILoading>::Initialize(parameters);
    if (m_loadingBI) m_loadingBI->SetActive(true);
    if (m_loading) m_loading->SetActive(false);
}

void UILoading::OnEnter() {
    UIRoot<UILoading>::OnEnter();
}

void UILoading::SetLoading() {
    if (m_loadingBI) m_loadingBI->SetActive(false);
    if (m_loading) m_loading->SetActive(true);
    // Starting from zero gives the first dot a full interval, even if SetLoading is called again.
    m_curTime = 0;
    m_dotCount = 0;
    ShowText();
}

void UILoading::ShowText() {
    if (!m_loadingText) return;
    std::string text;
    // Without a localisation manager the text is the dots alone.
    if (auto* localize = LocalizeManager::Instance()) text = localize->GetLanguage("UI_Loading");
    text.append(static_cast<size_t>(m_dotCount), '.');
    m_loadingText->SetText(std::move(text));
}

void UILoading::Update() {
    // Also stops the count while a parent of the block is hidden.
    if (!m_loading || !m_loading->activeInHierarchy()) return;
    m_curTime += engine::Time::unscaledDeltaTime();
    if (m_curTime <= m_textChangeTime) return;
    // The surplus is dropped, so a long frame adds one dot and not several at once.
    m_curTime = 0;
    m_dotCount = m_dotCount == 3 ? 0 : m_dotCount + 1;
    ShowText();
}

void UILoading::OnEnable() {
    spdlog::info("Loading Enable");
}
void UILoading::OnDisable() {
    spdlog::info("Loading Disable");
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && engine::RegisterComponent<UILoading>("UILoading", [](auto& t) {
        t.Field("m_loadingBI", &UILoading::m_loadingBI);
        t.Field("m_loading", &UILoading::m_loading);
        t.Field("m_loadingText", &UILoading::m_loadingText);
        t.Field("m_textChangeTime", &UILoading::m_textChangeTime);
    });
