// ShakeManager: shakes objects (in practice the main camera) for a while.
//
// Each registered Shake moves its target to a random point within Amount of the target's rest
// position, anew every frame, for Duration seconds of game time. A target with several shakes follows
// the strongest (the earliest registered on ties). All shakes of a target share the rest position
// of the first one, so a shake started during another never takes a shaken position for the rest;
// when the last shake of a target ends, is deregistered or cleared, the target is put back exactly at
// rest. Positions are local or world as the shake's Local says.
//
// m_mainCamera is the camera rig the stage's effects shake (a template/scene setting); MainCamera()
// falls back to the main camera's transform when it is not set.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Object.hpp"

class ShakeManager : public SceneSingleton<ShakeManager> {
public:
    struct Shake {
        engine::Ref<engine::Transform> Target;
        engine::Vector3 OriginPosition;
        float Amount = 0;
        float Duration = 0;
        bool Local = false;
    };

    // A new shake of `target`; none (and a log line) without a target. Keep the answer to
    // deregister the shake early.
    std::shared_ptr<Shake> RegistShake(engine::Transform* target, float amount, float duration, bool local);
    // Ends the shake now; does nothing when it has already ended or was never registered.
    void DeregistShake(const std::shared_ptr<Shake>& shakeInfo);
    // Puts every target back at rest and forgets every shake.
    void Clear();

    // The transform effects shake: m_mainCamera, else the main camera's, else none.
    engine::Transform* MainCamera() const;
    void SetMainCamera(engine::Transform* camera) { m_mainCamera = camera; }

    // Shakes of `target` in registration order (empty when it is not shaking).
    std::vector<std::shared_ptr<Shake>> GetShakes(const engine::Transform* target) const;
    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

    void Update() override;

    engine::Ref<engine::Transform> m_mainCamera;  // template setting

private:
    struct TargetShakes {
        engine::Ref<engine::Transform> target;
        std::vector<std::shared_ptr<Shake>> shakes;
    };

    static void PlaceAt(const Shake& shake, engine::Vector3 position);
    engine::Vector2 InsideUnitCircle();

    std::vector<TargetShakes> m_shakeDictionary;  // targets in the order they started shaking
    std::mt19937 m_random{std::random_device{}()};
};
