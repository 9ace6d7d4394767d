// StageLinks: the stage's calls into parts above it or optional at run time: the drop controller's
// list of fruits in play, the stage save, pooled effects, the haptics pulses, the HUD's score,
// fruit gauge and next-fruit preview, the game flow's review prompt and end of game.
//
// Rules (the table follows LinkTable.hpp):
// - Every call is safe when its receiver is missing: nothing happens (a headless test stage, a
//   sandbox without the interface, a stage without a drop or save controller).
// - The calls that stay inside the stage or go down (drop list, save, effects, haptics, removing a
//   smashed fruit) have their default receiver here, used while the field is empty; a set field
//   replaces it. The HUD and the game flow are installed by app/GameLinks.cpp.
// - Managers are looked up without complaint when absent, so a stage in a test scene does not fill
//   the log with missing-manager lines.
#pragma once

#include <cstdint>
#include <functional>

#include "app/base/FindManager.hpp"
#include "app/base/LinkTable.hpp"
#include "app/base/LookTypes.hpp"
#include "app/base/StepType.hpp"
#include "engine/Math.hpp"
#include "engine/Runtime.hpp"
#include "stage/Effect.hpp"

class ObjectStep;

struct StageLinks : LinkTable<StageLinks> {
    std::function<void(ObjectStep&)> AddDropList;
    std::function<void(ObjectStep&)> RemoveDropList;
    std::function<void(bool immediately)> Save;
    // The default hands out a pooled effect, places it at `position` and plays it with `parameters`.
    std::function<void(EffectType, engine::Vector3 position, const Parameters& parameters)> PlayEffect;
    // The short merge vibration; only called while the player's haptics option is on.
    std::function<void()> Vibrate;
    // The heavy pulse of the hammer; only called while the player's haptics option is on. Empty: the
    // haptics plug-in.
    std::function<void()> VibrateHeavy;
    // Where interface effects are handed out when the effect manager has no layer of its own.
    std::function<engine::Transform*()> InterfaceEffectLayer;
    // Takes a smashed fruit off the stage. Empty: out of the drop list, then destroyed.
    std::function<void(engine::GameObject& fruit)> RemoveFruit;
    // The HUD's score display, told the new total.
    std::function<void(int32_t total)> SetScore;
    // The game flow's end of game, after the stage has ended its controllers.
    std::function<void()> GameEnd;
    // The HUD's fruit gauge, told the share of the allowance left (0..1).
    std::function<void(float ratio)> SetGauge;
    // The HUD's next-fruit preview, told the skin in use and the size waiting in the preview slot.
    std::function<void(SkinType, StepType)> SetNext;
    // The game flow's review prompt (asked at the fruit-refill break).
    std::function<void()> ActiveReview;

    // ---- calls, each going to its hook when set ----
    static void CallAddDropList(ObjectStep& fruit);
    static void CallRemoveDropList(ObjectStep& fruit);
    static void CallSave(bool immediately);
    static void CallPlayEffect(EffectType type, engine::Vector3 position, const Parameters& parameters = {});
    static void CallVibrate();
    // Plays the heavy pulse when the player's haptics option is on (or there are no player records).
    static void CallVibrateHeavy();
    static void CallRemoveFruit(engine::GameObject& fruit);
    static void CallSetScore(int32_t total);
    static void CallGameEnd();
    static void CallSetGauge(float ratio);
    static void CallSetNext(SkinType skinType, StepType stepType);
    static void CallActiveReview();
};
