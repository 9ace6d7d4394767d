/*
 * Ties list positions to StepType: one index picks the body, the face, the size mark and the
 * choice a button makes, so the template's lists must keep the enum's order. OnEnter refreshes
 * pictures, title and highlight at each opening and leaves out what a missing manager would
 * supply. OnClick_SelectBlock checks the index, hands it to the drop controller and closes.
 */
#include "ui/UIPopup_SkillSelectBlock.hpp"

#include "app/base/FindManager.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SizeMark.hpp"
#include "content/SkinManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"
#include "stage/StageController_Drop.hpp"
#include "ui/UIController_Skill.hpp"

namespace {

// Sets the object's visibility both ways, so an image hidden for want of a sprite returns when a
// later entry has one. Visibility is read before the move, after which sprite can no longer be
// tested.
void Show(engine::ui::Image* image, engine::SpritePtr sprite) {
    if (!image) return;
    const bool visible = static_cast<bool>(sprite);
    image->SetSprite(std::move(sprite));
    image->gameObject().SetActive(visible);
}

}  // namespace

void UIPopup_SkillSelectBlock::Awake() {
    engine::Ref<UIPopup_SkillSelectBlock> self(this);
    for (size_t i = 0; i < m_selectButtons.size(); ++i)
        if (auto& button = m_selectButtons[i])
            button->onClick.AddListener([self, no = static_cast<int>(i)] {
                if (self) self->OnClick_SelectBlock(no);
            });
}

void UIPopup_SkillSelectBlock::OnEnter(const Parameters& parameters) {
    SkinManager* skins = FindManager<SkinManager>();
    for (size_t i = 0; i < m_bodyImages.size(); ++i)
        Show(m_bodyImages[i].Get(), skins ? skins->GetDefaultBody(static_cast<StepType>(i)) : nullptr);
    for (size_t i = 0; i < m_faceImages.size(); ++i)
        Show(m_faceImages[i].Get(), skins ? skins->GetDefaultFace(static_cast<StepType>(i), 1) : nullptr);
    for (size_t i = 0; i < m_bodyImages.size(); ++i)
        if (auto* body = m_bodyImages[i].Get()) UISizeMark::Show(*body, static_cast<StepType>(i));
    if (m_titleText)
        if (auto* localize = FindManager<LocalizeManager>())
            m_titleText->SetText(localize->GetLanguage("Tutorial_ChangeItem"));
    // The icon changes only when a sprite is found; otherwise the one already on the image stays.
    if (m_titleSkillIcon)
        if (auto* sprites = FindManager<SpriteManager>())
            if (auto icon = sprites->GetSprite(ItemType::Change))
                m_titleSkillIcon->SetSprite(std::move(icon));
    // The highlight shows only when there is an item bar to point at, and its place is read again
    // at each entry.
    if (m_skillButtonMaskObject) {
        auto* skill = UIController_Skill::Instance();
        auto* rect = m_skillButtonMaskObject->GetComponent<engine::ui::RectTransform>();
        m_skillButtonMaskObject->SetActive(skill != nullptr);
        if (skill && rect) {
            const engine::Vector3 at = skill->GetSkillButtonPosition(ItemType::Change);
            rect->SetWorldPosition({at.x, at.y});
        }
    }
}

void UIPopup_SkillSelectBlock::OnClick_SelectBlock(int no) {
    // Guards the cast below: an index outside this range changes nothing and leaves the picker
    // open.
    if (no < static_cast<int>(StepType::Step_0001) || no > static_cast<int>(StepType::Step_1024)) return;
    if (auto* drop = StageController_Drop::Instance()) drop->UseChangeItem(static_cast<StepType>(no));
    Close();  // may destroy this object: nothing after it
}

// The left side runs first, so the UI types are registered before the popup whose fields use them.
static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_SkillSelectBlock>([](auto& t) {
        using P = UIPopup_SkillSelectBlock;
        t.Field("m_bodyImages", &P::m_bodyImages);
        t.Field("m_faceImages", &P::m_faceImages);
        t.Field("m_titleSkillIcon", &P::m_titleSkillIcon);
        t.Field("m_titleText", &P::m_titleText);
        t.Field("m_skillButtonMaskObject", &P::m_skillButtonMaskObject);
        t.Field("m_selectButtons", &P::m_selectButtons);
    });
