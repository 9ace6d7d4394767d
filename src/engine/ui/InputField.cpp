/*
 * Keeps one line of text and a caret in step with keyboard events and shows both through a text
 * component. A press or a selection claims the single focus slot and starts text input; from then
 * on Update takes the queued events and applies them one by one to m_text and m_caret. The caret
 * counts characters, so each edit converts it to byte offsets in the UTF-8 string. Listeners may
 * close or destroy the field, so events are raised last and the field is checked again afterwards.
 */
#include "engine/ui/InputField.hpp"

#include <cmath>

#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Utf8.hpp"

namespace engine::ui {

namespace {

Ref<InputField>& Focused() {
    static Ref<InputField> focused;
    return focused;
}

// Without a runtime the time stays 0, so the blink phase is 0 and a focused caret shows steadily.
double Now() {
    return Runtime::HasCurrent() ? Runtime::Current().time().unscaledTime : 0.0;
}

}  // namespace

// Copies characters until `room` of them are accepted; dropped control characters use up no room.
// With room 2, "a\nbc" gives "ab".
std::string InputField::Clean(std::string_view typed, size_t room) const {
    std::string out;
    size_t count = 0;
    for (size_t pos = 0; pos < typed.size() && count < room;) {
        const char32_t c = utf8::Next(typed, pos);
        if (c < 0x20 || c == 0x7F) continue;  // one line: no breaks, no control characters
        utf8::Append(out, c);
        ++count;
    }
    return out;
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    const size_t room = m_characterLimit > 0 ? static_cast<size_t>(m_characterLimit) : SIZE_MAX;
    m_text = Clean(text, room);
    // The new text may be shorter: a caret at 5 in "hello" moves to 2 when the text becomes "hi".
    m_caret = std::min(m_caret, utf8::Length(m_text));
    Refresh();
}

void InputField::SetText(const std::string& text) {
    // The comparison is with the cleaned result, so text that differs only in dropped characters
    // raises no event.
    const std::string before = m_text;
    SetTextWithoutNotify(text);
    if (m_text != before) onValueChanged.Invoke(m_text);
}

void InputField::SetCharacterLimit(int limit) {
    m_characterLimit = std::max(0, limit);
    // Setting the text to itself cuts it to the new limit and notifies listeners; a text already
    // within the limit is left alone.
    if (m_characterLimit > 0 && utf8::Length(m_text) > static_cast<size_t>(m_characterLimit)) SetText(m_text);
}

void InputField::SetCaretPosition(size_t position) {
    m_caret = std::min(position, utf8::Length(m_text));
    m_blinkStart = Now();
    Refresh();
}

void InputField::ActivateInputField() {
    if (!m_interactable || !isActiveAndEnabled()) return;
    if (m_focused) return;
    // The other field must end its edit first: it stops text input while it still owns the slot,
    // and the Start below then turns it on for this field.
    if (Ref<InputField>& other = Focused(); other && other.Get() != this) other->DeactivateInputField();
    Focused() = this;
    m_focused = true;
    m_caret = utf8::Length(m_text);
    m_blinkStart = Now();
    TextInput::Start();
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the event, so a listener that calls this again returns at the guard and
    // onEndEdit runs once.
    m_focused = false;
    if (Focused() == this) {
        Focused().Reset();
        TextInput::Stop();
    }
    Refresh();
    onEndEdit.Invoke(m_text);
}

void InputField::ProcessEvent(const TextInputEvent& e) {
    using Kind = TextInputEvent::Kind;
    const size_t length = utf8::Length(m_text);
    m_caret = std::min(m_caret, length);
    switch (e.kind) {
        case Kind::Text: {
            // Characters still allowed: limit 10 with 8 present leaves 2. At or over the limit it
            // is 0, which keeps the unsigned subtraction from wrapping.
            const size_t room = m_characterLimit > 0 && static_cast<size_t>(m_characterLimit) > length
                                    ? static_cast<size_t>(m_characterLimit) - length
                                    : (m_characterLimit > 0 ? 0 : SIZE_MAX);
            const std::string insert = Clean(e.text, room);
            if (insert.empty()) return;
            m_text.insert(utf8::OffsetOf(m_text, m_caret), insert);
            m_caret += utf8::Length(insert);
            Changed();
            return;
        }
        case Kind::Backspace:
            if (m_caret == 0) return;
            // A character may take several bytes, so its width is the distance between two
            // neighbouring offsets.
            m_text.erase(utf8::OffsetOf(m_text, m_caret - 1),
                         utf8::OffsetOf(m_text, m_caret) - utf8::OffsetOf(m_text, m_caret - 1));
            --m_caret;
            Changed();
            return;
        case Kind::Delete:
            if (m_caret >= length) return;
            m_text.erase(utf8::OffsetOf(m_text, m_caret),
                         utf8::OffsetOf(m_text, m_caret + 1) - utf8::OffsetOf(m_text, m_caret));
            Changed();
            return;
        case Kind::Left:
            if (m_caret > 0) --m_caret;
            break;
        case Kind::Right:
            if (m_caret < length) ++m_caret;
            break;
        case Kind::Home:
            m_caret = 0;
            break;
        case Kind::End:
            m_caret = length;
            break;
        case Kind::Submit: {
            // An onEndEdit listener may destroy the field, hence the check; the local copy keeps
            // the string alive if an onSubmit listener does.
            Ref<InputField> self(this);
            DeactivateInputField();
            if (self) {
                const std::string text = m_text;
                onSubmit.Invoke(text);
            }
            return;
        }
    }
    // Reached by caret moves alone; restarting the blink keeps the caret visible while it moves.
    m_blinkStart = Now();
    Refresh();
}

void InputField::Changed() {
    m_blinkStart = Now();
    Refresh();
    onValueChanged.Invoke(m_text);
}

void InputField::Refresh() {
    if (Text* t = m_textComponent.Get()) {
        t->SetText(m_text);
        if (m_focused) {
            // The caret shows in the first half of each cycle. At 0.85 blinks per second, 0.5 s
            // gives phase 0.425 (shown) and 1 s gives 0.85 (hidden).
            const bool on =
                m_caretBlinkRate <= 0 || std::fmod((Now() - m_blinkStart) * m_caretBlinkRate, 1.0) < 0.5;
            if (on)
                t->ShowCaret(m_caret, m_caretColor, m_caretWidth);
            else
                t->HideCaret();
        } else {
            t->HideCaret();
        }
    }
    if (Graphic* p = m_placeholder.Get()) p->SetEnabled(m_text.empty());
}

void InputField::OnPointerDown(PointerEventData&) {
    if (!m_interactable) return;
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
    ActivateInputField();  // also after return ended an edit while the field stayed selected
}

void InputField::OnPointerClick(PointerEventData&) {}

void InputField::OnSelect() {
    ActivateInputField();
}
void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Start() {
    SetTextWithoutNotify(m_text);
}  // a template's text obeys the limit too

void InputField::Update() {
    if (!m_focused) return;
    if (Focused() != this) {
        DeactivateInputField();
        return;
    }
    Ref<InputField> self(this);
    for (const TextInputEvent& e : TextInput::Take()) {
        ProcessEvent(e);
        // `self` is tested first because m_focused can't be read once the field is gone. The
        // remaining events of the batch are dropped.
        if (!self || !m_focused) return;  // an edit listener may close the field
    }
    // Needed even without input, since the blink depends on the time.
    Refresh();
}

void InputField::OnDisable() {
    DeactivateInputField();
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
        es->SetSelectedGameObject(nullptr);
}

bool InputField::RegisterType() {
    static const bool done = RegisterComponent<InputField>("InputField", [](auto& t) {
        t.Field("m_text", &InputField::m_text)
            .Field("m_characterLimit", &InputField::m_characterLimit)
            .Field("m_textComponent", &InputField::m_textComponent)
            .Field("m_placeholder", &InputField::m_placeholder)
            .Field("m_interactable", &InputField::m_interactable)
            .Field("m_caretColor", &InputField::m_caretColor)
            .Field("m_caretWidth", &InputField::m_caretWidth)
            .Field("m_caretBlinkRate", &InputField::m_caretBlinkRate);
    });
    return done;
}

const bool InputField::registered = RegisterType();

}  // namespace engine::ui
