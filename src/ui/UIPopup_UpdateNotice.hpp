// The update notice of the start-up check: asks the player to update and shows the update reward.
//
// Update stores the running version as the update version, sets the pending update reward and
// opens the store page; the popup stays. Closing it clears the pending reward (a player who updated
// restarts with the popup never closed, so the flag survives) and lets the start-up go on through
// the callback it was opened with, when one was given.
#pragma once

#include <functional>
#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class UIPopup_UpdateNotice : public UIPopup<UIPopup_UpdateNotice> {
public:
    static constexpr const char* kStoreAddressKey = "ReviewStoreAddress";  // this game's store page

    engine::Ref<engine::ui::Image> m_rewardImage;
    engine::Ref<engine::ui::Text> m_rewardCountText;
    engine::Ref<engine::ui::Button> m_updateButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;
    std::function<void(int)> m_callback;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnExit() override;
    void OnClick_Update();
};
