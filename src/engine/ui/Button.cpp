/*
 * Turns pointer events and setter calls into a tint on a graphic and into onClick calls. The
 * pointer handlers keep two flags, finger down and finger inside, and the setters change the
 * settings; each of these paths ends in ApplyTint, which works out the colour afresh from the
 * current state. Clicks go a separate way, straight to the listeners.
 */
#include "engine/ui/Button.hpp"

#include "engine/Template.hpp"

namespace engine::ui {

void to_json(nlohmann::json& j, const ColorBlock& c) {
    j = nlohmann::json{{"normalColor", c.normalColor},
                       {"pressedColor", c.pressedColor},
                       {"disabledColor", c.disabledColor},
                       {"colorMultiplier", c.colorMultiplier}};
}

// Keys that are absent leave their member as it was, so an object with just pressedColor changes
// that one colour. An unknown key throws, so a misspelt name is not silently ignored.
void from_json(const nlohmann::json& j, ColorBlock& c) {
    if (!j.is_object())
        throw std::invalid_argument("colours are an object of normalColor, pressedColor, ...");
    for (auto& [key, value] : j.items()) {
        if (key == "normalColor")
            value.get_to(c.normalColor);
        else if (key == "pressedColor")
            value.get_to(c.pressedColor);
        else if (key == "disabledColor")
            value.get_to(c.disabledColor);
        else if (key == "colorMultiplier")
            value.get_to(c.colorMultiplier);
        else
            throw std::invalid_argument("unknown colour '" + key + "'");
    }
}

Graphic* Button::targetGraphic() const {
    return m_targetGraphic ? m_targetGraphic.Get() : GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    // The old graphic goes back to white before the reference changes; afterwards targetGraphic()
    // would no longer find it and it would keep its last tint. Passing null falls back to the
    // object's own graphic, which ApplyTint then tints again.
    if (Graphic* old = targetGraphic(); old && old != graphic) old->CrossFadeColor(Color::white());
    m_targetGraphic = graphic;
    ApplyTint();
}

void Button::SetInteractable(bool interactable) {
    m_interactable = interactable;
    ApplyTint();
}

void Button::SetTransition(ButtonTransition t) {
    m_transition = t;
    // ApplyTint returns at once for None, so the tint already showing has to be cleared here.
    if (Graphic* g = targetGraphic(); g && t == ButtonTransition::None) g->CrossFadeColor(Color::white());
    ApplyTint();
}

void Button::SetColors(const ColorBlock& colors) {
    m_colors = colors;
    ApplyTint();
}

void Button::ApplyTint() {
    if (m_transition != ButtonTransition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color c = !m_interactable ? m_colors.disabledColor
                              : (isPressed() ? m_colors.pressedColor : m_colors.normalColor);
    const float k = m_colors.colorMultiplier;
    // The multiplier scales alpha too: the default disabled alpha of 0.5 with a multiplier of 2 is
    // passed on as 1.
    g->CrossFadeColor({c.r * k, c.g * k, c.b * k, c.a * k});
}

void Button::OnPointerDown(PointerEventData&) {
    m_pointerDown = true;
    m_pointerInside = true;  // the press landed here
    ApplyTint();
}
void Button::OnPointerUp(PointerEventData&) {
    m_pointerDown = false;
    ApplyTint();
}
void Button::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    ApplyTint();
}
void Button::OnPointerExit(PointerEventData&) {
    // m_pointerDown stays set, so a finger that slides back on shows the button pressed again.
    m_pointerInside = false;
    ApplyTint();
}
void Button::OnPointerClick(PointerEventData&) {
    // Checked when the click arrives, so a button disabled between press and release does not
    // fire.
    if (!isActiveAndEnabled() || !m_interactable) return;
    onClick.Invoke();
}

void Button::Awake() {
    ApplyTint();
}
void Button::OnEnable() {
    ApplyTint();
}
void Button::OnDisable() {
    // A button hidden mid-press must not come back looking pressed.
    m_pointerDown = m_pointerInside = false;
    ApplyTint();
}

bool Button::RegisterType() {
    static const bool done = RegisterComponent<Button>("Button", [](auto& t) {
        t.Field("m_interactable", &Button::m_interactable)
            .Field("m_transition", &Button::m_transition)
            .Field("m_colors", &Button::m_colors)
            .Field("m_targetGraphic", &Button::m_targetGraphic);
    });
    return done;
}

const bool Button::registered = RegisterType();

}  // namespace engine::ui
