// StageLinks: the stage's calls into parts that are optional at run time or built elsewhere: the
// drop controller's list of fruits in play, the stage save, pooled effects, the haptics pulse, the
// score display, the fruit gauge and next-fruit preview of the HUD, the review prompt and the game
// flow's end of game. The drop list and the save go to the stage's drop and save controllers, the
// end of game and the review prompt to GameManager.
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

#include "app/base/FindManager.hpp"
#include "app/base/LookTypes.hpp"
#include "engine/Math.hpp"
#include "engine/Runtime.hpp"
#include "stage/Effect.hpp"
#include "app/base/StepType.hpp"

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
    // The HUD's fruit gauge, told the share of the allowance left (0..1).
    std::function<void(float ratio)> SetGauge;
    // The HUD's next-fruit preview, told the skin in use and the size waiting in the preview slot.
    std::function<void(SkinType, StepType)> SetNext;
    // The game flow's review prompt (asked at the fruit-refill break).
    std::function<void()> ActiveReview;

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
    static void CallSetGauge(float ratio);
    static void CallSetNext(SkinType skinType, StepType stepType);
    static void CallActiveReview();
};
