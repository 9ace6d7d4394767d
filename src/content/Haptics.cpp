/*
 * Lets a pulse through only after two checks: first that a plug-in exists, then that the player's
 * data allows it.
 */
#include "content/Haptics.hpp"

#include "app/base/FindManager.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"

namespace haptics {

void Play(platform::HapticPattern pattern) {
    if (!platform::HasServices() || !platform::Services().haptics) return;
    auto* users = FindManager<UserDataManager>();
    if (!users || !users->GetHaptic()) return;
    platform::Services().haptics->Play(pattern);
}

}  // namespace haptics
