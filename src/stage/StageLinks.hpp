// StageLinks: the stage's calls into parts that are optional at run time or built elsewhere: the
// drop controller's list of fruits in play, the stage save, pooled effects, the haptics pulse, the
// score display and the game flow's end of game.
//
// Rules:
// - Every call is safe when its receiver is missing: nothing happens (a headless test stage, a
//   sandbox without the interface, a stage without a drop or save controller).
// - A hook, when set, replaces the default receiver (tests record through them; the owners of the
//   receivers install them). Reset() puts every default back.
// - Managers are looked up without complaint when absent, so a stage in a test scene does not fill
//   the log with missing-manager lines.
#pragma once

#include <cstdint>
#include <functional>

#include "app/SceneSingleton.hpp"
#include "engine/math.hpp"
#include "engine/runtime.hpp"
#include "stage/Effect.hpp"

class ObjectStep;

struct StageLinks {
    std::function<void(ObjectStep&)> AddDropList;
    std::function<void(ObjectStep&)> RemoveDropList;
    std::function<void(bool immediately)> Save;
    // The default hands out a pooled effect, places it at `position` and plays it with `parameters`.
    std::function<void(EffectType, engine::Vector3 position, const Parameters& parameters)> PlayEffect;
    // The short merge vibration; only called while the player's haptics option is on.
    std::function<void()> Vibrate;
    // The HUD's score display, told the new total.
    std::function<void(int32_t total)> SetScore;
    // The game flow's end of game, after the stage has ended its controllers.
    std::function<void()> GameEnd;

    static StageLinks& Get();
    static void Reset();

    // ---- calls, each going to its hook when set ----
    static void CallAddDropList(ObjectStep& fruit);
    static void CallRemoveDropList(ObjectStep& fruit);
    static void CallSave(bool immediately);
    static void CallPlayEffect(EffectType type, engine::Vector3 position, const Parameters& parameters = {});
    static void CallVibrate();
    static void CallSetScore(int32_t total);
    static void CallGameEnd();
};

// The scene's manager of class T, or none without a log line when the scene has none.
template <class T>
T* FindManager() {
    if (T::IsInstance()) return T::Instance();
    if (!engine::Runtime::HasCurrent()) return nullptr;
    if (!engine::Runtime::Current().scene().template FindFirstObjectOfType<T>()) return nullptr;
    return T::Instance();
}
