/*
 * Fills one day's cell of the daily attendance popup, with a second type for the cell that can
 * also preview a skin. SetContent stores the day and reward and writes sprites and texts;
 * SetObject then picks the enabled or disabled look, and SetMarks adds tint, notice and check
 * mark. Progress is read afresh from UserDataManager on each refresh, not kept in the cell. The
 * skin cell may also hold a loaded atlas, which Release gives back before new content is set.
 */
#include "ui/UIPopupItem_DailyAttendance.hpp"

#include "app/base/FindManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Without a UserDataManager the day falls back to 1, so only cells up to day 1 look reached.
int32_t CurrentDay() {
    auto* users = FindManager<UserDataManager>();
    return users ? users->GetDailyAttendanceCurrentDay() : 1;
}

bool Claimed(int32_t day) {
    auto* users = FindManager<UserDataManager>();
    return users && users->IsDailyAttendanceReceiveReward(day);
}

// Fills bodies and faces by step index. A given atlas takes precedence over the manager's own
// defaults; with neither, the sprites become null. Image lists shorter than steps are tolerated,
// and surplus images keep their sprite.
void SetPreview(const std::vector<::StepType>& steps,
                const std::vector<engine::Ref<engine::ui::Image>>& bodies,
                const std::vector<engine::Ref<engine::ui::Image>>& faces, SkinManager* skins,
                const engine::SpriteAtlas* atlas) {
    for (size_t i = 0; i < steps.size(); ++i) {
        engine::SpritePtr body = atlas ? SkinManager::GetDefaultBody(atlas, steps[i])
                                       : (skins ? skins->GetDefaultBody(steps[i]) : nullptr);
        engine::SpritePtr face = atlas ? SkinManager::GetDefaultFace(atlas, steps[i], 1)
                                       : (skins ? skins->GetDefaultFace(steps[i], 1) : nullptr);
        if (i < bodies.size() && bodies[i]) bodies[i]->SetSprite(body);
        if (i < faces.size() && faces[i]) faces[i]->SetSprite(face);
    }
}

}  // namespace

void UIPopupItem_DailyAttendance::SetContent(int32_t day, RewardType itemType, int32_t value) {
    m_day = day;
    m_rewardItemType = itemType;
    m_value = value;
    // A Skin reward has no icon or count here: its value is a SkinType, not an amount.
    if (itemType != RewardType::Skin) {
        auto* sprites = FindManager<SpriteManager>();
        for (auto& image : m_rewardImages)
            if (image) image->SetSprite(sprites ? sprites->GetSprite(itemType) : nullptr);
        for (auto& text : m_rewardCountTexts)
            if (text) text->SetText("x" + std::to_string(value));
    }
    for (auto& text : m_titleTexts)
        if (text) text->SetText("DAY " + std::to_string(day));
    SetObject();
}

void UIPopupItem_DailyAttendance::SetObject() {
    // With current day 3, days 1 to 3 are enabled and day 4 is disabled, whether or not they were
    // claimed.
    const bool reached = CurrentDay() >= m_day;
    Show(m_enableObject, reached);
    Show(m_disableObject, !reached);
    SetMarks();
}

void UIPopupItem_DailyAttendance::SetMarks() {
    const bool today = CurrentDay() == m_day;
    const bool claimed = Claimed(m_day);
    // Today is tested before claimed. On day 3, cell 3 gets m_claimColor, a claimed cell 2
    // m_receivedColor, and an unclaimed cell 2 or a future cell 5 m_disableColor.
    const engine::Color tint = today ? m_claimColor : claimed ? m_receivedColor : m_disableColor;
    for (auto& image : m_rewardImages)
        if (image) image->SetColor(tint);
    Show(m_notiObject, today);
    Show(m_checkObject, claimed);
}

