// The generic alert: one panel per AlertType, each with its own localised message and close buttons.
//
// Opened with parameters[0] = the AlertType (an int is accepted too). Entering hides every panel and
// shows only the one of that type; a type without a panel shows none and is logged. The alert closes
// when one of its close buttons is tapped, and by itself 30 seconds of real time after it opened.
// SaveProblem carries its message as text in parameters[1] (what happened to the player's saves
// names files and folders, which no word table can hold).
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

enum class AlertType : int32_t { InternetConnection = 0, NotEnoughGold = 1, SaveProblem = 2, GameData = 3 };

VDD_ENUM_NAMES(AlertType, {{"InternetConnection", AlertType::InternetConnection},
                           {"NotEnoughGold", AlertType::NotEnoughGold},
                           {"SaveProblem", AlertType::SaveProblem},
                           {"GameData", AlertType::GameData}});

class UIPopup_CommonAlert : public UIPopup<UIPopup_CommonAlert> {
public:
    static constexpr float kMaxTime = 30;

    void OnEnter(const Parameters& parameters) override;
    void SetType(AlertType alertType);
    void OnClick_Close() { Close(); }

    void Awake() override;
    void Update() override;

    std::vector<engine::Ref<engine::GameObject>> m_alertObjects;  // indexed by AlertType
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;  // every panel's close buttons
    engine::Ref<engine::ui::Text> m_saveMessage;                  // the SaveProblem panel's message

    float time() const { return m_time; }

private:
    float m_time = 0;
};
