// The haptics plug-in: three short patterns. The game asks only while the player's haptics option is
// on (see app/Haptics.hpp).
//
// The desktop plays them as rumble on the first force-feedback device SDL finds (a gamepad); a
// desktop without one feels nothing, and nothing is logged per pulse.
#pragma once

#include <memory>
#include <vector>

namespace platform {

enum class HapticPattern { Short, Heavy, ButtonTouch };

class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void Play(HapticPattern pattern) = 0;
};

std::unique_ptr<IHaptics> MakeDesktopHaptics();

struct FakeHaptics final : IHaptics {
    std::vector<HapticPattern> played;
    void Play(HapticPattern pattern) override { played.push_back(pattern); }
};

}  // namespace platform
