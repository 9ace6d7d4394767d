// TextInput: the keyboard's typed text and editing keys, for the focused input field.
//
// While started, SDL's text input is on and every typed text (after the input method has composed
// it) and editing key (backspace, delete, arrows, home, end, return; held keys repeat) is queued; an
// input field takes the queue each frame. Stopping turns SDL's text input off and drops what is
// queued. Without an SDL video system (tests, headless) only Push fills the queue.
#pragma once

#include <string>
#include <vector>

namespace engine::ui {

struct TextInputEvent {
    enum class Kind { Text, Backspace, Delete, Left, Right, Home, End, Submit };
    Kind kind = Kind::Text;
    std::string text;  // Kind::Text: UTF-8
};

class TextInput {
public:
    static void Start();
    static void Stop();
    static bool IsActive();
    // Queues an event while started (the SDL event watch calls it; tests may too).
    static void Push(TextInputEvent event);
    static std::vector<TextInputEvent> Take();
};

}  // namespace engine::ui
