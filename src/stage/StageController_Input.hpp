// StageController_Input: the player's touches on the stage while a game runs: aiming and dropping the
// fruit, and the two items that need the finger, Rotate (tilt the container for a limited time) and
// Burst (tap a fruit, a hammer smashes it). Change needs no touch: StageController_Drop::UseChangeItem.
//
// Rules:
// - Input runs from GameStart to GameEnd or Clear (and again after a revive); touches reach it through
//   InputManager's M1_Down / M1_Press / M1_Up under this controller's instance id. A touch that began
//   over the interface never reaches it.
// - One mode at a time: aiming and dropping, Rotate, Burst, or none yet (the first touch chooses
//   dropping). Starting an item leaves the dropping mode until the next touch after the item.
// - Rotate: a lid closes the container and every fruit becomes a 2D body. Its countdown (game time)
//   starts with the first touch; when it is up the container turns back upright, then the fruits go
//   back to 3D bodies, no faster than kMaxSpeedAfterRotate, and both danger-zone checks come back 1 s
//   (game time) later. The checks are off for the whole item.
// - Burst: the touched fruit (layer "Object", 2D world first, then a 3D ray) is smashed by the hammer
//   when the finger lifts; touches are ignored until the hammer has gone back to its pool. A tap on
//   nothing leaves Burst waiting. Without the hammer effect the fruit pops and leaves play at once.
// - Every fruit, stage controller and manager may be gone when a routine resumes; each is checked.
//
// Links: the in-game item bar's guides, installed by their owner; each is optional.
#pragma once

#include <functional>

#include "app/base/GameTypes.hpp"
#include "app/base/LinkTable.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "stage/StageController.hpp"

class ObjectStep;

class StageController_Input : public StageController<StageController_Input> {
public:
    static constexpr float kRotateBackFactor = 0.4f;
    static constexpr float kUprightDegrees = 0.1f;
    static constexpr float kEndCheckDelay = 1.0f;
    static constexpr float kPickDistance = 100.0f;
    // The fastest a fruit may leave the Rotate item: the box snapping back upright strikes the fruits
    // under the lid hard, and once the lid is gone a fast one would sail over the rim.
    static constexpr float kMaxSpeedAfterRotate = 8.0f;

    struct Links : LinkTable<Links> {
        std::function<void(ItemType, bool active)> ActiveItemGuide;
        std::function<void(bool active)> SetShakeHandObject;
        std::function<void(float time, bool play)> SetShakeItemGuideText;
    };

    // Template settings.
    engine::Ref<engine::Transform> m_boxTransform;
    engine::Ref<engine::GameObject> m_closeCollider;

    // Run-time state.
    bool m_enableTouch = false;
    bool m_dropTouch = false;
    bool m_useRotate = false;
    bool m_useRotateFirstTouch = false;
    float m_curTIme = 0;
    engine::Vector2 m_firstTouchPos{};
    bool m_useBurst = false;
    engine::Ref<ObjectStep> m_selected;
    engine::RoutineHandle m_waitBurstRoutine;

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void GameStart() override;
    void GameEnd() override;

    void UseRotateItem(bool active);
    void UseBurstItem();

    void OnTouchDown(engine::Vector2 pos);
    void OnTouchPress(engine::Vector2 pos);
    void OnTouchUp(engine::Vector2 pos);

    void Update() override;

    // The collider on the "Object" layer under the screen point: false when there is none; `fruit` is
    // the fruit it belongs to (none when it is not a fruit).
    static bool PickFruit(engine::Vector2 screenPos, ObjectStep*& fruit);

private:
    void EndInput();
    void StartHammer(ObjectStep& fruit);
    engine::Routine WaitBurst(engine::Ref<engine::GameObject> effect);
    engine::Routine EnableEndCheckAfter(float seconds);

    engine::RoutineHandle m_endCheckRoutine;
};
