/*
 * Plays short rumble pulses through SDL's haptic API, choosing strength and length by pattern. The
 * first Play searches for a device and keeps the first one that can rumble; later calls reuse that
 * outcome, and without a device they do nothing. The destructor undoes only what was set up,
 * closing the device before the subsystem it depends on.
 */
#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/Haptics.hpp"

namespace platform {
namespace {

class DesktopHaptics final : public IHaptics {
public:
    ~DesktopHaptics() override {
        if (m_device) SDL_HapticClose(m_device);
        if (m_initialised) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    void Play(HapticPattern pattern) override {
        if (!Open()) return;
        struct Pulse {
            float strength;
            Uint32 ms;
        };
        const Pulse pulse = pattern == HapticPattern::Heavy         ? Pulse{1.0f, 120}
                            : pattern == HapticPattern::ButtonTouch ? Pulse{0.3f, 20}
                                                                    : Pulse{0.5f, 40};
        SDL_HapticRumblePlay(m_device, pulse.strength, pulse.ms);
    }

private:
    // Looked for once, on the first pulse, so a game that never vibrates never touches the devices.
    bool Open() {
        if (m_tried) return m_device != nullptr;
        // Set before anything can fail, so a failed search is not repeated on each pulse; a device
        // plugged in later goes unnoticed.
        m_tried = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
        m_initialised = true;
        for (int i = 0; i < SDL_NumHaptics() && !m_device; ++i) {
            SDL_Haptic* device = SDL_HapticOpen(i);
            if (!device) continue;
            if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0)
                m_device = device;
            else
                SDL_HapticClose(device);
        }
        if (m_device)
            spdlog::info("haptics: rumble on {}", SDL_HapticName(0) ? SDL_HapticName(0) : "a device");
        return m_device != nullptr;
    }

    bool m_tried = false;
    bool m_initialised = false;
    SDL_Haptic* m_device = nullptr;
};

}  // namespace

std::unique_ptr<IHaptics> MakeDesktopHaptics() {
    return std::make_unique<DesktopHaptics>();
}

}  // namespace platform
