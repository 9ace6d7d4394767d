// InputField: a one-line text box the player types into.
//
// Tapping the field selects it, which focuses it: keyboard text input starts (text_input.hpp), a
// caret blinks in its text component, and typed text is inserted at the caret. Backspace and delete
// remove one character, the arrows, home and end move the caret, return ends the edit. Only one field
// has focus at a time; pressing elsewhere, disabling the field or focusing another ends its edit.
// - m_characterLimit (0: none) counts characters, not bytes; typing past it is dropped, and text set
//   from code is cut to it. Line breaks and other control characters are never inserted.
// - onValueChanged runs after every change of the text (typing, deleting, SetText); onEndEdit once
//   when an edit ends, with the final text; onSubmit after onEndEdit when return ended it (a dialog's
//   "confirm"; a listener may destroy the field).
// - The placeholder graphic shows only while the text is empty.
#pragma once

#include <string>

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextInput.hpp"
#include "engine/ui/UIEvent.hpp"

namespace engine::ui {

class InputField final : public Component,
                         public IPointerDownHandler,
                         public IPointerClickHandler,
                         public ISelectHandler,
                         public IDeselectHandler {
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onSubmit;

    const std::string& text() const { return m_text; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    int characterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int limit);
    Text* textComponent() const { return m_textComponent.Get(); }
    void SetTextComponent(Text* text) { m_textComponent = text, Refresh(); }
    Graphic* placeholder() const { return m_placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder) { m_placeholder = placeholder, Refresh(); }
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }

    bool isFocused() const { return m_focused; }
    // The caret, in characters from the start.
    size_t caretPosition() const { return m_caret; }
    void SetCaretPosition(size_t position);

    void ActivateInputField();
    void DeactivateInputField();
    // Applies one edit as if typed (Update feeds the keyboard's).
    void ProcessEvent(const TextInputEvent& event);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Template fields: m_text, m_characterLimit, m_textComponent, m_placeholder, m_interactable,
    // m_caretColor, m_caretWidth, m_caretBlinkRate.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    void Refresh();
    void Changed();
    std::string Clean(std::string_view typed, size_t room) const;

    std::string m_text;
    int m_characterLimit = 0;
    Ref<Text> m_textComponent;
    Ref<Graphic> m_placeholder;
    bool m_interactable = true;
    Color m_caretColor{0.2f, 0.2f, 0.2f, 1};
    float m_caretWidth = 3;
    float m_caretBlinkRate = 0.85f;  // blinks per second; 0: steady

    bool m_focused = false;
    size_t m_caret = 0;
    double m_blinkStart = 0;
};

}  // namespace engine::ui
