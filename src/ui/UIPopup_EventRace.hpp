// The race popup: the join view while the join window is open (Start); otherwise the race view with
// the five runners on the track, and at the end the result, won or lost. Only the winner gets the
// claim button (EventManager grants the prize once); the others see the result and close. The time
// texts follow the race rule while the popup is open, and the runners move with each tick.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace engine::ui

class UIPopupItem_EventRace;

class UIPopup_EventRace : public UIPopup<UIPopup_EventRace> {
public:
    static constexpr const char* kAtlasName = "EventRaceAtlas";

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnExit() override;
    void OnDestroy() override { Unsubscribe(); }

    void SetContent();
    void OnClick_RaceStart();
    void OnClick_Reward();
    void OnClick_ClaimPrize();
    void SetTimeText(const std::string& text);

    engine::Ref<engine::GameObject> m_readyObject;
    engine::Ref<engine::GameObject> m_playObject;
    engine::Ref<engine::GameObject> m_endObject;
    engine::Ref<engine::GameObject> m_runningObject;
    engine::Ref<engine::GameObject> m_endWinnerObject;
    engine::Ref<engine::GameObject> m_endLoserObject;
    engine::Ref<engine::ui::Text> m_joinText;
    std::vector<engine::Ref<engine::ui::Text>> m_timeTexts;
    std::vector<engine::Ref<UIPopupItem_EventRace>> m_runners;  // 0 the player, 1 to 4 the opponents
    engine::Ref<engine::ui::Button> m_raceStartButton;
    engine::Ref<engine::ui::Button> m_rewardButton;
    engine::Ref<engine::ui::Button> m_claimButton;
    engine::Ref<engine::GameObject> m_rewardListObject;
    engine::Ref<engine::ui::RectTransform> m_rewardParent;
    std::string m_rewardItemTemplate = "ui/popup/UIPopupItem_RacePrize.json";
    float m_rewardSpacing = 170;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;

private:
    void Unsubscribe();
    void BuildPrizes();

    std::shared_ptr<engine::SpriteAtlas> m_useAtlas;
    std::vector<engine::Ref<engine::GameObject>> m_prizes;
    int m_textSubscription = 0;
};
