// The rating prompt: five stars and a submit button.
//
// A star sets the rating (the stars up to it fill, the submit button lights up). Submit does nothing
// until a star was chosen; then four or five stars open this game's page in the store, every rating
// is logged as the design event "Rating:<stars>", and the popup closes.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
}

class UIPopup_Review : public UIPopup<UIPopup_Review> {
public:
    static constexpr const char* kStoreAddressKey = "ReviewStoreAddress";  // deployment setting

    std::vector<engine::Ref<engine::ui::Button>> m_starButtons;  // 5
    std::vector<engine::Ref<engine::GameObject>> m_starImages;   // the 5 filled stars
    engine::Ref<engine::ui::Button> m_submitBtn;
    engine::Ref<engine::GameObject> m_sumitActiveObject;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;
    bool m_rating = false;
    int m_starCount = 0;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnClickStar(int no);
    void OnClick_Submit();
};
