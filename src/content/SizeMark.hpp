// Size marks: the colour-blind aid. Every fruit carries a numeral of its size (1 for the smallest,
// 11 for the watermelon) from the atlas SizeMark, white with a dark outline so it reads on every
// skin. The player's settings switch them (UserSettingsData::ColourBlind); a switch shows or hides
// every mark on the next frame, with no rebuild.
//
// Rules:
// - A mark is looks only: it lives on an object of its own with a renderer and nothing else, so it
//   never touches a body, a collider or the game's random numbers. A fruit carries its mark object
//   whether the aid is on or not (hidden when off), so the aid leaves the scene's make-up, and with
//   it the game, the same.
// - SizeMark (on a stage fruit) keeps the numeral upright while the fruit rolls, its height a share
//   of the fruit's width, and draws it just above the fruit's face and at the body's alpha.
// - UISizeMark (on an interface image of a fruit's body: the next-fruit preview, the picker) lays
//   the numeral over the body and its face, and hides it with the body.
#pragma once

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/render/Sprite.hpp"

class ObjectStep;

namespace engine {
class SpriteRenderer;
namespace ui {
class Image;
}
}  // namespace engine

namespace size_marks {
// Whether the player asked for the marks (off without player data).
bool Shown();
// The numeral of a size, none when the atlas or the size is missing.
engine::SpritePtr SpriteOf(::StepType stepType);
// The mark's height as a share of the fruit's width: larger on the small fruits, which need it.
float HeightShare(::StepType stepType);
}  // namespace size_marks

class SizeMark : public engine::Component {
public:
    // Gives `fruit` its mark (once; a second call answers the first mark).
    static SizeMark* Attach(ObjectStep& fruit);

    engine::GameObject* MarkObject() const { return m_mark.Get(); }
    engine::SpriteRenderer* MarkRenderer() const { return m_renderer.Get(); }
    // Shows or hides the mark as the settings say and puts it in place; run every frame.
    void Refresh();

    void LateUpdate() override;

private:
    engine::Ref<engine::GameObject> m_mark;
    engine::Ref<engine::SpriteRenderer> m_renderer;
    engine::Ref<engine::SpriteRenderer> m_body;
    engine::Ref<engine::SpriteRenderer> m_face;
};

class UISizeMark : public engine::Component {
public:
    // The mark of the fruit image `body` (made on first use), showing `stepType`.
    static UISizeMark& Show(engine::ui::Image& body, ::StepType stepType);

    engine::GameObject* MarkObject() const { return m_mark.Get(); }
    engine::ui::Image* MarkImage() const { return m_image.Get(); }
    void Refresh();

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build(engine::ui::Image& body);
    engine::Ref<engine::GameObject> m_mark;  // a sibling after the body (and its face)
    engine::Ref<engine::ui::Image> m_image;
    bool m_hasStep = false;
};
