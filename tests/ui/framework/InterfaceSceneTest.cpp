/*
 * Loads the start scene's interface into a runtime and checks which screens, popups and texts it
 * shows, mostly without drawing anything. Start() brings the interface up, and the tests then
 * reach the screens through their Instance() singletons, change them by direct calls and let time
 * pass with fixed ticks. Timers are therefore tested in exact frame counts, not in real time. The
 * parameterised test at the end also draws the screens in software and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "UiFrameworkFixture.hpp"
#include "app/base/DataManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/LocalizeManager.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UIRender.hpp"
#include "ui/UIGameEnd.hpp"
#include "ui/UIInGame.hpp"
#include "ui/UILoading.hpp"
#include "ui/UILobbyPageController.hpp"
#include "ui/UIPopupManager.hpp"
#include "ui/UIPopup_CommonAlert.hpp"
#include "ui/UIPopup_Loading.hpp"

namespace uiframework {
namespace {

// The start scene's interface, started as start-up starts it: UIManager.Init, tables, language.
struct InterfaceFixture : ::testing::Test {
    // The order of these members matters: they are destroyed in reverse, so the runtime goes
    // before the services it was using, and the log capture, made first, outlives them both and
    // hears their messages.
    testbed::LogCapture logs;
    testbed::Services services;
    ScratchAssets assets;
    engine::Runtime rt;
    UIManager* ui = nullptr;

    void Start(platform::SystemLanguage language = platform::SystemLanguage::English) {
        // The device language has to be in place before LocalizeManager loads below, because that
        // load is what picks the language and applies it to the texts.
        services.appInfo.language = language;
        std::string error;
        ASSERT_TRUE(LoadInterfaceScene(rt, assets, &error)) << error;
        ui = UIManager::Instance();
        ASSERT_NE(ui, nullptr);
        ui->Init();
        DataManager::Instance()->Load([] {});
        LocalizeManager::Instance()->Load([] {});
    }
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) rt.Tick(dt);
    }
    engine::GameObject* Find(const std::string& path) {
        engine::Transform* t = rt.scene().FindRoot("UI")->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Asks for the state in the hierarchy, so an object that is on under a parent that is off
    // counts as hidden. A null object counts as hidden too, which is why the tests assert that an
    // object exists before they expect it not to be shown.
    static bool Shown(engine::GameObject* o) { return o && o->activeInHierarchy(); }
};

TEST_F(InterfaceFixture, StartUpShowsTheBrandImageOnTheLoadingScreenOnly) {
    Start();
    auto* loading = UILoading::Instance();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(Shown(&loading->gameObject()));
    EXPECT_TRUE(Shown(loading->m_loadingBI.Get()));
    EXPECT_FALSE(Shown(loading->m_loading.Get()));
    for (engine::Component* other : std::initializer_list<engine::Component*>{
             UILobbyPageController::Instance(), UIInGame::Instance(), UIGameEnd::Instance()}) {
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(Shown(&other->gameObject())) << other->gameObject().name;
    }
    // The popup manager's own object stays on from the start, even with no popup open.
    EXPECT_TRUE(Shown(&UIPopupManager::Instance()->gameObject()));
    EXPECT_TRUE(logs.Contains("Loading Enable"));
    ASSERT_NE(ui->BannerArea(), nullptr);
    ASSERT_NE(ui->SafeArea(), nullptr);
    ASSERT_NE(ui->UICanvas(), nullptr);

    // Each step shows exactly its own screen.
    const struct {
        GameStep step;
        engine::Component* root;
    } steps[] = {{GameStep::Main, UILobbyPageController::Instance()},
                 {GameStep::InGame, UIInGame::Instance()},
                 {GameStep::GameEnd, UIGameEnd::Instance()},
                 {GameStep::Main, UILobbyPageController::Instance()}};
    // Main is listed twice so that the way back from the game's end to the lobby is tested as
    // well. The inner loop compares roots, not steps or positions: on Main, the first and the last
    // entry share the lobby's root, and both must be shown.
    for (auto s : steps) {
        ui->SetUI(s.step);
        for (auto other : steps) EXPECT_EQ(Shown(&other.root->gameObject()), other.root == s.root);
        EXPECT_FALSE(Shown(&loading->gameObject()));
    }
    EXPECT_TRUE(logs.Contains("Loading Disable"));
}

TEST_F(InterfaceFixture, TheLoadingTextCyclesItsDots) {
    Start();
    UILoading* loading = UILoading::Instance();
    // Sets the step time here so that the frame counts below don't depend on the value authored in
    // the scene.
    loading->m_textChangeTime = 1;
    static_cast<ILoadingScreen*>(loading)->SetLoading();
    EXPECT_FALSE(Shown(loading->m_loadingBI.Get()));
    EXPECT_TRUE(Shown(loading->m_loading.Get()));
    // Frames of 0.25 s: a step once more than 1 s has gathered, i.e. every fifth frame.
    const std::vector<std::string> expected = {"Loading.", "Loading..", "Loading...", "Loading", "Loading."};
    EXPECT_EQ(loading->m_loadingText->text(), "Loading");
    for (const auto& text : expected) {
        // Four frames gather exactly 1 s, which is not yet more than 1; the fifth brings 1.25 s
        // and the step. The gathered time must then restart from zero: if the extra 0.25 s were
        // carried over, the next step would come after four frames, and this check would catch it.
        // Quarter seconds are exact in binary, so no rounding shifts the count.
        Frames(4, 0.25);
        EXPECT_NE(loading->m_loadingText->text(), text) << "a step came early";
        Frames(1, 0.25);
        EXPECT_EQ(loading->m_loadingText->text(), text);
    }
}

TEST_F(InterfaceFixture, TheWaitPopupAndTheAlertCloseThemselvesAfterThirtySeconds) {
    Start();
    ASSERT_NE(UIPopup_Loading::Instance(), nullptr);
    UIPopup_Loading::Instance()->SetActive(true);
    UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::InternetConnection});
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 1);  // the wait popup is not listed as open
    // 119 frames of 0.25 s make 29.75 s, so both are still open; the 120th frame reaches 30 s
    // exactly and closes them.
    Frames(119, 0.25);
    EXPECT_TRUE(UIPopup_Loading::GetActive());
    EXPECT_TRUE(UIPopup_CommonAlert::GetActive());
    Frames(1, 0.25);
    EXPECT_FALSE(UIPopup_Loading::GetActive());
    EXPECT_FALSE(UIPopup_CommonAlert::GetActive());
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 0);

    // Opened again, each counts from zero.
    UIPopup_Loading::Instance()->SetActive(true);
    Frames(60, 0.25);
    UIPopup_Loading::Instance()->SetActive(true);  // re-entered: the wait starts over
    // 15 s passed before the popup was entered again and 29.75 s since. Counted from the first
    // opening that is 44.75 s, so the popup can only still be open if the second call restarted
    // its timer.
    Frames(119, 0.25);
    EXPECT_TRUE(UIPopup_Loading::GetActive());
}

TEST_F(InterfaceFixture, TheAlertShowsOnlyThePanelAskedFor) {
    Start();
    // Reads each panel's own switch, in the order of m_alertObjects, so the result doesn't depend
    // on whether the parents are on. An empty entry reads as false.
    auto panels = [] {
        std::vector<bool> shown;
        for (auto& p : UIPopup_CommonAlert::Instance()->m_alertObjects) shown.push_back(p && p->activeSelf());
        return shown;
    };
    UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::InternetConnection});
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false, false}));
    // The alert is not closed between these calls, so each one must also switch off the panel of
    // the call before. Reopening must not list the popup again either: the count after five calls
    // is still 1.
    UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::NotEnoughGold});
    EXPECT_EQ(panels(), (std::vector<bool>{false, true, false, false}));
    UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::SaveProblem, std::string("kept aside")});
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, true, false}));
    UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::GameData});
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, false, true}));
    // The alert's type may also come as a plain int and must pick the same panel as the enum
    // value.
    UIPopup_CommonAlert::Instance()->SetActive(true, {static_cast<int>(AlertType::InternetConnection)});
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 1);

    // Its close button closes it.
    auto* close = UIPopup_CommonAlert::Instance()->m_closeButtons[1].Get();
    ASSERT_NE(close, nullptr);
    Frames(1, 0.016);  // lays the canvas out
    engine::Vector3 c[4];
    close->GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
    // The midpoint of two opposite corners is the centre of the button. It is only meaningful
    // after the frame above has laid out the canvas.
    const engine::Vector2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    auto* events = engine::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // A press and a release with the same finger id at the same point make a click. The popup must
    // be closed by the time the second call returns, as no frame runs in between.
    events->ProcessTouch({0, at, {}, engine::TouchPhase::Began});
    events->ProcessTouch({0, at, {}, engine::TouchPhase::Ended});
    EXPECT_FALSE(UIPopup_CommonAlert::GetActive());
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 0);
}

TEST_F(InterfaceFixture, PopupsOpenedLaterTakeTheLanguageFontAndTheEnglishWords) {
    Start(platform::SystemLanguage::Korean);
    // The language was chosen in Start(), before this popup is opened. The Korean device changes
    // the font of its texts, while the words still come from the English column.
    ASSERT_TRUE(PopupGateway::Open("UIPopup_CommonAlert", {AlertType::NotEnoughGold}));
    auto* message = UIPopup_CommonAlert::Instance()->transform().Find("NotEnoughGold/Panel/Message");
    ASSERT_NE(message, nullptr);
    auto* text = message->gameObject().GetComponent<engine::ui::Text>();
    EXPECT_EQ(text->font(), "NanumGothic");
    EXPECT_EQ(text->text(), "Not enough coins!");
    auto* ok = UIPopup_CommonAlert::Instance()->transform().Find("NotEnoughGold/Panel/Ok/Label");
    EXPECT_EQ(ok->gameObject().GetComponent<engine::ui::Text>()->styleIndex(), 1);  // outlined stays outlined
    // The start-up's update popups open through the gateway too.
    EXPECT_TRUE(PopupGateway::Open("UIPopup_UpdateNotice", {std::function<void(int)>([](int) {})}));
    EXPECT_TRUE(PopupGateway::Open("UIPopup_UpdateReward"));
}

// Renders the loading screen, the wait popup and the alert headless. With VDD_UI_SCREENSHOTS set to a
// folder, the frames are saved there as PNGs to look at.
struct ScreenshotCase {
    int width, height;
};
// Uses WithParamInterface and not TestWithParam, because InterfaceFixture already derives from
// ::testing::Test and a second copy of that base would make the class ambiguous.
struct ScreenshotTest : InterfaceFixture, ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(ScreenshotTest, TheScreensDrawScaledToTheWindow) {
    const auto [w, h] = GetParam();
    // The window size is set before Start() loads the scene, so the first layout already uses it.
    // The safe area is as large as the window, as on a screen without a notch.
    rt.screen().width = w;
    rt.screen().height = h;
    rt.screen().safeWidth = static_cast<float>(w);
    rt.screen().safeHeight = static_cast<float>(h);
    // The dummy driver lets SDL's video start on a machine without a display. The hint only counts
    // if it is set before the video subsystem starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // These two live in an inner block so that they are gone before the renderer they draw
        // with is destroyed below.
        engine::render::RenderSystem system;
        engine::ui::UIRenderPass pass;
        system.AddPass(&pass);
        Start();
        const char* dir = std::getenv("VDD_UI_SCREENSHOTS");
        auto shot = [&](const std::string& name) {
            rt.Tick(0.016);
            system.Render({renderer, {0, 0, w, h}});
            // SDL may hold drawing commands back in a batch; the flush makes them reach the
            // surface before its pixels are read.
            SDL_RenderFlush(renderer);
            EXPECT_GT(pass.stats().quads, 0) << name;
            // The middle of the screen is never left black: every screen covers the whole window.
            const auto* px = static_cast<const uint32_t*>(surface->pixels);
            // The pitch is the length of a row in bytes, and a pixel takes 4, so pitch / 4 is the
            // row length in pixels. For 540x960 with a pitch of 2160 the index is 480 * 540 + 270
            // = 259470.
            const uint32_t centre = px[(h / 2) * (surface->pitch / 4) + w / 2];
            // The mask drops the alpha byte, so opaque black (0xFF000000) also counts as black.
            EXPECT_NE(centre & 0xFFFFFF, 0u) << name;
            if (dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string path = std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" +
                                         std::to_string(h) + ".png";
                EXPECT_TRUE(system.SaveScreenshot(path)) << path;
            }
        };
        shot("brand");
        static_cast<ILoadingScreen*>(UILoading::Instance())->SetLoading();
        Frames(3, 0.2);
        shot("loading");
        UIPopup_Loading::Instance()->SetActive(true);
        shot("wait_popup");
        // Closed first, so that the wait popup is not in the pictures of the alerts.
        UIPopup_Loading::Instance()->Close();
        UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::InternetConnection});
        shot("alert_internet");
        UIPopup_CommonAlert::Instance()->SetActive(true, {AlertType::NotEnoughGold});
        shot("alert_gold");
        // The order matters: clearing the scene drops the components that hold textures, then the
        // pass and the system release their own. All of this must come before SDL_DestroyRenderer,
        // which frees the textures of its renderer and would leave any later release with dead
        // pointers.
        rt.scene().Clear();
        pass.ReleaseTextures();
        system.ReleaseTextures();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Both sizes have the shape 9:16, the second twice the first in each direction, so the same layout
// is drawn at two scales.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenshotTest,
                         ::testing::Values(ScreenshotCase{540, 960}, ScreenshotCase{1080, 1920}));

}  // namespace
}  // namespace uiframework
