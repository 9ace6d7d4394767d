/*
 * Shows the waiting fruit as two images, body and face, taken from SkinManager. Both go through
 * one helper that sets the sprite and ties the image's visibility to it, so a missing sprite or a
 * missing skin manager hides the image. SetNext fills the pair and OnExit empties it.
 */
#include "ui/UIController_Next.hpp"

#include "app/base/FindManager.hpp"

#include "content/SizeMark.hpp"
#include "content/SkinManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/UITypes.hpp"

namespace {

void Show(engine::ui::Image* image, engine::SpritePtr sprite) {
    if (!image) return;
    // Read before the move below, because a sprite pointer that has been moved from can no longer
    // tell whether there was a sprite.
    const bool visible = static_cast<bool>(sprite);
    image->SetSprite(std::move(sprite));
    image->gameObject().SetActive(visible);
}

}  // namespace

void UIController_Next::Initialize(const Parameters& parameters) {
    UIController<UIController_Next>::Initialize(parameters);
}

void UIController_Next::OnExit() {
    UIController<UIController_Next>::OnExit();
    Show(m_nextObject.Get(), nullptr);
    Show(m_nextObjectFace.Get(), nullptr);
}

void UIController_Next::SetNext(SkinType, StepType stepType) {
    SkinManager* skins = FindManager<SkinManager>();
    Show(m_nextObject.Get(), skins ? skins->GetDefaultBody(stepType) : nullptr);
    Show(m_nextObjectFace.Get(), skins ? skins->GetDefaultFace(stepType, 1) : nullptr);
    // The size mark is put on after the body image has its new sprite and visibility.
    if (auto* body = m_nextObject.Get()) UISizeMark::Show(*body, stepType);
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() &&
    engine::RegisterComponent<UIController_Next>("UIController_Next", [](auto& t) {
        t.Field("m_nextObject", &UIController_Next::m_nextObject);
        t.Field("m_nextObjectFace", &UIController_Next::m_nextObjectFace);
    });
