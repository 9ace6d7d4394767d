// The item bar of the in-game screen: the Rotate, Burst and Change buttons with their counts, the
// offer panel shown when none of an item is owned, and the guides shown while Rotate or Burst runs.
//
// Rules:
// - A press counts only while the stage is in play, the drop controller accepts a drop and neither
//   guide is up; Rotate and Burst also need a fruit in the container. Other presses are ignored
//   silently and spend nothing.
// - An owned item is spent (and saved) by player data, then its effect starts. Without one, the offer
//   panel opens; its use button plays a rewarded advert and, only when it was watched to the end,
//   starts the effect and refills the fruit allowance. The offer never spends an owned item, and the
//   use button holds one listener, for the item last offered; leaving the screen removes it.
// - An effect that cannot start (its stage controller or the fruit picker is missing) hands a spent
//   item back and leaves drops as they were, so the game never stalls on a missing part.
// - Counts show the owned number, or "+" at 0 or less. The Rotate countdown shows whole seconds and
//   hundredths, two digits each with a decimal point between ("06.20", never a colon, which reads as
//   minutes), in the normal colour above 3 s and the danger colour at 3 s or less.
//
// The stage input's links (ActiveItemGuide, SetShakeHandObject, SetShakeItemGuideText) reach the item
// bar published by Initialize, which binds each item button to UseItem(its ItemType).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "engine/Math.hpp"
#include "ui/UIController.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class UIController_Skill : public UIController<UIController_Skill> {
public:
    static constexpr int kItemCount = 3;  // Rotate, Burst, Change
    static constexpr float kDangerTime = 3.0f;
    static constexpr const char* kTimeLeftSeparator = ".";

    // Template settings.
    engine::Ref<engine::GameObject> m_itemTutorial;
    engine::Ref<engine::ui::Text> m_itemTutorialText;
    engine::Ref<engine::ui::Button> m_itemCloseButton;
    engine::Ref<engine::ui::Button> m_itemUseButton;
    engine::Ref<engine::GameObject> m_shakeItemGuide;
    engine::Ref<engine::GameObject> m_shakeHandObject;
    engine::Ref<engine::GameObject> m_shakeItemNormalText;
    engine::Ref<engine::GameObject> m_shakeItemPlayText;
    engine::Ref<engine::ui::Text> m_shakeItemText;
    engine::Ref<engine::ui::Text> m_shakeItemText_timeLeft_Sec01;
    engine::Ref<engine::ui::Text> m_shakeItemText_timeLeft_Sec02;
    engine::Ref<engine::ui::Text> m_shakeItemText_timeLeft_Colon;
    engine::Color m_timeLeftNormalColor = engine::Color::FromHex("#5A3422");
    engine::Color m_timeLeftDangerColor = engine::Color::FromHex("#FF3B4A");
    engine::Ref<engine::GameObject> m_deleteItemGuide;
    std::vector<engine::Ref<engine::GameObject>> m_skillButtonObjects;  // by ItemType
    std::vector<engine::Ref<engine::ui::Text>> m_itemCountTexts;        // by ItemType

    void Initialize(const Parameters& parameters = {}) override;
    void OnEnter() override;
    void OnExit() override;

    // Bound to the item buttons: `itemType` is the button's ItemType value.
    void UseItem(int itemType);
    // Starts the item on the stage; false when it could not start (no stage, or a part missing).
    bool UseItemEffect(ItemType itemType);
    void RefreshItemCount();

    void ActiveItemGuide(ItemType itemType, bool active);
    void SetShakeHandObject(bool active);
    void SetShakeItemGuideText(float time, bool play);
    // The item button's pivot in world (screen) space; zero without that button.
    engine::Vector3 GetSkillButtonPosition(ItemType itemType) const;

    bool IsOfferShowing() const;
    // "+" for 0 or less, else the decimal count.
    static std::string CountText(int32_t count);
    // The offer's text for an item (the localised tutorial line; Rotate's with its duration).
    static std::string OfferText(ItemType itemType);

private:
    void ShowOffer(ItemType itemType);
    void OnClick_UseOffer(ItemType itemType);
    void OnRewardResult(ItemType itemType, bool watched);
    bool IsGuideShowing() const;

    std::vector<std::pair<engine::Ref<engine::ui::Button>, int>> m_boundButtons;
};