void UIPopupItem_DailyAttendanceLast::SetContent(int32_t day, RewardType itemType, int32_t value) {
    // Must come before m_useAtlas is overwritten below, or the previous atlas would never reach
    // UnloadAtlas.
    Release();
    m_day = day;
    m_rewardItemType = itemType;
    m_value = value;
    if (itemType == RewardType::Skin) {
        auto* users = FindManager<UserDataManager>();
        auto* skins = FindManager<SkinManager>();
        const auto skin = static_cast<SkinType>(value);
        const engine::SpriteAtlas* atlas = nullptr;
        // The skin the player already wears needs no atlas of its own: atlas stays null and
        // SetPreview asks SkinManager instead.
        if (!(users && users->GetSkinType() == skin) && skins) {
            m_useAtlas = skins->LoadAtlas(skin);
            atlas = m_useAtlas.get();
        }
        // If another skin's atlas did not load, the previews keep their old sprites rather than
        // showing the worn skin.
        if (atlas || (users && users->GetSkinType() == skin)) {
            SetPreview(m_skinSteps, m_enableBodies, m_enableFaces, skins, atlas);
            SetPreview(m_skinSteps, m_disableBodies, m_disableFaces, skins, atlas);
        }
    }
    UIPopupItem_DailyAttendance::SetContent(day, itemType, value);
}

void UIPopupItem_DailyAttendanceLast::SetObject() {
    // Both pairs are hidden first, so a cell whose reward type changes leaves no object of the
    // other pair visible.
    Show(m_enableObject, false);
    Show(m_disableObject, false);
    Show(m_goldEnableObject, false);
    Show(m_goldDisableObject, false);
    if (m_rewardItemType == RewardType::Skin) {
        UIPopupItem_DailyAttendance::SetObject();
        return;
    }
    const bool reached = CurrentDay() >= m_day;
    Show(m_goldEnableObject, reached);
    Show(m_goldDisableObject, !reached);
    SetMarks();
}

void UIPopupItem_DailyAttendanceLast::Release() {
    if (!m_useAtlas) return;
    // The unload needs the handle, so the reset follows it. Without a SpriteManager only this
    // reference is dropped.
    if (auto* sprites = FindManager<SpriteManager>()) sprites->UnloadAtlas(m_useAtlas);
    m_useAtlas.reset();
}

namespace {

// The plain item's fields, registered on either item type.
template <class T, class M>
void BaseField(engine::ComponentTypeBuilder<T>& t, const char* key, M UIPopupItem_DailyAttendance::*member) {
    // A pointer to an inherited member has the base class's type; the cast turns it into a member
    // of T, the type being registered.
    t.Field(key, static_cast<M T::*>(member));
}

template <class T>
void CommonFields(engine::ComponentTypeBuilder<T>& t) {
    using Item = UIPopupItem_DailyAttendance;
    BaseField(t, "m_checkObject", &Item::m_checkObject);
    BaseField(t, "m_notiObject", &Item::m_notiObject);
    BaseField(t, "m_enableObject", &Item::m_enableObject);
    BaseField(t, "m_disableObject", &Item::m_disableObject);
    BaseField(t, "m_rewardImages", &Item::m_rewardImages);
    BaseField(t, "m_titleTexts", &Item::m_titleTexts);
    BaseField(t, "m_rewardCountTexts", &Item::m_rewardCountTexts);
    BaseField(t, "m_claimColor", &Item::m_claimColor);
    BaseField(t, "m_receivedColor", &Item::m_receivedColor);
    BaseField(t, "m_disableColor", &Item::m_disableColor);
}

}  // namespace

// The flag exists so that its initializer registers both component types during static
// initialization.
static const bool kRegistered = [] {
    engine::RegisterComponent<UIPopupItem_DailyAttendance>("UIPopupItem_DailyAttendance",
                                                           [](auto& t) { CommonFields(t); });
    engine::RegisterComponent<UIPopupItem_DailyAttendanceLast>(
        "UIPopupItem_DailyAttendanceLast", [](auto& t) {
            CommonFields(t);
            using Last = UIPopupItem_DailyAttendanceLast;
            t.Field("m_goldEnableObject", &Last::m_goldEnableObject)
                .Field("m_goldDisableObject", &Last::m_goldDisableObject)
                .Field("m_skinSteps", &Last::m_skinSteps)
                .Field("m_enableBodies", &Last::m_enableBodies)
                .Field("m_enableFaces", &Last::m_enableFaces)
                .Field("m_disableBodies", &Last::m_disableBodies)
                .Field("m_disableFaces", &Last::m_disableFaces);
        });
    return true;
}();
