/*
 * Puts a size numeral on fruits, both in the stage and in the interface. The size_marks helpers
 * decide whether marks are shown, which sprite fits a size and how tall it is. SizeMark::Attach
 * and UISizeMark::Show create the mark object on first use, and Refresh then runs from LateUpdate
 * to follow the player's setting. Both kinds keep their mark object when hidden and merely switch
 * it inactive.
 */
#include "content/SizeMark.hpp"

#include <algorithm>
#include <cstdio>

#include "app/base/FindManager.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"

namespace {

// Bounds both the sprite look-up and the height scale, so valid indices run from 0 to 10.
constexpr int kSizes = 11;
// The share of the body image a mark takes in the interface: the preview and picker images are
// small, so the numeral is large there.
constexpr float kImageShare = 0.66f;

int SizeIndex(::StepType stepType) {
    return static_cast<int>(stepType);
}

}  // namespace

namespace size_marks {

bool Shown() {
    const UserDataManager* users = FindManager<UserDataManager>();
    return users && users->GetUserSettingsData().ColourBlind;
}

engine::SpritePtr SpriteOf(::StepType stepType) {
    const int index = SizeIndex(stepType);
    if (index < 0 || index >= kSizes) return nullptr;
    char path[32];
    // File numbers start at 1 while indices start at 0: index 0 gives SizeMark/mark_01 and index
    // 10 gives SizeMark/mark_11.
    std::snprintf(path, sizeof path, "SizeMark/mark_%02d", index + 1);
    return engine::SpriteAtlas::LoadSprite(path);
}

float HeightShare(::StepType stepType) {
    // Index 0 gives t = 0 and a share of 0.72, index 5 gives 0.5 and 0.57, index 10 gives 1 and
    // 0.42. The clamp keeps an index outside the range at the nearer end.
    const float t = std::clamp(SizeIndex(stepType), 0, kSizes - 1) / float(kSizes - 1);
    return 0.72f + (0.42f - 0.72f) * t;
}

}  // namespace size_marks

// ---- stage fruit ----

SizeMark* SizeMark::Attach(ObjectStep& fruit) {
    if (auto* existing = fruit.GetComponent<SizeMark>()) return existing;
    auto* mark = fruit.gameObject().AddComponent<SizeMark>();
    mark->m_body = fruit.m_bodyRenderer;
    mark->m_face = fruit.m_faceRenderer;
    // Under the body's parent, so the squash of a landing and the end-of-game tween carry it too.
    engine::Transform* parent = fruit.m_bodyRenderer ? fruit.m_bodyRenderer->transform().parent() : nullptr;
    // Without a body renderer, or with one that has no parent, the mark hangs on the fruit itself.
    if (!parent) parent = &fruit.transform();
    engine::GameObject* object = engine::GameObject::Create("SizeMark", parent);
    // For example, a fruit of width 2 at index 0 gets a scale of 2 * 0.72 = 1.44.
    const float height = fruit.Width() * size_marks::HeightShare(fruit.StepType());
    object->transform().localScale = {height, height, 1};
    object->layer = fruit.gameObject().layer;
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = size_marks::SpriteOf(fruit.StepType());
    mark->m_mark = object;
    mark->m_renderer = renderer;
    // Sets visibility, order and alpha now instead of leaving them until the first LateUpdate.
    mark->Refresh();
    return mark;
}

void SizeMark::Refresh() {
    engine::GameObject* object = m_mark.Get();
    if (!object) return;
    // A numeral whose sprite could not be found stays hidden even with the setting on.
    const bool shown = size_marks::Shown() && m_renderer && m_renderer->sprite;
    if (object->activeSelf() != shown) object->SetActive(shown);
    if (!shown) return;
    // Starting at 0 keeps the mark at order 1 or higher. Body 3 and face 4 give 5; a body at -2
    // without a face gives 1.
    int order = 0;
    if (m_body) {
        order = std::max(order, m_body->sortingOrder);
        m_renderer->color.a = m_body->color.a;
    }
    if (m_face) order = std::max(order, m_face->sortingOrder);
    m_renderer->sortingOrder = order + 1;
    object->transform().SetRotation(engine::Quaternion::identity());  // upright while the fruit rolls
}

void SizeMark::LateUpdate() {
    Refresh();
}

// ---- interface image ----

UISizeMark& UISizeMark::Show(engine::ui::Image& body, ::StepType stepType) {
    auto* mark = body.GetComponent<UISizeMark>();
    if (!mark) mark = body.gameObject().AddComponent<UISizeMark>();
    // Build leaves m_mark unset when the body lacks a rect or a parent, so a later Show tries
    // again.
    if (!mark->m_mark) mark->Build(body);
    if (mark->m_image) mark->m_image->SetSprite(size_marks::SpriteOf(stepType));
    // Recomputed on each Show, so a size without a numeral hides a mark that an earlier size had
    // shown.
    mark->m_hasStep = mark->m_image && mark->m_image->sprite();
    mark->Refresh();
    return *mark;
}

void UISizeMark::Build(engine::ui::Image& body) {
    auto* bodyRect = body.GetComponent<engine::ui::RectTransform>();
    engine::Transform* parent = body.transform().parent();
    if (!bodyRect || !parent) return;
    // A frame the body's size and place, after the face so the numeral covers it.
    engine::GameObject* frame = engine::GameObject::Create("SizeMark", parent);
    frame->layer = body.gameObject().layer;
    auto* frameRect = frame->AddComponent<engine::ui::RectTransform>();
    frameRect->SetAnchorMin(bodyRect->anchorMin());
    frameRect->SetAnchorMax(bodyRect->anchorMax());
    frameRect->SetPivot(bodyRect->pivot());
    frameRect->SetAnchoredPosition(bodyRect->anchoredPosition());
    frameRect->SetSizeDelta(bodyRect->sizeDelta());
    frame->transform().SetAsLastSibling();
    engine::GameObject* numeral = engine::GameObject::Create("Numeral", &frame->transform());
    numeral->layer = frame->layer;
    auto* numeralRect = numeral->AddComponent<engine::ui::RectTransform>();
    // Anchors at 0.5 - 0.33 = 0.17 and 0.5 + 0.33 = 0.83 with a zero size delta make the numeral's
    // rect 66% of the frame's height and its full width.
    numeralRect->SetAnchorMin({0, 0.5f - kImageShare / 2});
    numeralRect->SetAnchorMax({1, 0.5f + kImageShare / 2});
    numeralRect->SetSizeDelta({0, 0});
    auto* image = numeral->AddComponent<engine::ui::Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);  // the picker's taps belong to its buttons
    // Lays out the new frame and numeral at once, since both rects were only just set.
    frameRect->ApplyLayoutSubtree();
    m_mark = frame;
    m_image = image;
}

void UISizeMark::Refresh() {
    engine::GameObject* frame = m_mark.Get();
    if (!frame) return;
    // The frame is a sibling of the body, not a child, so the body's own active state has to be
    // carried over here.
    const bool shown = m_hasStep && isActiveAndEnabled() && size_marks::Shown();
    if (frame->activeSelf() != shown) frame->SetActive(shown);
}

void UISizeMark::LateUpdate() {
    Refresh();
}
void UISizeMark::OnEnable() {
    Refresh();
}
void UISizeMark::OnDisable() {
    // Hides the frame directly, whatever the player's setting says; OnEnable brings it back
    // through Refresh.
    if (engine::GameObject* frame = m_mark.Get()) frame->SetActive(false);
}
