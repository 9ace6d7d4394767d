#include "engine/physics/PhysicsInternal.hpp"

#include <unordered_map>

namespace engine::detail {

namespace {

struct SlotOwner {
    const Runtime* runtime;
    WorldSlots slots;
    explicit SlotOwner(const Runtime* rt) : runtime(rt) {}
    ~SlotOwner();
};

std::unordered_map<const Runtime*, SlotOwner*>& Owners() {
    // Never freed: a Runtime that outlives static destruction must still find its entry.
    static auto* owners = new std::unordered_map<const Runtime*, SlotOwner*>();
    return *owners;
}

SlotOwner::~SlotOwner() {
    Owners().erase(runtime);
    // The Runtime is past its scene by now; worlds go in the reverse order of their making.
    slots.world2D.reset();
    slots.world3D.reset();
}

}  // namespace

WorldSlots* FindWorldSlots(const Runtime& runtime) {
    auto& owners = Owners();
    auto it = owners.find(&runtime);
    return it == owners.end() ? nullptr : &it->second->slots;
}

WorldSlots& WorldSlotsOf(Runtime& runtime) {
    if (WorldSlots* found = FindWorldSlots(runtime)) return *found;
    auto owner = std::make_shared<SlotOwner>(&runtime);
    Owners()[&runtime] = owner.get();
    // The hook does nothing; it only ties the slot's life to the Runtime's.
    runtime.AddFrameStartHook([owner] {});
    return owner->slots;
}

void SetWorldPose(Transform& t, Vector3 position, Quaternion rotation) {
    Transform* parent = t.parent();
    if (!parent) {
        t.localPosition = position;
        t.localRotation = rotation;
        return;
    }
    const WorldPose p = WorldPose::Of(*parent);
    const Quaternion inv = p.rotation.Inverse();
    const Vector3 local = inv * (position - p.position);
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    t.localPosition = {div(local.x, p.scale.x), div(local.y, p.scale.y), div(local.z, p.scale.z)};
    t.localRotation = inv * rotation;
}

}  // namespace engine::detail
