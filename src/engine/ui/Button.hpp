// Button: calls its onClick listeners when tapped, and shows it is pressed by tinting a graphic.
//
// A tap is a press and a release on the button (see event_system.hpp): a finger that slides off
// before lifting, or that starts dragging a list, does not click. A button that is not interactable
// takes the press (so nothing behind it reacts) but never clicks. With the colour-tint transition the
// target graphic (by default the first graphic on the button's object) is multiplied by the colour of
// the current state: disabled when not interactable, pressed while a finger is down on it and over it,
// normal otherwise.
#pragma once

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UIEvent.hpp"

namespace engine::ui {

enum class ButtonTransition : int32_t { None = 0, ColorTint = 1 };

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};
void to_json(nlohmann::json& j, const ColorBlock& c);
void from_json(const nlohmann::json& j, ColorBlock& c);  // {"normalColor": .., "pressedColor": .., ...}

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerClickHandler {
public:
    UIEvent<> onClick;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    ButtonTransition transition() const { return m_transition; }
    void SetTransition(ButtonTransition t);
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& colors);
    // A finger is down on the button and over it.
    bool isPressed() const { return m_pointerDown && m_pointerInside && m_interactable; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Template fields: m_interactable, m_transition, m_colors, m_targetGraphic.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    void ApplyTint();

    bool m_interactable = true;
    ButtonTransition m_transition = ButtonTransition::ColorTint;
    ColorBlock m_colors;
    Ref<Graphic> m_targetGraphic;
    bool m_pointerDown = false, m_pointerInside = false;
};

}  // namespace engine::ui

VDD_ENUM_NAMES(engine::ui::ButtonTransition, {{"None", engine::ui::ButtonTransition::None},
                                              {"ColorTint", engine::ui::ButtonTransition::ColorTint}});
