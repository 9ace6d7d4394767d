/*
 * Forwards the static physics calls to the Runtime's settings and to the 3D world. Questions go
 * through Find and answer with a default when it returns null, while settings stored in the world
 * go through Get. Gravity lives in the Runtime, so changing it involves no world.
 */
#include "engine/physics3d/Physics.hpp"

#include "engine/physics3d/World3D.hpp"

namespace engine {

Vector3 Physics::gravity() {
    return Runtime::Current().physics().gravity3D;
}

void Physics::SetGravity(Vector3 gravity) {
    Runtime::Current().physics().gravity3D = gravity;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit) {
    detail::World3D* world = detail::World3D::Find();
    return world && world->Raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // The third argument is a float here, which selects the overload above and not this one again.
    return Raycast(origin, direction, maxDistance, layerMask, hit);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    detail::World3D::Get().SetIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    detail::World3D* world = detail::World3D::Find();
    return world && world->IgnoresLayerCollision(layer1, layer2);
}

bool Physics::queriesHitTriggers() {
    detail::World3D* world = detail::World3D::Find();
    // With no world the answer is the documented default, true.
    return world ? world->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    detail::World3D::Get().queriesHitTriggers = hit;
}

bool Physics::RestartIfEmpty() {
    detail::World3D* world = detail::World3D::Find();
    // False without a world, as nothing was replaced.
    return world && world->RestartIfEmpty();
}

PhysicsStats Physics::stats() {
    detail::World3D* world = detail::World3D::Find();
    return world ? world->Stats() : PhysicsStats{};
}

}  // namespace engine
