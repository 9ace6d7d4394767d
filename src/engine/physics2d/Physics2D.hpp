// The 2D physics world of the running Runtime: contact reports, point queries and world settings.
//
// The world is made on first use and stepped once per fixed step (after FixedUpdate and after the 3D
// world if that was made first). Gravity is read from Runtime::physics().gravity2D at every step.
// Contacts and triggers are recorded during the step and delivered after it (see Collider2D.hpp);
// receivers may create and destroy bodies freely, and reports for colliders destroyed earlier in the
// delivery are skipped. Queries see the world as of the last step, plus colliders added since.
#pragma once

#include "engine/Object.hpp"
#include "engine/physics/Layers.hpp"
#include "engine/physics/PhysicsStats.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"

namespace engine {

struct Collision2D {
    Ref<Collider2D> collider;      // the other collider
    Ref<Rigidbody2D> rigidbody;    // the other collider's body; none when it is static
    Ref<GameObject> gameObject;    // the other collider's object
    Ref<Collider2D> thisCollider;  // the collider of the receiving side
    Vector2 point{};               // where they touch, world space
    Vector2 normal{};              // unit normal pointing from the other collider towards this one
    Vector2 relativeVelocity{};    // the other side's velocity minus this side's at the start of the step
};

class Physics2D {
public:
    // Runtime::physics().gravity2D of the current Runtime.
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    // A collider on a layer in `layerMask` whose shape contains the point, or none.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::kEverything);

    // Whether colliders on the two layers pass through each other (default: every pair collides).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Whether queries see triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    static PhysicsStats stats();
    // With no body or collider in the world, replaces the library's world by a new one, so what
    // follows does not depend on what the world held before (a game replays alike in any session).
    // Answers whether it did.
    static bool RestartIfEmpty();
};

}  // namespace engine
