#include "stage/StageController_EndCheck2D.hpp"

#include <algorithm>

#include "engine/physics2d/Collider2D.hpp"
#include "engine/Template.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_EndCheck3D.hpp"

namespace {

ObjectStep* FruitOf(engine::Component& collider) {
    return collider.gameObject().GetComponentInParent<ObjectStep>();
}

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

ObjectStep* FindLandedFruit(std::vector<engine::Ref<ObjectStep>>& enterList) {
    // A merge or a burst may destroy a listed fruit before its exit report arrives.
    std::erase_if(enterList, [](const engine::Ref<ObjectStep>& entry) { return !entry; });
    for (auto& entry : enterList)
        if (entry->IsDrop && entry->gameObject().activeInHierarchy()) return entry.Get();
    return nullptr;
}

void ReportEndFruit(ObjectStep& fruit) {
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
    if (ObjectStep* fruit = FindLandedFruit(m_enterList)) ReportEndFruit(*fruit);
}

void StageController_EndCheck2D::OnTriggerEnter2D(engine::Collider2D& other) {
    Enter(m_enterList, FruitOf(other));
}
void StageController_EndCheck2D::OnTriggerExit2D(engine::Collider2D& other) {
    Leave(m_enterList, FruitOf(other));
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_EndCheck2D>("StageController_EndCheck2D", [](auto&) {});
