/*
 * Finds a landed fruit inside the danger zone and starts the end of the game. Trigger events
 * maintain m_enterList, Update passes it with the zone's box to FindLandedFruit, and a hit goes to
 * ReportEndFruit. The free functions also serve the 3D check, so a change to them affects both
 * worlds.
 */
#include "stage/StageController_EndCheck2D.hpp"

#include <algorithm>

#include "engine/Template.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics3d/Collider.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_EndCheck3D.hpp"

namespace {

ObjectStep* FruitOf(engine::Component& collider) {
    return collider.gameObject().GetComponentInParent<ObjectStep>();
}

// A fruit already listed keeps its place, so a repeated enter event changes nothing. Colliders
// that belong to no fruit arrive as null and are ignored.
void Enter(std::vector<engine::Ref<ObjectStep>>& list, ObjectStep* fruit) {
    if (!fruit) return;
    for (auto& entry : list)
        if (entry.Get() == fruit) return;
    list.emplace_back(fruit);
}

void Leave(std::vector<engine::Ref<ObjectStep>>& list, ObjectStep* fruit) {
    if (!fruit) return;
    std::erase_if(list, [fruit](const engine::Ref<ObjectStep>& entry) { return entry.Get() == fruit; });
}

}  // namespace

void ActiveEndChecks(bool check) {
    if (auto* check2D = StageController_EndCheck2D::Instance()) check2D->ActiveEndCheck(check);
    if (auto* check3D = StageController_EndCheck3D::Instance()) check3D->ActiveEndCheck(check);
}

// An enabled 3D collider is used before a 2D one; with neither enabled the fruit cannot overlap.
bool OverlapsZone(const ObjectStep& fruit, const engine::Bounds& zone) {
    engine::Bounds body;
    if (fruit.m_curCollider3D && fruit.m_curCollider3D->enabled())
        body = fruit.m_curCollider3D->bounds();
    else if (fruit.m_curCollider2D && fruit.m_curCollider2D->enabled())
        body = fruit.m_curCollider2D->bounds();
    else
        return false;
    // Circle against box: the nearest point of the box to the centre lies within the radius.
    const float radius = body.extents.x;
    // Only x and y are compared, so depth has no effect. With a box from y 4 to 6 and a radius of
    // 0.5, a centre at y 3.7 below the box gives 0.09 < 0.25 and overlaps; at y 3.5 it gives 0.25
    // < 0.25, so mere touching does not count.
    const engine::Vector3 lo = zone.min(), hi = zone.max();
    const float dx = body.center.x - std::clamp(body.center.x, lo.x, hi.x);
    const float dy = body.center.y - std::clamp(body.center.y, lo.y, hi.y);
    return dx * dx + dy * dy < radius * radius;
}

ObjectStep* FindLandedFruit(std::vector<engine::Ref<ObjectStep>>& enterList, const engine::Bounds* zone) {
    // A merge or a burst may destroy a listed fruit before its exit report arrives.
    std::erase_if(enterList, [](const engine::Ref<ObjectStep>& entry) { return !entry; });
    // Entries are dereferenced without a test here, which relies on the pruning above. Fruits that
    // fail the conditions stay listed and are tested again on the next call.
    for (auto& entry : enterList)
        if (entry->IsDrop && entry->gameObject().activeInHierarchy() &&
            (!zone || OverlapsZone(*entry, *zone)))
            return entry.Get();
    return nullptr;
}

void ReportEndFruit(ObjectStep& fruit) {
    // Switched off before the hand-over, otherwise the next Update of either check could report a
    // fruit again.
    ActiveEndChecks(false);
    if (auto* camera = StageController_Camera::Instance()) {
        camera->FocusTarget(&fruit);
        return;
    }
    // Without the end camera the game simply ends.
    if (auto* stage = Stage::Instance(); stage && stage->IsPlay) stage->GameEnd();
}

void StageController_EndCheck2D::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    m_enterList.clear();
    m_enableCheck = false;
}

void StageController_EndCheck2D::Clear(const Parameters& parameters) {
    StageController::Clear(parameters);
    m_enterList.clear();
    m_enableCheck = false;
}

void StageController_EndCheck2D::GameStart() {
    m_enableCheck = true;
}
void StageController_EndCheck2D::GameEnd() {
    m_enableCheck = false;
}

void StageController_EndCheck2D::Update() {
    if (!m_enableCheck) return;
    const auto* volume = GetComponent<engine::BoxCollider2D>();
    // Without a box collider a null zone is passed on, and being listed is then enough.
    const engine::Bounds zone = volume ? volume->bounds() : engine::Bounds{};
    if (ObjectStep* fruit = FindLandedFruit(m_enterList, volume ? &zone : nullptr)) ReportEndFruit(*fruit);
}

// Entries are recorded even while m_enableCheck is off, so the list is current when the check is
// switched back on.
void StageController_EndCheck2D::OnTriggerEnter2D(engine::Collider2D& other) {
    Enter(m_enterList, FruitOf(other));
}
void StageController_EndCheck2D::OnTriggerExit2D(engine::Collider2D& other) {
    Leave(m_enterList, FruitOf(other));
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_EndCheck2D>("StageController_EndCheck2D", [](auto&) {});
