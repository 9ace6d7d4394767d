// The 3D physics world of the running Runtime: contact reports, ray queries and world settings.
//
// The world is made on first use and stepped at every fixed step (after FixedUpdate), in
// Physics::kSubsteps equal substeps: a single Bullet step per 0.02 s never lets a pile of spheres come
// to rest. Gravity is read from Runtime::physics().gravity3D at every step, so scaling it (as the
// game's time-scale switch does) takes effect at once. Contacts and triggers are recorded during the
// step and delivered after it (see Collider.hpp); receivers may create and destroy bodies freely, and
// reports for colliders destroyed earlier in the delivery are skipped.
//
// Queries see the world as of the last step, plus colliders added since.
#pragma once

#include <limits>

#include "engine/Object.hpp"
#include "engine/physics/Layers.hpp"
#include "engine/physics/PhysicsStats.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Rigidbody.hpp"

namespace engine {

struct Collision {
    Ref<Collider> collider;      // the other collider
    Ref<Rigidbody> rigidbody;    // the other collider's body; none when it is static
    Ref<GameObject> gameObject;  // the other collider's object
    Ref<Collider> thisCollider;  // the collider of the receiving side
    Vector3 point{};             // where they touch, world space
    Vector3 normal{};            // unit normal pointing from the other collider towards this one
    Vector3 relativeVelocity{};  // the other side's velocity minus this side's at the start of the step
};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // none for a static collider
    Ref<Transform> transform;  // the collider's
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
};

class Physics {
public:
    static constexpr int kSubsteps = 4;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Runtime::physics().gravity3D of the current Runtime.
    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);

    // The nearest collider on a layer in `layerMask` hit by the ray within `maxDistance`; false and
    // `hit` untouched when there is none. `direction` need not be unit length (zero: no hit).
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kEverything);

    // Whether colliders on the two layers pass through each other (default: every pair collides).
    // A body with several colliders meets others as the layer of its Rigidbody's object.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Whether ray queries see triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    static PhysicsStats stats();
    // With no body or collider in the world, replaces the library's world by a new one, so what
    // follows does not depend on what the world held before (a game replays alike in any session).
    // Answers whether it did.
    static bool RestartIfEmpty();
};

}  // namespace engine
