// StageController_Drop: the player's side of a game. It holds the fruit in the hand (first) and the
// one in the preview slot (second), aims the generator and hand, releases the held fruit, paces the
// next one, keeps the list of every fruit in play and counts drops toward the fruit-refill break.
//
// Rules:
// - A drop needs EnableDrop. It is cleared by every drop (and by the Change item) and set again only
//   when the hand slot's grow-in tween ends; that tween is played once the dropped fruit has landed
//   or 0.5 s of game time have passed, whichever comes first. The tween end also saves the stage.
// - Each drop spends one of the fruit allowance. With none left a tap opens the refill break instead
//   of dropping; while the break is open taps do nothing; RefillFruit (the break's close) fills it.
//   When the break cannot be opened at all, the allowance is refilled at once and the drop goes on,
//   so a missing popup never stalls the game.
// - Aiming keeps the held fruit's edge m_blankWidth inside the container's walls; it is ignored
//   unless the stage is in play.
// - The drop list holds each fruit in play once, in the order it entered; Clear destroys them.
// - A game start restores a saved game when the player has one (fruits, score, watermelons, revive
//   flag and the two waiting sizes) instead of drawing two new sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/StageController.hpp"

class ObjectStep;
class TweenScale;

class StageController_Drop : public StageController<StageController_Drop> {
public:
    static constexpr float kDropSpeed = 5.0f;
    static constexpr float kWaitDropTime = 0.5f;
    static constexpr const char* kFruitRefillPopup = "UIPopup_FruitRefill";
    static constexpr float kInterstitialDelay = 0.5f;

    // Template settings.
    engine::Ref<engine::Transform> m_handTransform;
    engine::Ref<engine::Transform> m_generate;     // carries the aiming line (LineRenderer)
    engine::Ref<engine::Transform> m_firstParent;  // carries the grow-in TweenScale
    engine::Ref<engine::Transform> m_secondParent;
    engine::Ref<engine::SpriteRenderer> m_generatorFace;
    float m_blankWidth = 0;
    engine::Ref<engine::Collider> m_leftWallCollider;
    engine::Ref<engine::Collider> m_rightWallCollider;

    // Run-time state.
    engine::Ref<ObjectStep> m_firstObject;
    engine::Ref<ObjectStep> m_secondObject;
    int32_t m_dropRemainCount = -1;
    bool m_enableDrop = false;
    engine::Vector2 m_border;  // world x of the container's inner left (x) and right (y) faces
    bool m_waitDrop = false;
    engine::RoutineHandle m_waitRoutine01;
    engine::RoutineHandle m_waitRoutine02;
    std::vector<engine::Ref<ObjectStep>> m_dropList;

    bool EnableDrop() const { return m_enableDrop; }
    void SetEnableDrop(bool enable) { m_enableDrop = enable; }
    int DropCount() const;
    // The fruits in play still alive, in the order they entered.
    std::vector<ObjectStep*> DropList() const;
    ::StepType FirstStepType() const;
    ::StepType SecondStepType() const;
    ObjectStep* FirstObject() const { return m_firstObject.Get(); }
    ObjectStep* SecondObject() const { return m_secondObject.Get(); }
    bool IsRefillPopupOpen() const { return m_refillPopupOpen; }

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void GameStart() override;
    void GameEnd() override;

    // Aims at a world position (the finger on the plane z = 0).
    void SetPosition(engine::Vector3 pos);
    virtual void Drop();
    void RefillFruit();
    virtual void SetFirstObject();
    ObjectStep* GenerateObject(::StepType stepType);
    void ActiveGenerator(bool active);
    void ActiveRigidbody(bool is3D);
    void SetSimualted(bool rigidbody, bool collider);
    void AddDropList(ObjectStep& objectStep);
    void RemoveDropList(ObjectStep& objectStep);
    void UseChangeItem(::StepType stepType);

protected:
    void SetFirst(::StepType stepType);
    void SetSecond(::StepType stepType);
    // The start of a drop: the checks, the allowance and the two waits; false when no drop happens.
    bool BeginDrop();
    void ReleaseFirst(engine::Vector3 velocity);
    // After the release: the next fruits, the grow-in start pose, sound and face.
    void AfterRelease();
    TweenScale* FirstTween() const;
    void SetGeneratorFace(int face);
    void SetGauge();
    void ShowNext();
    int32_t RefillCount() const;

private:
    void Settle();
    void OnFirstTweenEnd();
    engine::Routine WaitLanding(engine::Ref<ObjectStep> fruit);
    engine::Routine WaitTime(float seconds);
    engine::Routine DelayInterstitial(float seconds);
    void OpenRefillBreak();

    bool m_refillPopupOpen = false;
    engine::RoutineHandle m_interstitialRoutine;
};
