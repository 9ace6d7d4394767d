/*
 * Collects a star rating and acts on it at submit. Awake wires the close buttons once, while each
 * OnEnter rewires the star and submit buttons and clears the last choice, so a popup shown again
 * starts unrated. OnClickStar writes m_rating and m_starCount, and OnClick_Submit reads them.
 */
#include "ui/UIPopup_Review.hpp"

#include <spdlog/spdlog.h>

#include "ads/Analytics.hpp"
#include "app/base/FindManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UITypes.hpp"
#include "platform/Services.hpp"

void UIPopup_Review::Awake() {
    engine::Ref<UIPopup_Review> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
}

void UIPopup_Review::OnEnter(const Parameters&) {
    engine::Ref<UIPopup_Review> self(this);
    for (size_t i = 0; i < m_starButtons.size(); ++i) {
        if (!m_starButtons[i]) continue;
        // Without this a second entry would add a second listener, and one tap would call
        // OnClickStar twice.
        m_starButtons[i]->onClick.RemoveAllListeners();
        // Stars count from 1 and the list from 0: the button at index 2 passes 3.
        const int no = static_cast<int>(i) + 1;
        m_starButtons[i]->onClick.AddListener([self, no] {
            if (self) self->OnClickStar(no);
        });
    }
    for (auto& star : m_starImages)
        if (star) star->SetActive(false);
    if (m_sumitActiveObject) m_sumitActiveObject->SetActive(false);
    m_rating = false;
    m_starCount = 0;
    if (m_submitBtn) {
        m_submitBtn->onClick.RemoveAllListeners();
        m_submitBtn->onClick.AddListener([self] {
            if (self) self->OnClick_Submit();
        });
    }
}

void UIPopup_Review::OnClickStar(int no) {
    m_rating = true;
    m_starCount = no;
    // For no = 3 the images 0 to 2 show and the rest hide, so a lower second choice also empties
    // stars.
    for (size_t i = 0; i < m_starImages.size(); ++i)
        if (m_starImages[i]) m_starImages[i]->SetActive(static_cast<int>(i) < no);
    if (m_sumitActiveObject) m_sumitActiveObject->SetActive(true);
}

void UIPopup_Review::OnClick_Submit() {
    if (!m_rating) return;
    if (m_starCount >= 4) {
        std::string address;
        if (platform::HasServices())
            if (auto* deployment = platform::Services().deployment)
                address = deployment->GetString(kStoreAddressKey);
        // Null without services. A missing function or an empty address only logs a warning; the
        // rating is still logged and the popup still closes.
        const auto* open = platform::HasServices() ? &platform::Services().openWebAddress : nullptr;
        if (open && *open && !address.empty())
            (*open)(address);
        else
            spdlog::warn("UIPopup_Review: the store page cannot be opened here");
    }
    if (auto* analytics = FindManager<Analytics>())
        analytics->LogDesignEvent("Rating:" + std::to_string(m_starCount));
    Close();  // may destroy this object: nothing after it
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_Review>([](auto& t) {
        t.Field("m_starButtons", &UIPopup_Review::m_starButtons);
        t.Field("m_starImages", &UIPopup_Review::m_starImages);
        t.Field("m_submitBtn", &UIPopup_Review::m_submitBtn);
        t.Field("m_sumitActiveObject", &UIPopup_Review::m_sumitActiveObject);
        t.Field("m_closeButtons", &UIPopup_Review::m_closeButtons);
    });
