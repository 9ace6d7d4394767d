/*
 * Links the start-up flow, the stored update state and the store page. OnEnter keeps the opener's
 * callback, the update button records the version and the pending reward before it tries the
 * store, and OnExit clears that reward and runs the callback.
 */
#include "ui/UIPopup_UpdateNotice.hpp"

#include <spdlog/spdlog.h>

#include "app/base/FindManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "ui/UIPopupItem_Reward.hpp"

void UIPopup_UpdateNotice::Awake() {
    engine::Ref<UIPopup_UpdateNotice> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
    if (m_updateButton)
        m_updateButton->onClick.AddListener([self] {
            if (self) self->OnClick_Update();
        });
}

void UIPopup_UpdateNotice::OnEnter(const Parameters& parameters) {
    // Cleared so an opening without a callback cannot run an earlier one. The parameter must hold
    // exactly std::function<void(int)>; a bare lambda inside the std::any does not match and is
    // ignored.
    m_callback = nullptr;
    if (!parameters.empty())
        if (const auto* callback = std::any_cast<std::function<void(int)>>(&parameters[0]))
            m_callback = *callback;
    UIPopupItem_Reward::Show(m_rewardImage.Get(), m_rewardCountText.Get(),
                             UIPopupItem_Reward::UpdateReward());
}

void UIPopup_UpdateNotice::OnClick_Update() {
    // Stored before the page opens, because the player may leave the app there and not return to
    // this popup.
    if (auto* users = FindManager<UserDataManager>()) {
        if (platform::HasServices() && platform::Services().appInfo)
            users->SetUpdateVersion(platform::Services().appInfo->Version());
        users->SetUpdateReward(true);
    }
    std::string address;
    if (platform::HasServices())
        if (auto* deployment = platform::Services().deployment)
            address = deployment->GetString(kStoreAddressKey);
    const auto* open = platform::HasServices() ? &platform::Services().openWebAddress : nullptr;
    if (open && *open && !address.empty())
        (*open)(address);
    else
        spdlog::warn("UIPopup_UpdateNotice: the store page cannot be opened here");
}

void UIPopup_UpdateNotice::OnExit() {
    if (auto* users = FindManager<UserDataManager>()) users->SetUpdateReward(false);
    // Only a callback that was given: the start-up's; a notice opened without one has no one to tell.
    if (auto callback = std::move(m_callback)) {
        // A moved-from std::function has an unspecified value, so the member is emptied explicitly
        // before the call; an exit reached again from inside the callback then finds nothing to
        // run.
        m_callback = nullptr;
        callback(1);
    }
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_UpdateNotice>([](auto& t) {
        t.Field("m_rewardImage", &UIPopup_UpdateNotice::m_rewardImage);
        t.Field("m_rewardCountText", &UIPopup_UpdateNotice::m_rewardCountText);
        t.Field("m_updateButton", &UIPopup_UpdateNotice::m_updateButton);
        t.Field("m_closeButtons", &UIPopup_UpdateNotice::m_closeButtons);
    });
