// The in-game screen over a real game: what the stage pushes in, what the item buttons do, the offer
// and its rewarded advert, the Rotate countdown, the fruit picker and the in-game settings.
#include <string>
#include <vector>

#include "HudFixture.hpp"
#include "app/UIManager.hpp"
#include "app/base/VariableManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageController_EndCheck3D.hpp"
#include "ui/UIController_Gauge.hpp"
#include "ui/UIController_Next.hpp"
#include "ui/UIController_Score.hpp"
#include "ui/UIInGame.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

namespace hudtest {
namespace {

using engine::Color;

struct HudTest : HudFixture {
    UIController_Skill* skill() { return UIController_Skill::Instance(); }
    engine::GameObject* ItemButton(ItemType item) {
        return skill()->m_skillButtonObjects[static_cast<size_t>(item)].Get();
    }
    std::string CountLabel(ItemType item) {
        return skill()->m_itemCountTexts[static_cast<size_t>(item)]->text();
    }
    void Press(ItemType item) { Tap(ItemButton(item)); }
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
    // From now on a rewarded advert is always ready and always watched to the end (or closed early).
    void AdvertsAreWatched(bool watched = true) {
        services.ads.loadResult[platform::AdFormat::Rewarded] = true;
        services.ads.playOut = watched ? platform::TestAds::PlayOut::RewardThenClose
                                       : platform::TestAds::PlayOut::CloseBeforeReward;
        services.ads.FinishLoad(platform::AdFormat::Rewarded, true);
    }
    int Adverts() { return services.ads.shows[platform::AdFormat::Rewarded]; }
};

TEST_F(HudTest, CountLabelsShowTheOwnedNumberOrAPlus) {
    Launch();
    StartGame();
    const struct {
        int32_t count;
        const char* shown;
    } cases[] = {{0, "+"}, {1, "1"}, {12, "12"}, {-3, "+"}};
    for (const auto& c : cases) {
        for (ItemType item : {ItemType::Rotate, ItemType::Burst, ItemType::Change})
            SetItemCount(item, c.count);
        skill()->RefreshItemCount();
        for (ItemType item : {ItemType::Rotate, ItemType::Burst, ItemType::Change})
            EXPECT_EQ(CountLabel(item), c.shown) << c.count << " " << engine::EnumName(item);
    }
    // Entering a game shows the stored counts straight away.
    gm()->Home();
    SetItemCount(ItemType::Rotate, 0);
    SetItemCount(ItemType::Burst, 1);
    SetItemCount(ItemType::Change, 12);
    StartGame();
    EXPECT_EQ(CountLabel(ItemType::Rotate), "+");
    EXPECT_EQ(CountLabel(ItemType::Burst), "1");
    EXPECT_EQ(CountLabel(ItemType::Change), "12");
}

TEST_F(HudTest, GaugeTakesItsColourAtTheThresholds) {
    Launch();
    StartGame();
    auto* gauge = UIController_Gauge::Instance();
    ASSERT_NE(gauge, nullptr);
    const struct {
        float ratio;
        Color UIController_Gauge::*colour;
    } cases[] = {{1.0f, &UIController_Gauge::m_color_max},    {0.66f, &UIController_Gauge::m_color_max},
                 {0.659f, &UIController_Gauge::m_color_half}, {0.33f, &UIController_Gauge::m_color_half},
                 {0.329f, &UIController_Gauge::m_color_min},  {0.0f, &UIController_Gauge::m_color_min}};
    // The three colours differ, or the table could not tell them apart.
    ASSERT_NE(gauge->m_color_max, gauge->m_color_half);
    ASSERT_NE(gauge->m_color_half, gauge->m_color_min);
    for (const auto& c : cases) {
        StageLinks::CallSetGauge(c.ratio);  // the drop controller's way in
        EXPECT_EQ(gauge->m_gaugeBG->color(), gauge->*c.colour) << c.ratio;
        EXPECT_FLOAT_EQ(gauge->m_gaugeBG->fillAmount(), c.ratio);
    }
    // A real drop spends one of the allowance.
    DropOne();
    EXPECT_NEAR(gauge->m_gaugeBG->fillAmount(), 29.0f / 30.0f, 1e-5f);
}

TEST_F(HudTest, ScoreAndNextFruitFollowTheStageAndClearWhenTheScreenIsLeft) {
    Launch();
    StageLinks::CallSetScore(77);  // a game of the past left its score on the label
    StartGame();
    auto* score = UIController_Score::Instance();
    auto* next = UIController_Next::Instance();
    ASSERT_TRUE(score && next);
    EXPECT_EQ(score->m_scoreText->text(), "0");
    StageLinks::CallSetScore(1234567);
    EXPECT_EQ(score->m_scoreText->text(), "1234567");

    // The preview shows what the drop controller holds in its preview slot.
    SkinManager* skins = SkinManager::Instance();
    EXPECT_EQ(next->m_nextObject->sprite(), skins->GetDefaultBody(drop()->SecondStepType()));
    StageLinks::CallSetNext(SkinType::Fruit, StepType::Step_0008);
    EXPECT_EQ(next->m_nextObject->sprite(), skins->GetDefaultBody(StepType::Step_0008));
    EXPECT_EQ(next->m_nextObjectFace->sprite(), skins->GetDefaultFace(StepType::Step_0008, 1));
    EXPECT_TRUE(next->m_nextObject->gameObject().activeSelf());
    EXPECT_TRUE(next->m_nextObjectFace->gameObject().activeSelf());

    gm()->Home();
    EXPECT_FALSE(next->m_nextObject->sprite());
    EXPECT_FALSE(next->m_nextObject->gameObject().activeSelf());
    EXPECT_FALSE(next->m_nextObjectFace->gameObject().activeSelf());
}

TEST_F(HudTest, TheContainerStaysAboveTheBottomBand) {
    Launch();
    StartGame();
    auto anchor = StageController_Camera::Links::Get().UIBotAnchor;
    ASSERT_TRUE(anchor);
    const auto at = anchor();
    ASSERT_TRUE(at);
    auto* band = UIInGame::Instance()->BotAnchor();
    ASSERT_NE(band, nullptr);
    // The anchor is the top edge of the band: the band's height above the bottom of the screen.
    const float bandHeight = band->parentRect().height;
    EXPECT_NEAR(at->y, bandHeight, 0.5f);
    EXPECT_NEAR(at->x, 540.0f, 0.5f);
    // The camera fit puts the stage's bottom anchor on it (or keeps it higher). Fitted again here,
    // now that the lobby's stage and its camera are gone.
    auto* camera = StageController_Camera::Instance();
    ASSERT_TRUE(camera && camera->m_botAnchor);
    camera->Initialize();
    const engine::Vector3 botOnScreen =
        engine::Camera::main()->WorldToScreenPoint(camera->m_botAnchor->position());
    EXPECT_NEAR(botOnScreen.y, at->y, 0.5f);
}

TEST_F(HudTest, BurstWithAnEmptyContainerDoesNothingAndSpendsNothing) {
    Launch();
    SetItemCount(ItemType::Burst, 2);
    StartGame();
    auto* input = StageController_Input::Instance();
    Press(ItemType::Burst);
    EXPECT_EQ(users()->GetItemCount(ItemType::Burst), 2);
    EXPECT_EQ(CountLabel(ItemType::Burst), "2");
    EXPECT_FALSE(input->m_useBurst);
    EXPECT_FALSE(Shown(skill()->m_deleteItemGuide));
    EXPECT_FALSE(skill()->IsOfferShowing());

    // With a fruit in the container the same press spends one and shows the guide.
    DropOne();
    Press(ItemType::Burst);
    EXPECT_EQ(users()->GetItemCount(ItemType::Burst), 1);
    EXPECT_EQ(CountLabel(ItemType::Burst), "1");
    EXPECT_TRUE(input->m_useBurst);
    EXPECT_TRUE(Shown(skill()->m_deleteItemGuide));
    EXPECT_TRUE(logs.Contains("design event ItemUse:Burst:Gold"));
    // While the guide is up every item press is ignored.
    Press(ItemType::Burst);
    Press(ItemType::Rotate);
    EXPECT_EQ(users()->GetItemCount(ItemType::Burst), 1);
    EXPECT_FALSE(input->m_useRotate);
}

TEST_F(HudTest, ChangeWithNoneOwnedOffersAnAdvertThatPaysOnlyWhenWatched) {
    Launch();
    SetItemCount(ItemType::Change, 0);
    StartGame();
    DropOne();
    Press(ItemType::Change);
    ASSERT_TRUE(skill()->IsOfferShowing());
    EXPECT_EQ(skill()->m_itemTutorialText->text(), "Choose the fruit you want to drop!");
    EXPECT_TRUE(drop()->EnableDrop());

    // No advert is ready yet: the use button is covered and takes no tap, so nothing is paid.
    Frames(1);
    auto* cover = skill()->m_itemUseButton->transform().Find("RVCover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->gameObject().activeSelf());
    EXPECT_FALSE(skill()->m_itemUseButton->interactable());
    Tap(skill()->m_itemUseButton.Get());
    EXPECT_TRUE(skill()->IsOfferShowing());
    EXPECT_FALSE(UIPopup_SkillSelectBlock::GetActive());
    EXPECT_TRUE(drop()->EnableDrop());

    // Closing the offer gives nothing either.
    Tap(skill()->m_itemCloseButton.Get());
    EXPECT_FALSE(skill()->IsOfferShowing());
    EXPECT_EQ(Adverts(), 0);

    // An advert watched to the end opens the picker and refills the allowance; nothing is spent.
    AdvertsAreWatched();
    Press(ItemType::Change);
    Frames(1);
    EXPECT_FALSE(cover->gameObject().activeSelf());
    Tap(skill()->m_itemUseButton.Get());
    EXPECT_EQ(Adverts(), 1);
    EXPECT_TRUE(UIPopup_SkillSelectBlock::GetActive());
    EXPECT_FALSE(drop()->EnableDrop());
    EXPECT_EQ(drop()->m_dropRemainCount, VariableManager::Instance()->FruitRefillCount);
    EXPECT_EQ(users()->GetItemCount(ItemType::Change), 0);
    EXPECT_EQ(CountLabel(ItemType::Change), "+");
    EXPECT_TRUE(logs.Contains("design event RewardAds:Click:Item:Change"));
    EXPECT_TRUE(logs.Contains("design event ItemUse:Change:Ads"));

    // Picking a block replaces the fruit in the hand; drops come back once it has grown in.
    auto* picker = UIPopup_SkillSelectBlock::Instance();
    Tap(picker->m_selectButtons[3].Get());
    EXPECT_FALSE(UIPopup_SkillSelectBlock::GetActive());
    EXPECT_EQ(drop()->FirstStepType(), StepType::Step_0008);
    EXPECT_TRUE(RunUntil([&] { return drop()->EnableDrop(); }));
}

TEST_F(HudTest, AnAdvertNotWatchedToTheEndGivesNothing) {
    Launch();
    SetItemCount(ItemType::Rotate, 0);
    StartGame();
    DropOne();
    AdvertsAreWatched(false);
    Press(ItemType::Rotate);
    ASSERT_TRUE(skill()->IsOfferShowing());
    EXPECT_EQ(skill()->m_itemTutorialText->text(), "Drag to tilt the box for 7 seconds!");
    Tap(skill()->m_itemUseButton.Get());
    EXPECT_EQ(Adverts(), 1);
    EXPECT_FALSE(StageController_Input::Instance()->m_useRotate);
    EXPECT_FALSE(Shown(skill()->m_shakeItemGuide));
    EXPECT_TRUE(logs.Contains("design event RewardAds:Click:Item:Rotate"));
    EXPECT_FALSE(logs.Contains("design event ItemUse:Rotate:Ads"));
}

TEST_F(HudTest, RotateShowsItsGuideThenTheCountdown) {
    Launch();
    SetItemCount(ItemType::Rotate, 1);
    StartGame();
    DropOne();
    Press(ItemType::Rotate);
    auto* input = StageController_Input::Instance();
    EXPECT_TRUE(input->m_useRotate);
    EXPECT_EQ(users()->GetItemCount(ItemType::Rotate), 0);
    EXPECT_EQ(CountLabel(ItemType::Rotate), "+");
    EXPECT_FALSE(StageController_EndCheck2D::Instance()->m_enableCheck);
    EXPECT_FALSE(StageController_EndCheck3D::Instance()->m_enableCheck);
    EXPECT_TRUE(Shown(skill()->m_shakeItemGuide));
    EXPECT_TRUE(Shown(skill()->m_shakeHandObject));
    EXPECT_TRUE(Shown(skill()->m_shakeItemNormalText));
    EXPECT_FALSE(Shown(skill()->m_shakeItemPlayText));
    EXPECT_EQ(skill()->m_shakeItemText->text(), "Drag to tilt the box for 7.00 seconds!");

    // The countdown, as the stage input writes it every frame.
    const struct {
        float time;
        const char* seconds;
        const char* hundredths;
        bool danger;
    } cases[] = {
        {6.5f, "06", "50", false},  {6.2f, "06", "20", false},  // the fraction of 6.2f alone is 0.1999998
        {1.1f, "01", "10", true},   {3.456f, "03", "45", false}, {3.0f, "03", "00", true},
        {2.999f, "02", "99", true}, {0.0f, "00", "00", true}};
    auto* s = skill();
    for (const auto& c : cases) {
        StageController_Input::Links::Get().SetShakeItemGuideText(c.time, true);
        EXPECT_TRUE(Shown(s->m_shakeItemPlayText)) << c.time;
        EXPECT_FALSE(Shown(s->m_shakeItemNormalText)) << c.time;
        EXPECT_EQ(s->m_shakeItemText_timeLeft_Sec01->text(), c.seconds) << c.time;
        EXPECT_EQ(s->m_shakeItemText_timeLeft_Sec02->text(), c.hundredths) << c.time;
        EXPECT_EQ(s->m_shakeItemText_timeLeft_Colon->text(), ".") << "seconds, not minutes";
        const Color want = c.danger ? s->m_timeLeftDangerColor : s->m_timeLeftNormalColor;
        for (auto* text : {s->m_shakeItemText_timeLeft_Sec01.Get(), s->m_shakeItemText_timeLeft_Sec02.Get(),
                           s->m_shakeItemText_timeLeft_Colon.Get()})
            EXPECT_EQ(text->color(), want) << c.time;
    }
    EXPECT_NE(s->m_timeLeftDangerColor, s->m_timeLeftNormalColor);

    // The first touch on the stage hides the hand.
    input->OnTouchDown({540, 900});
    EXPECT_FALSE(Shown(skill()->m_shakeHandObject));
    // When the time is up the box turns back and the guide goes.
    EXPECT_TRUE(RunUntil([&] { return !input->m_useRotate; }, 15));
    EXPECT_FALSE(Shown(skill()->m_shakeItemGuide));
}

TEST_F(HudTest, ThePickerShowsEverySizeOfTheSkinAndHighlightsTheChangeButton) {
    Launch();
    SetItemCount(ItemType::Change, 1);
    StartGame();
    Press(ItemType::Change);  // Change needs no fruit in the container
    ASSERT_TRUE(UIPopup_SkillSelectBlock::GetActive());
    EXPECT_EQ(users()->GetItemCount(ItemType::Change), 0);
    EXPECT_FALSE(drop()->EnableDrop());
    auto* picker = UIPopup_SkillSelectBlock::Instance();
    SkinManager* skins = SkinManager::Instance();
    ASSERT_FALSE(picker->m_bodyImages.empty());
    for (size_t i = 0; i < picker->m_bodyImages.size(); ++i) {
        EXPECT_EQ(picker->m_bodyImages[i]->sprite(), skins->GetDefaultBody(static_cast<StepType>(i))) << i;
        EXPECT_EQ(picker->m_faceImages[i]->sprite(), skins->GetDefaultFace(static_cast<StepType>(i), 1)) << i;
    }
    EXPECT_EQ(picker->m_titleText->text(), "Choose the fruit you want to drop!");
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::Vector3 button = skill()->GetSkillButtonPosition(ItemType::Change);
    const engine::Vector2 mask =
        picker->m_skillButtonMaskObject->GetComponent<engine::ui::RectTransform>()->worldMatrix().Apply(
            {0, 0});
    EXPECT_NEAR(mask.x, button.x, 0.5f);
    EXPECT_NEAR(mask.y, button.y, 0.5f);

    const size_t last = picker->m_selectButtons.size() - 1;
    Tap(picker->m_selectButtons[last].Get());  // closes and destroys the picker
    EXPECT_EQ(static_cast<size_t>(drop()->FirstStepType()), last);
    EXPECT_TRUE(logs.Contains("design event ItemUse:Change:Gold"));
}

TEST_F(HudTest, ChangeWithoutAPickerKeepsTheItemAndTheDrops) {
    // An interface without the picker in its catalogue.
    std::string ui = InterfaceWithHudPopups();
    const std::string entry = "\"PopupName\": \"UIPopup_SkillSelectBlock\"";
    ASSERT_NE(ui.find(entry), std::string::npos);
    ui.replace(ui.find(entry), entry.size(), "\"PopupName\": \"UIPopup_NotThere\"");
    assets.Write("ui/UIRoot.json", ui);
    Launch();
    SetItemCount(ItemType::Change, 1);
    StartGame();
    Press(ItemType::Change);
    EXPECT_FALSE(UIPopup_SkillSelectBlock::GetActive());
    EXPECT_EQ(users()->GetItemCount(ItemType::Change), 1);
    EXPECT_EQ(CountLabel(ItemType::Change), "1");
    EXPECT_TRUE(drop()->EnableDrop());
}

TEST_F(HudTest, SettingsToggleEachOptionAndExitSavesTheGame) {
    Launch();
    services.haptics.played.clear();
    auto* root = UIInGame::Instance();
    ASSERT_NE(root, nullptr);
    root->OnClick_Setting();  // in the lobby no game is in play
    EXPECT_FALSE(UIPopup_Option_Ingame::GetActive());

    StartGame();
    DropOne();
    Tap(root->m_settingButton.Get());
    ASSERT_TRUE(UIPopup_Option_Ingame::GetActive());
    auto* popup = UIPopup_Option_Ingame::Instance();

    struct Pair {
        engine::Ref<engine::ui::Button> UIPopup_Option_Ingame::*enable;
        engine::Ref<engine::ui::Button> UIPopup_Option_Ingame::*disable;
        bool (UserDataManager::*get)() const;
    };
    const Pair pairs[] = {{&UIPopup_Option_Ingame::m_bgmEnableButton,
                           &UIPopup_Option_Ingame::m_bgmDisableButton, &UserDataManager::GetBGM},
                          {&UIPopup_Option_Ingame::m_soundEnableButton,
                           &UIPopup_Option_Ingame::m_soundDisableButton, &UserDataManager::GetSFX},
                          {&UIPopup_Option_Ingame::m_hapticEnableButton,
                           &UIPopup_Option_Ingame::m_hapticDisableButton, &UserDataManager::GetHaptic}};
    for (const auto& p : pairs) {
        auto shown = [&](auto member) { return (popup->*member)->gameObject().activeSelf(); };
        ASSERT_TRUE((users()->*p.get)());
        EXPECT_TRUE(shown(p.enable));
        EXPECT_FALSE(shown(p.disable));
        Tap((popup->*p.enable).Get());
        EXPECT_FALSE((users()->*p.get)());
        EXPECT_FALSE(shown(p.enable));
        EXPECT_TRUE(shown(p.disable));
        Tap((popup->*p.disable).Get());
        EXPECT_TRUE((users()->*p.get)());
        EXPECT_TRUE(shown(p.enable));
    }
    // Six presses; the one that turned vibration off has no pulse.
    EXPECT_EQ(services.haptics.played,
              std::vector<platform::HapticPattern>(5, platform::HapticPattern::ButtonTouch));

    // Entered again, the handlers are not doubled: one press, one change.
    popup->Close();
    Tap(root->m_settingButton.Get());
    popup = UIPopup_Option_Ingame::Instance();
    Tap(popup->m_bgmEnableButton.Get());
    EXPECT_FALSE(users()->GetBGM());

    Tap(popup->m_exitButton.Get());
    EXPECT_FALSE(UIPopup_Option_Ingame::GetActive());
    EXPECT_EQ(gm()->GameStep, GameStep::Main);
    EXPECT_EQ(UIManager::Instance()->CurrentStep(), GameStep::Main);
    EXPECT_TRUE(users()->IsStageSaveData());
}

}  // namespace
}  // namespace hudtest
