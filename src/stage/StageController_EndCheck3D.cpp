/*
 * Collects fruits from the 3D trigger events in its own m_enterList and, while enabled, lets the
 * shared FindLandedFruit and ReportEndFruit decide in Update whether the game ends. A hit found
 * here switches off the 2D check too.
 */
#include "stage/StageController_EndCheck3D.hpp"

#include <algorithm>

#include "engine/Template.hpp"
#include "engine/physics3d/Collider.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_EndCheck2D.hpp"

namespace {

ObjectStep* FruitOf(engine::Component& collider) {
    // The search goes up through the parents, so a collider on a child object still leads to its
    // fruit.
    return collider.gameObject().GetComponentInParent<ObjectStep>();
}

}  // namespace

void StageController_EndCheck3D::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    m_enterList.clear();
    m_enableCheck = false;
}

void StageController_EndCheck3D::Clear(const Parameters& parameters) {
    StageController::Clear(parameters);
    // Emptied along with the flag, so no entry from one game is tested in the next.
    m_enterList.clear();
    m_enableCheck = false;
}

void StageController_EndCheck3D::GameStart() {
    m_enableCheck = true;
}
void StageController_EndCheck3D::GameEnd() {
    m_enableCheck = false;
}

void StageController_EndCheck3D::Update() {
    if (!m_enableCheck) return;
    const auto* volume = GetComponent<engine::BoxCollider>();
    // The empty Bounds is only a filler: without a box collider the call below passes null instead
    // of its address.
    const engine::Bounds zone = volume ? volume->bounds() : engine::Bounds{};
    if (ObjectStep* fruit = FindLandedFruit(m_enterList, volume ? &zone : nullptr)) ReportEndFruit(*fruit);
}

void StageController_EndCheck3D::OnTriggerEnter(engine::Collider& other) {
    ObjectStep* fruit = FruitOf(other);
    if (!fruit) return;
    // Keeps one entry per fruit and its original position, which decides who is reported first.
    for (auto& entry : m_enterList)
        if (entry.Get() == fruit) return;
    m_enterList.emplace_back(fruit);
}

void StageController_EndCheck3D::OnTriggerExit(engine::Collider& other) {
    ObjectStep* fruit = FruitOf(other);
    if (!fruit) return;
    std::erase_if(m_enterList,
                  [fruit](const engine::Ref<ObjectStep>& entry) { return entry.Get() == fruit; });
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_EndCheck3D>("StageController_EndCheck3D", [](auto&) {});
