// The game's haptic pulses: played through the platform's plug-in only while the player's haptics
// option is on (and never without player data or a plug-in).
#pragma once

#include "platform/Haptics.hpp"

namespace haptics {

void Play(platform::HapticPattern pattern);

}  // namespace haptics
