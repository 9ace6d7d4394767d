/*
 * Turns SDL keyboard events into a queue of editing events that a caller drains. Start hooks a
 * watch into SDL, the watch translates events and hands them to Push, and Take empties the queue.
 * All of them share one process-wide state, whose active flag decides whether Push keeps or drops
 * an event.
 */
#include "engine/ui/TextInput.hpp"

#include <SDL2/SDL.h>

namespace engine::ui {

namespace {

struct State {
    bool active = false;
    std::vector<TextInputEvent> queue;
};

State& S() {
    static State state;
    return state;
}

// Sees every event as SDL queues it, so the driver's own event loop is left alone.
int Watch(void*, SDL_Event* e) {
    // Stop leaves the watch registered, so this check is what makes it idle between sessions.
    if (!S().active) return 1;
    using Kind = TextInputEvent::Kind;
    if (e->type == SDL_TEXTINPUT) {
        TextInput::Push({Kind::Text, e->text.text});
    } else if (e->type == SDL_KEYDOWN) {
        switch (e->key.keysym.sym) {
            case SDLK_BACKSPACE:
                TextInput::Push({Kind::Backspace, {}});
                break;
            case SDLK_DELETE:
                TextInput::Push({Kind::Delete, {}});
                break;
            case SDLK_LEFT:
                TextInput::Push({Kind::Left, {}});
                break;
            case SDLK_RIGHT:
                TextInput::Push({Kind::Right, {}});
                break;
            case SDLK_HOME:
                TextInput::Push({Kind::Home, {}});
                break;
            case SDLK_END:
                TextInput::Push({Kind::End, {}});
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                // Unlike the other keys, a held Return submits once: its repeats are skipped.
                if (!e->key.repeat) TextInput::Push({Kind::Submit, {}});
                break;
            default:
                break;
        }
    }
    return 1;
}

}  // namespace

void TextInput::Start() {
    State& s = S();
    s.queue.clear();
    s.active = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // Again each time: SDL forgets its watches when its video system is shut down and restarted.
        SDL_DelEventWatch(Watch, nullptr);
        // Removing the watch first keeps a second Start from registering it twice, which would
        // queue each key press twice.
        SDL_AddEventWatch(Watch, nullptr);
        SDL_StartTextInput();
    }
}

void TextInput::Stop() {
    State& s = S();
    s.active = false;
    s.queue.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool TextInput::IsActive() {
    return S().active;
}

void TextInput::Push(TextInputEvent event) {
    if (S().active) S().queue.push_back(std::move(event));
}

std::vector<TextInputEvent> TextInput::Take() {
    std::vector<TextInputEvent> out;
    // The swap leaves the shared queue empty, so an event is handed out once.
    out.swap(S().queue);
    return out;
}

}  // namespace engine::ui
