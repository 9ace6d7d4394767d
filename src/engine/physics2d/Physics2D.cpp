/*
 * Forwards static 2D physics calls to the current Runtime. Queries and RestartIfEmpty use Find, so
 * they never create a world and fall back to a default without one. Layer and trigger setters use
 * Get, which makes the world that must hold the value. Gravity lives in the Runtime's own
 * settings.
 */
#include "engine/physics2d/Physics2D.hpp"

#include "engine/physics2d/World2D.hpp"

namespace engine {

Vector2 Physics2D::gravity() {
    return Runtime::Current().physics().gravity2D;
}

void Physics2D::SetGravity(Vector2 gravity) {
    Runtime::Current().physics().gravity2D = gravity;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    detail::World2D* world = detail::World2D::Find();
    return world ? world->OverlapPoint(point, layerMask) : nullptr;
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    detail::World2D::Get().SetIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    detail::World2D* world = detail::World2D::Find();
    // Without a world no pair is ignored, hence false.
    return world && world->IgnoresLayerCollision(layer1, layer2);
}

bool Physics2D::queriesHitTriggers() {
    detail::World2D* world = detail::World2D::Find();
    // The fallback equals the value a new world starts with.
    return world ? world->queriesHitTriggers : true;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    detail::World2D::Get().queriesHitTriggers = hit;
}

bool Physics2D::RestartIfEmpty() {
    detail::World2D* world = detail::World2D::Find();
    return world && world->RestartIfEmpty();
}

PhysicsStats Physics2D::stats() {
    detail::World2D* world = detail::World2D::Find();
    return world ? world->Stats() : PhysicsStats{};
}

}  // namespace engine
