/*
 * Runs the three item buttons, from the tap to the effect on the stage. A tap goes to UseItem,
 * which spends an owned item and starts its effect, or opens an offer to watch a reward video when
 * none can be spent. Both ways meet in UseItemEffect, whose result tells UseItem whether to give
 * the item back. The guides opened for an item also act as a lock, since UseItem refuses taps
 * while one is showing. Initialize binds the buttons, and OnExit closes the offer.
 */
#include "ui/UIController_Skill.hpp"

#include <fmt/format.h>
#include <cmath>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "content/LocalizeManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageController_Input.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

namespace {

// Count labels find their item through this table, while buttons cast their index to ItemType. The
// two lists line up only while the enum values follow this order.
constexpr ItemType kItems[] = {ItemType::Rotate, ItemType::Burst, ItemType::Change};

float RotateItemTime() {
    auto* variables = FindManager<VariableManager>();
    return variables ? variables->RotateItemTime : 0.0f;
}

std::string Localized(const std::string& id) {
    auto* localize = FindManager<LocalizeManager>();
    return localize ? localize->GetLanguage(id) : std::string();
}

// The localised line with every "{0}" replaced by `value`.
std::string WithArgument(std::string text, const std::string& value) {
    // The search resumes behind the inserted value, so a value that itself contains "{0}" cannot
    // cause an endless loop. "{0}s" with "8" becomes "8s".
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent(name);
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Looks at the object's own active flag, not at whether its parents are active.
bool Showing(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
}

}  // namespace

void UIController_Skill::Initialize(const Parameters& parameters) {
    UIController<UIController_Skill>::Initialize(parameters);
    // Listeners from an earlier call are removed by id first; otherwise a second Initialize would
    // make one tap use two items. Removing by id leaves listeners added elsewhere in place.
    for (auto& [button, id] : m_boundButtons)
        if (button) button->onClick.RemoveListener(id);
    m_boundButtons.clear();

    // The listeners capture this reference instead of a bare pointer and test it at each click, so
    // a click after the controller is gone does nothing.
    engine::Ref<UIController_Skill> self(this);
    if (m_itemCloseButton) {
        const int id = m_itemCloseButton->onClick.AddListener([self] {
            if (self) SetActive(self->m_itemTutorial.Get(), false);
        });
        m_boundButtons.emplace_back(m_itemCloseButton, id);
    }
    for (size_t i = 0; i < m_skillButtonObjects.size() && i < kItemCount; ++i) {
        engine::GameObject* object = m_skillButtonObjects[i].Get();
        auto* button = object ? object->GetComponent<engine::ui::Button>() : nullptr;
        if (!button) continue;
        // Copied per button, so each listener keeps its own index after the loop has moved on.
        const int item = static_cast<int>(i);
        const int id = button->onClick.AddListener([self, item] {
            if (self) self->UseItem(item);
        });
        m_boundButtons.emplace_back(engine::Ref<engine::ui::Button>(button), id);
    }
}

void UIController_Skill::OnEnter() {
    UIController<UIController_Skill>::OnEnter();
    RefreshItemCount();
}

void UIController_Skill::OnExit() {
    UIController<UIController_Skill>::OnExit();
    // The offer's listener belongs to one item, so it is dropped together with the offer when the
    // screen is left.
    if (m_itemUseButton) m_itemUseButton->onClick.RemoveAllListeners();
    SetActive(m_itemTutorial.Get(), false);
}

std::string UIController_Skill::CountText(int32_t count) {
    // Zero and negative counts read "+", a count of 3 reads "3"; without user data every label
    // therefore shows "+".
    return count <= 0 ? std::string("+") : std::to_string(count);
}

void UIController_Skill::RefreshItemCount() {
    auto* users = FindManager<UserDataManager>();
    for (size_t i = 0; i < m_itemCountTexts.size() && i < kItemCount; ++i)
        if (auto& text = m_itemCountTexts[i])
            text->SetText(CountText(users ? users->GetItemCount(kItems[i]) : 0));
}

bool UIController_Skill::IsGuideShowing() const {
    return Showing(m_shakeItemGuide) || Showing(m_deleteItemGuide);
}

bool UIController_Skill::IsOfferShowing() const {
    return Showing(m_itemTutorial);
}

void UIController_Skill::UseItem(int itemType) {
    if (itemType < 0 || itemType >= kItemCount) return;
    const auto item = static_cast<ItemType>(itemType);
    Stage* stage = Stage::Instance();
    StageController_Drop* drop = StageController_Drop::Instance();
    // Items need a running stage that accepts drops and no guide on show, so a second item cannot
    // start while the guide of the first is up.
    if (!stage || !stage->IsPlay || !drop || !drop->EnableDrop() || IsGuideShowing()) return;
    // Rotate and Burst need at least one drop to act on; Change is allowed with a count of 0.
    if (item != ItemType::Change && drop->DropCount() == 0) return;

    auto* users = FindManager<UserDataManager>();
    // The item is taken before its effect is tried, so the failure branch has to add it back and
    // redraw the counts. Only a successful effect is logged as a use.
    if (users && users->UseItem(item)) {
        if (!UseItemEffect(item)) {
            users->AddItemCount(item, 1);  // nothing happened on the stage: the item is not lost
            RefreshItemCount();
            return;
        }
        RefreshItemCount();
        LogDesignEvent(fmt::format("ItemUse:{}:Gold", engine::EnumName(item)));
        return;
    }
    ShowOffer(item);
}

std::string UIController_Skill::OfferText(ItemType itemType) {
    switch (itemType) {
        case ItemType::Rotate:
            return WithArgument(Localized("Tutorial_RotateItem"), fmt::format("{}", RotateItemTime()));
        case ItemType::Burst:
            return Localized("Tutorial_BurstItem");
        case ItemType::Change:
            return Localized("Tutorial_ChangeItem");
        default:
            return {};
    }
}

void UIController_Skill::ShowOffer(ItemType itemType) {
    if (m_itemTutorialText) m_itemTutorialText->SetText(OfferText(itemType));
    if (m_itemUseButton) {
        // Each offer replaces the previous listener; without this, accepting an offer for Burst
        // after one for Rotate would request a video for both.
        m_itemUseButton->onClick.RemoveAllListeners();
        engine::Ref<UIController_Skill> self(this);
        m_itemUseButton->onClick.AddListener([self, itemType] {
            if (self) self->OnClick_UseOffer(itemType);
        });
    }
    SetActive(m_itemTutorial.Get(), true);
}

void UIController_Skill::OnClick_UseOffer(ItemType itemType) {
    SetActive(m_itemTutorial.Get(), false);
    auto start = [](bool) {};
    auto done = [itemType](bool watched) {
        // The controller is looked up when the result arrives, not captured, because the video may
        // end after this screen's controller has gone.
        if (auto* skill = UIController_Skill::Instance()) skill->OnRewardResult(itemType, watched);
    };
    AdManager::RequestRewardVideo(start, done);
}

void UIController_Skill::OnRewardResult(ItemType itemType, bool watched) {
    const std::string name = engine::EnumName(itemType);
    // Logged for either result, so an unfinished video counts here but not as an item use below.
    LogDesignEvent("RewardAds:Click:Item:" + name);
    if (!watched) return;
    // The effect is started directly: a rewarded use neither needs nor changes the stored item
    // count.
    UseItemEffect(itemType);
    LogDesignEvent(fmt::format("ItemUse:{}:Ads", name));
    // A watched video also refills the drops, which using an owned item does not do.
    if (auto* drop = StageController_Drop::Instance()) drop->RefillFruit();
}

// Returns true only when the effect was started. UseItem relies on false meaning that nothing
// happened on the stage, so a new case must undo any partial change before it returns false.
bool UIController_Skill::UseItemEffect(ItemType itemType) {
    if (!Stage::Instance()) return false;
    switch (itemType) {
        case ItemType::Rotate: {
            auto* input = StageController_Input::Instance();
            if (!input) return false;
            input->UseRotateItem(true);
            ActiveEndChecks(false);  // a fruit pushed up by the tilt must not end the game
            // Opens the text in its instruction form; the running countdown is the form with play
            // set to true.
            SetShakeItemGuideText(RotateItemTime(), false);
            SetShakeHandObject(true);
            return true;
        }
        case ItemType::Change: {
            auto* drop = StageController_Drop::Instance();
            if (!drop) return false;
            // Drops are blocked before the picker opens. Whether it really opened is asked
            // afterwards through GetActive, as calling SetActive alone does not prove it.
            drop->SetEnableDrop(false);
            UIPopup_SkillSelectBlock* picker = UIPopup_SkillSelectBlock::Instance();
            if (picker) picker->SetActive(true);
            if (!picker || !UIPopup_SkillSelectBlock::GetActive()) {
                // Without the picker nobody would ever give drops back.
                drop->SetEnableDrop(true);
                return false;
            }
            return true;
        }
        case ItemType::Burst: {
            auto* drop = StageController_Drop::Instance();
            auto* input = StageController_Input::Instance();
            // The drop count is checked again because the reward path comes here without passing
            // through UseItem's checks.
            if (!drop || !input || drop->DropCount() == 0) return false;
            input->UseBurstItem();
            return true;
        }
        default:
            return false;
    }
}

// Change has no guide, so it falls through both tests. IsGuideShowing reads these same two
// objects, so switching a guide on or off also locks or unlocks the item buttons.
void UIController_Skill::ActiveItemGuide(ItemType itemType, bool active) {
    if (itemType == ItemType::Burst) SetActive(m_deleteItemGuide.Get(), active);
    if (itemType == ItemType::Rotate) SetActive(m_shakeItemGuide.Get(), active);
}

void UIController_Skill::SetShakeHandObject(bool active) {
    SetActive(m_shakeHandObject.Get(), active);
}

// Exactly one of the two text groups is active after a call. With play false the full time goes
// into the instruction line with two decimals, such as "5.00", and the countdown labels are left
// untouched.
void UIController_Skill::SetShakeItemGuideText(float time, bool play) {
    SetActive(m_shakeItemPlayText.Get(), play);
    SetActive(m_shakeItemNormalText.Get(), !play);
    if (!play) {
        if (m_shakeItemText)
            m_shakeItemText->SetText(
                WithArgument(Localized("Tutorial_RotateItem"), fmt::format("{:.2f}", time)));
        return;
    }
    // Whole hundredths first, then split: taking the fraction of a float loses one (6.20 read 6.19).
    // The small bias only absorbs that rounding; 2.999 still reads 2.99.
    const double left = std::max(static_cast<double>(time), 0.0);
    // 6.2f is stored as about 6.1999998, so the product is 619.99998; the bias lifts it to
    // 620.00098, which gives 620 and then "06" and "20". A negative time was raised to 0 above and
    // reads "00" and "00".
    const int total = static_cast<int>(std::floor(left * 100.0 + 1e-3));
    const int seconds = total / 100;
    const int hundredths = total % 100;
    // The unrounded time is compared, and a time exactly equal to kDangerTime already takes the
    // danger colour.
    const engine::Color colour = time > kDangerTime ? m_timeLeftNormalColor : m_timeLeftDangerColor;
    if (auto& text = m_shakeItemText_timeLeft_Sec01) {
        text->SetText(fmt::format("{:02}", seconds));
        text->SetColor(colour);
    }
    if (auto& text = m_shakeItemText_timeLeft_Sec02) {
        text->SetText(fmt::format("{:02}", hundredths));
        text->SetColor(colour);
    }
    // Seconds and hundredths, so a decimal point: a colon reads as minutes.
    if (auto& text = m_shakeItemText_timeLeft_Colon) {
        text->SetText(kTimeLeftSeparator);
        text->SetColor(colour);
    }
}

engine::Vector3 UIController_Skill::GetSkillButtonPosition(ItemType itemType) const {
    const auto index = static_cast<size_t>(itemType);
    // An item without a button gives the zero vector, which a caller cannot tell from a real
    // position at the origin.
    if (index >= m_skillButtonObjects.size() || !m_skillButtonObjects[index]) return {};
    engine::GameObject& object = *m_skillButtonObjects[index];
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
        // For interface objects the rectangle's local origin is taken through its world matrix, so
        // x and y follow the layout; only z comes from the plain transform.
        const engine::Vector2 p = rect->worldMatrix().Apply({0, 0});
        return {p.x, p.y, object.transform().position().z};
    }
    return object.transform().position();
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() &&
    engine::RegisterComponent<UIController_Skill>("UIController_Skill", [](auto& t) {
        using S = UIController_Skill;
        t.Field("m_itemTutorial", &S::m_itemTutorial);
        t.Field("m_itemTutorialText", &S::m_itemTutorialText);
        t.Field("m_itemCloseButton", &S::m_itemCloseButton);
        t.Field("m_itemUseButton", &S::m_itemUseButton);
        t.Field("m_shakeItemGuide", &S::m_shakeItemGuide);
        t.Field("m_shakeHandObject", &S::m_shakeHandObject);
        t.Field("m_shakeItemNormalText", &S::m_shakeItemNormalText);
        t.Field("m_shakeItemPlayText", &S::m_shakeItemPlayText);
        t.Field("m_shakeItemText", &S::m_shakeItemText);
        t.Field("m_shakeItemText_timeLeft_Sec01", &S::m_shakeItemText_timeLeft_Sec01);
        t.Field("m_shakeItemText_timeLeft_Sec02", &S::m_shakeItemText_timeLeft_Sec02);
        t.Field("m_shakeItemText_timeLeft_Colon", &S::m_shakeItemText_timeLeft_Colon);
        t.Field("m_timeLeftNormalColor", &S::m_timeLeftNormalColor);
        t.Field("m_timeLeftDangerColor", &S::m_timeLeftDangerColor);
        t.Field("m_deleteItemGuide", &S::m_deleteItemGuide);
        t.Field("m_skillButtonObjects", &S::m_skillButtonObjects);
        t.Field("m_itemCountTexts", &S::m_itemCountTexts);
    });
