// Sandbox: the merge stage alone, to play with the physics and tune the fruits.
//
// Sandbox::Create builds, in the current runtime, the look managers of the start scene (their
// settings as the start scene gives them), the effect pool, an input manager and unloaded player
// data (default options), then the Kitchen stage, started. The sandbox component then plays:
// - a click or tap (InputManager's M1_Up, or the raw touch stream without one) drops the fruit in the
//   hand at the clicked x, through ObjectStep::Drop, and the next one from the stage's generator
//   comes into the hand; the dropper follows the pointer;
// - Space switches every fruit between 3D and 2D bodies (SetRigidbody);
// - Left / Right tilt the container about its centre, a step per press, up to kMaxTilt degrees.
// Nothing is saved and no game ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"

class ObjectStep;
class Stage;

class Sandbox : public engine::Component {
public:
    static constexpr float kTiltStep = 6.0f;    // degrees per key press
    static constexpr float kMaxTilt = 30.0f;    // degrees
    static constexpr float kTiltSpeed = 45.0f;  // degrees per second
    static constexpr float kDropSpeed = 5.0f;   // downward speed of a released fruit
    static constexpr float kEdgeGap = 0.05f;    // kept between a held fruit and a wall

    engine::Ref<Stage> m_stage;

    // Builds the sandbox into the current runtime; none (and `error`) when the content is unusable.
    static Sandbox* Create(std::string* error = nullptr);

    // Drops the fruit in the hand at world x (clamped inside the walls); answers it.
    ObjectStep* DropAt(float worldX);
    // Drops a new fruit of `stepType` at world x (clamped) from the hand's height; answers it.
    ObjectStep* DropNew(::StepType stepType, float worldX);
    void DropAtScreen(engine::Vector2 screenPosition);
    // Every fruit in the container switches to 3D (true) or 2D (false) bodies.
    void SetRigidbodyAll(bool is3D);
    bool Is3D() const { return m_is3D; }
    // Tilt target in degrees (clamped to ±kMaxTilt); the container turns towards it at kTiltSpeed.
    void SetTargetTilt(float degrees);
    float Tilt() const { return m_tilt; }
    // The fruits in the container (dropped or merged, alive).
    std::vector<ObjectStep*> Fruits() const;
    // The x range a fruit of half-width `radius` may be dropped in.
    void DropRange(float radius, float& minX, float& maxX) const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refill();
    void SetGeneratorFace(int face);
    engine::Routine NormalFaceLater();

    bool m_is3D = true;
    float m_tilt = 0;
    float m_targetTilt = 0;
    bool m_listening = false;
    engine::Vector2 m_lastPointer{-1, -1};
    engine::Ref<ObjectStep> m_held;
    engine::Ref<ObjectStep> m_next;
    engine::RoutineHandle m_faceRoutine;
};
