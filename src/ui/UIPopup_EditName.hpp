// UIPopup_EditName: changes the player's nickname. Opened from the profile popup and, while the first
// change is still free, by the Rank page's first focus.
//
// Rules:
// - A name is 2 to 12 ASCII letters and digits and differs from the current one; anything else
//   typed is removed as it is typed (CheckInput), and the change button looks disabled (m_editDisable)
//   until the name is acceptable. Return in the field confirms, Escape (the back key) cancels.
// - The first change is free (FreeEditName, the m_freeChange badge); the flag is cleared by it.
//   Later changes go through the same way.
// - A change stores the name, sends it to the leaderboard (ChangeUserName), refreshes the status bar
//   and an open profile popup at once, and the Rank page when the service has answered, whatever it
//   answered: a refused rename keeps the new name on this device.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "ui/UIPopup.hpp"

class UIPopup_EditName : public UIPopup<UIPopup_EditName> {
public:
    static constexpr size_t kMinLength = 2;
    static constexpr size_t kMaxLength = 12;

    // ---- template settings ----
    engine::Ref<engine::ui::InputField> m_nameInputField;
    engine::Ref<engine::GameObject> m_editEnable;
    engine::Ref<engine::GameObject> m_editDisable;
    engine::Ref<engine::GameObject> m_freeChange;
    engine::Ref<engine::ui::Button> m_changeButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void SetButtonState();
    void CheckInput();
    void OnClick_Change();

    // `typed` without the characters a name may not hold.
    static std::string CleanName(const std::string& typed);
    // Whether `name` may replace `current`.
    static bool IsAcceptable(const std::string& name, const std::string& current);
    bool IsChangeEnabled() const { return m_editEnable && m_editEnable->activeSelf(); }

private:
    std::string InputText() const;
    static std::string CurrentName();
    bool m_checking = false;
};
