// The lobby's settings popup, the rating prompt and the two update popups, on the whole start scene:
// what each control changes at once, and that the settings are as left after a restart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "content/LocalizeItem.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SoundManager.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"
#include "stage/StageController_Drop.hpp"
#include "support/LogCapture.hpp"
#include "support/Offscreen.hpp"
#include "support/TestServices.hpp"
#include "ui/UIGameEnd.hpp"
#include "ui/UIPopup_HeartRefill.hpp"
#include "ui/UIPopup_Option.hpp"
#include "ui/UIPopup_Review.hpp"
#include "ui/UIPopup_Toast.hpp"
#include "ui/UIPopup_UpdateNotice.hpp"
#include "ui/UIPopup_UpdateReward.hpp"

namespace {

// Stands in for the desktop window. It keeps the two values last set, so a test can compare what a
// switch on the popup shows with what reached the platform.
struct FakeWindow final : platform::IWindow {
    bool fullscreen = false;
    bool pauseWhenUnfocused = true;
    bool Fullscreen() const override { return fullscreen; }
    void SetFullscreen(bool on) override { fullscreen = on; }
    void SetPauseWhenUnfocused(bool on) override { pauseWhenUnfocused = on; }
};

// A test calls Start to bring up the whole scene over the fakes held here, works the popups
// through their Instance() pointers, and lets frames pass with Run. Since the runtime is declared
// after the fakes it uses, it would also be destroyed before them. What a test changes in the
// fakes survives a Start, a Quit and a second Start.
struct SettingsPopups : ::testing::Test {
    // Seconds in one simulated frame: Run(0.1) is two ticks.
    static constexpr double kFrame = 0.05;
    testbed::LogCapture logs;
    testbed::Services services;
    FakeWindow window;
    // Both hooks from SetUp append here, folders with "folder:" in front. Tests compare the whole
    // list, so an extra opening fails as surely as a missing one.
    std::vector<std::string> opened;  // web addresses and folders handed to the desktop
    std::unique_ptr<engine::Runtime> runtime;
    // Start copies these into the runtime's screen, so a test that wants another size must set
    // them before calling it.
    int width = 1080, height = 1920;  // the window

    // Puts the fakes in place but starts nothing, which leaves a test free to change a service,
    // such as the system language, before its own call to Start.
    void SetUp() override {
        services.appInfo.reachability = platform::NetworkReachability::NotReachable;
        auto& s = platform::Services();
        s.window = &window;
        s.paths.data = "/tmp/vdd-saves";
        // Answering true tells the caller the address was opened, though it is merely noted down.
        s.openWebAddress = [this](const std::string& a) {
            opened.push_back(a);
            return true;
        };
        s.openFolder = [this](const std::string& f) {
            opened.push_back("folder:" + f);
            return true;
        };
    }
    // The runtime goes first, while the window and the hooks its objects may use still exist. The
    // global service pointers are cleared next because they refer to this fixture, which is about
    // to be destroyed.
    void TearDown() override {
        runtime.reset();
        auto& s = platform::Services();
        s.window = nullptr;
        s.openWebAddress = nullptr;
        s.openFolder = nullptr;
    }
    // Serves for a first start and for a restart alike: the old runtime is dropped before the new
    // one is made, so two of them do not exist side by side.
    void Start() {
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        auto& screen = runtime->screen();
        screen.width = width;
        screen.height = height;
        screen.safeWidth = width;
        screen.safeHeight = height;
        // Templates kept from an earlier start are forgotten, so the scene is loaded afresh for
        // this runtime.
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        // Ticks until startup reports its end, for at most 30 simulated seconds, about 600 frames.
        // The limit keeps a stuck startup from hanging the test, and the check after the loop
        // turns it into a failure.
        for (double t = 0; t < 30 && !GameManager::Instance()->StartupFinished(); t += kFrame) Run(kFrame);
        ASSERT_TRUE(GameManager::Instance()->StartupFinished());
    }
    // Quits as a closing window does: the records are written and the store flushed.
    void Quit() {
        // Shutdown needs a live runtime, so it has to come before the reset.
        runtime->Shutdown();
        runtime.reset();
    }
    void Run(double seconds) {
        // Adding 0.05 again and again can land a hair below the requested time, and the 1e-9 keeps
        // that from costing one more tick. A time that is no multiple of the frame rounds up:
        // Run(0.12) ticks three times.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    UserDataManager* users() { return UserDataManager::Instance(); }
    // Picks the recorded analytics calls of kind "design" by the start of their name and keeps
    // their order, so comparing the result with a list also catches an event sent twice.
    std::vector<std::string> DesignEvents(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& c : services.analytics.calls)
            if (c.kind == "design" && c.name.starts_with(prefix)) out.push_back(c.name);
        return out;
    }
    // Calls the button's handler directly after checking that the button exists and shows, itself
    // and its parents. It does not look at whether the button is interactable.
    static void Click(const engine::Ref<engine::ui::Button>& b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->gameObject().activeInHierarchy()) << b->gameObject().name;
        b->onClick.Invoke();
    }
    // The one button of a pair that shows.
    static engine::Ref<engine::ui::Button> Shown(const UIPopup_Option::Buttons& on,
                                                 const UIPopup_Option::Buttons& off) {
        // The first button of each list speaks for the whole list. When the "on" button is hidden
        // the "off" one is returned unchecked; Click then fails if that one is hidden too, or if
        // the list was empty and the reference is null.
        if (!on.empty() && on[0] && on[0]->gameObject().activeInHierarchy()) return on[0];
        return off.empty() ? engine::Ref<engine::ui::Button>{} : off[0];
    }
};

TEST_F(SettingsPopups, FourOrFiveStarsOpenTheStoreAndEveryRatingIsLogged) {
    Start();
    // Read from the deployment settings, so the test follows the configured address and does not
    // repeat it.
    const std::string store = services.deployment.GetString(UIPopup_Review::kStoreAddressKey);
    ASSERT_FALSE(store.empty());
    struct Case {
        int stars;
        bool storeOpened;
    } cases[] = {{4, true}, {5, true}, {3, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        // Both records pile up over the loop. Without clearing them the five-star case would still
        // find "Rating:4" and the first opening of the store.
        opened.clear();
        services.analytics.calls.clear();
        ASSERT_TRUE(PopupGateway::Open("UIPopup_Review"));
        Run(0.1);
        auto* popup = UIPopup_Review::Instance();
        ASSERT_NE(popup, nullptr);
        // This object stays hidden until a star is chosen, so it is checked before and after the
        // tap.
        EXPECT_FALSE(popup->m_sumitActiveObject->activeSelf());
        // Stars count from one and the lists from zero: four stars is button 3, and it lights
        // images 0 to 3 and leaves image 4 dark.
        Click(popup->m_starButtons[static_cast<size_t>(c.stars - 1)]);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(popup->m_starImages[i]->activeSelf(), static_cast<int>(i) < c.stars);
        EXPECT_TRUE(popup->m_sumitActiveObject->activeSelf());
        Click(popup->m_submitBtn);
        Run(0.1);
        EXPECT_FALSE(UIPopup_Review::GetActive());
        // Four and five stars must give exactly one opening, three and one star none at all, while
        // the rating event is expected in all four cases.
        EXPECT_EQ(opened, c.storeOpened ? std::vector<std::string>{store} : std::vector<std::string>{});
        EXPECT_EQ(DesignEvents("Rating:"), std::vector<std::string>{"Rating:" + std::to_string(c.stars)});
    }
}

// With no star chosen, the popup has to stay open with nothing logged and nothing opened. The
// prefix is given without its colon here, so it catches other events beginning with "Rating" as
// well.
TEST_F(SettingsPopups, SubmitWithoutAStarDoesNothing) {
    Start();
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Review"));
    Run(0.1);
    Click(UIPopup_Review::Instance()->m_submitBtn);
    Run(0.1);
    EXPECT_TRUE(UIPopup_Review::GetActive());
    EXPECT_TRUE(DesignEvents("Rating").empty());
    EXPECT_TRUE(opened.empty());
}

// Takes the notice through opening, Update and closing, once for each kind of parameter list.
// Update sets the reward flag and records the version; closing clears the flag and is the moment
// the callback runs.
TEST_F(SettingsPopups, TheUpdateNoticeKeepsItsFlagUntilClosedAndCallsBackOnlyWhenGiven) {
    Start();
    struct Case {
        const char* name;
        Parameters parameters;
        bool callsBack;
    };
    int calls = 0, lastValue = 0;
    const std::function<void(int)> callback = [&](int v) {
        ++calls;
        lastValue = v;
    };
    // The third case differs from the second: a parameter is present but holds no function, and
    // calling an empty std::function throws, so the popup has to test it before the call.
    const Case cases[] = {{"with a callback", Parameters{callback}, true},
                          {"with none", Parameters{}, false},
                          {"with an empty callback", Parameters{std::function<void(int)>{}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        // Cleared for each case, so the flag found after Update was set by that click.
        users()->SetUpdateReward(false);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_UpdateNotice", c.parameters));
        Run(0.1);
        auto* popup = UIPopup_UpdateNotice::Instance();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_rewardCountText->text(),
                  std::to_string(VariableManager::Instance()->UpdateRewardCount));
        Click(popup->m_updateButton);
        Run(0.1);
        EXPECT_TRUE(UIPopup_UpdateNotice::GetActive()) << "the notice stays after Update";
        EXPECT_TRUE(users()->GetUpdateReward());
        EXPECT_EQ(users()->GetUpdateVersion(), services.appInfo.Version());
        // Update alone must not call back. The call comes with the closing, once, and passes 1.
        EXPECT_EQ(calls, 0);
        popup->Close();
        Run(0.1);
        EXPECT_FALSE(users()->GetUpdateReward()) << "closing gives the reward up";
        EXPECT_EQ(calls, c.callsBack ? 1 : 0);
        if (c.callsBack) EXPECT_EQ(lastValue, 1);
    }
}

TEST_F(SettingsPopups, ClosingTheUpdateRewardGrantsItOnce) {
    Start();
    // Called before both readings of the gold, so that they are taken in the same state and differ
    // by the reward alone.
    users()->SyncDelayedGold();
    const int32_t before = users()->GetGold();
    const int32_t reward = VariableManager::Instance()->UpdateRewardCount;
    // The test measures the reward in gold. With another reward type the final comparison would
    // say nothing, so the test stops here.
    ASSERT_EQ(VariableManager::Instance()->UpdateRewardType, RewardType::Gold_01);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_UpdateReward"));
    Run(0.1);
    auto* popup = UIPopup_UpdateReward::Instance();
    EXPECT_EQ(popup->m_rewardCountText->text(), std::to_string(reward));
    Click(popup->m_claimButton);
    // Asking for the popup again makes a fresh one from its template; closing that one, never shown,
    // grants nothing.
    popup = UIPopup_UpdateReward::Instance();
    if (popup) popup->Close();
    // Leaves three simulated seconds for the claim to run its course before the gold is read
    // again.
    Run(3);
    users()->SyncDelayedGold();
    EXPECT_FALSE(UIPopup_UpdateReward::GetActive());
    EXPECT_EQ(users()->GetGold(), before + reward);
}

TEST_F(SettingsPopups, ThePrivacyButtonShowsOnlyUnderTheGdpr) {
    Start();
    for (auto geography : {platform::ConsentGeography::Gdpr, platform::ConsentGeography::Other}) {
        SCOPED_TRACE(static_cast<int>(geography));
        // Set before the popup opens. Each pass also closes the popup at its end, so the next one
        // opens it under the new geography.
        services.ads.geography = geography;
        ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
        Run(0.1);
        auto* popup = UIPopup_Option::Instance();
        const bool gdpr = geography == platform::ConsentGeography::Gdpr;
        EXPECT_EQ(popup->m_gdprContent->activeSelf(), gdpr);
        EXPECT_EQ(popup->m_normalContent->activeSelf(), !gdpr);
        opened.clear();
        // The list may hold buttons of both layouts, so the hidden ones are passed over. Expecting
        // a single entry afterwards means that one visible button opened the folder once.
        for (auto& b : popup->m_folderButtons)
            if (b->gameObject().activeInHierarchy()) b->onClick.Invoke();
        EXPECT_EQ(opened, std::vector<std::string>{"folder:/tmp/vdd-saves"});
        popup->Close();
        Run(0.1);
    }
}

// Every switch stores its setting, takes effect at once and shows its other button.
TEST_F(SettingsPopups, EachSwitchTakesEffectAtOnce) {
    Start();
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
    Run(0.1);
    auto* p = UIPopup_Option::Instance();
    ASSERT_NE(p, nullptr);
    // The button lists are held by reference into the open popup, so it must stay open while the
    // cases are in use. The value function reads the setting afresh at each call.
    struct Case {
        const char* name;
        const UIPopup_Option::Buttons& on;
        const UIPopup_Option::Buttons& off;
        std::function<bool()> value;
    };
    // Most rows read the stored setting. Focus pause asks for the setting and the window to agree
    // on true, and full screen looks at the window alone, so these two also prove that the change
    // reached the platform.
    const Case cases[] = {
        {"music", p->m_bgmEnableButtons, p->m_bgmDisableButtons, [&] { return users()->GetBGM(); }},
        {"effects", p->m_soundEnableButtons, p->m_soundDisableButtons, [&] { return users()->GetSFX(); }},
        {"vibration", p->m_hapticEnableButtons, p->m_hapticDisableButtons,
         [&] { return users()->GetHaptic(); }},
        {"statistics", p->m_sendLogEnableButtons, p->m_sendLogDisableButtons,
         [&] { return users()->GetSendLog(); }},
        {"focus pause", p->m_pauseEnableButtons, p->m_pauseDisableButtons,
         [&] { return users()->GetUserSettingsData().PauseOnFocusLoss && window.pauseWhenUnfocused; }},
        {"full screen", p->m_fullscreenEnableButtons, p->m_fullscreenDisableButtons,
         [&] { return window.fullscreen; }},
        {"size marks", p->m_colourBlindEnableButtons, p->m_colourBlindDisableButtons,
         [&] { return users()->GetUserSettingsData().ColourBlind; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting value is read, not assumed, so a row works whichever way its switch begins.
        // For one that starts off, the first click must give true, show on[0] and hide off[0]; the
        // second puts everything back for what follows.
        const bool before = c.value();
        Click(Shown(c.on, c.off));
        EXPECT_EQ(c.value(), !before);
        EXPECT_EQ(c.on[0]->gameObject().activeSelf(), !before);
        EXPECT_EQ(c.off[0]->gameObject().activeSelf(), before);
        Click(Shown(c.on, c.off));
        EXPECT_EQ(c.value(), before);
    }
    // Music off stops the music; on starts it again.
    auto* sound = SoundManager::Instance();
    // Clicks the "on" button directly, which works because music starts on and the loop above has
    // restored it. Click would fail on a hidden button.
    Click(p->m_bgmEnableButtons[0]);
    EXPECT_FALSE(sound->m_bgm->isPlaying());
    Click(p->m_bgmDisableButtons[0]);
    EXPECT_TRUE(sound->m_bgm->isPlaying());
}

TEST_F(SettingsPopups, VolumesFollowTheSlidersAtOnce) {
    Start();
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
    Run(0.1);
    auto* p = UIPopup_Option::Instance();
    auto* sound = SoundManager::Instance();
    // The reference for the checks below, taken before a slider moves. It counts as 100 percent,
    // so the stored volumes must still be at full here.
    const float fullMusic = sound->m_bgm->volume, fullEffects = sound->m_merge->volume;
    ASSERT_GT(fullMusic, 0);
    struct Case {
        float slider;
        int percent;
    } cases[] = {{0.25f, 25}, {0.0f, 0}, {0.999f, 100}, {-1.0f, 0}, {2.0f, 100}};
    // The sliders' values become whole percents: 0.999 rounds up to 100, while -1 and 2 lie
    // outside the range and end at 0 and 100. At 25 percent the music must play at a quarter of
    // its first volume.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // Goes to the middle first, so the value under test is a real change whatever the last
        // case left behind.
        p->m_musicSlider->SetValue(0.5f);
        p->m_musicSlider->SetValue(c.slider);
        p->m_soundSlider->SetValue(0.5f);
        p->m_soundSlider->SetValue(c.slider);
        EXPECT_EQ(users()->GetUserSettingsData().MusicVolume, c.percent);
        EXPECT_EQ(users()->GetUserSettingsData().SoundVolume, c.percent);
        EXPECT_FLOAT_EQ(sound->m_bgm->volume, fullMusic * c.percent / 100.0f);
        EXPECT_FLOAT_EQ(sound->m_merge->volume, fullEffects * c.percent / 100.0f);
        EXPECT_EQ(p->m_musicValueText->text(), std::to_string(c.percent) + "%");
    }
}

TEST_F(SettingsPopups, TheLanguageStepsThroughTheChoicesAndSwitchesAtOnce) {
    // Set before Start, which picks the first language. With Korean as the system's, the automatic
    // choice must give KOR.
    services.appInfo.language = platform::SystemLanguage::Korean;
    Start();
    auto* loc = LocalizeManager::Instance();
    EXPECT_EQ(loc->CurrentLanguage, LanguageType::KOR);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
    Run(0.1);
    auto* p = UIPopup_Option::Instance();
    // The popup begins at the automatic choice, and four clicks lead once round the ring: English,
    // Korean, Japanese, automatic. KOR stands here twice, first as a choice and last as the
    // system's language, so the labels are needed to tell the two apart.
    const LanguageType expected[] = {LanguageType::ENG, LanguageType::KOR, LanguageType::JP,
                                     LanguageType::KOR};
    const char* labels[] = {"English", "Korean", "Japanese", "Automatic"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Click(p->m_languageButton);
        EXPECT_EQ(loc->CurrentLanguage, expected[i]);
        EXPECT_EQ(p->m_languageLabel->m_text->text(), labels[i]);
    }
    // What is stored is the automatic choice itself, not the Korean it currently leads to.
    EXPECT_EQ(users()->GetUserSettingsData().Language, UserSettingsData::kAutomaticLanguage);
}

TEST_F(SettingsPopups, SettingsAreAsLeftAfterARestart) {
    Start();
    // The two volumes differ, so a mix-up between music and effects would show after the restart.
    users()->SetMusicVolume(30);
    users()->SetSoundVolume(70);
    users()->SetLanguage(static_cast<int32_t>(LanguageType::JP));
    users()->SetPauseOnFocusLoss(false);
    users()->SetColourBlind(true);
    users()->SetSendLog(false);
    Quit();
    // The fake window outlives the runtime and still holds false from the first run. Turned back
    // to true, it can read false below only if the new start applied the stored setting.
    window.pauseWhenUnfocused = true;
    Start();
    // Fetched again through users(), because the objects of the first run went with its runtime.
    const UserSettingsData& s = users()->GetUserSettingsData();
    EXPECT_EQ(s.MusicVolume, 30);
    EXPECT_EQ(s.SoundVolume, 70);
    EXPECT_EQ(s.Language, static_cast<int32_t>(LanguageType::JP));
    EXPECT_FALSE(s.PauseOnFocusLoss);
    EXPECT_TRUE(s.ColourBlind);
    EXPECT_FALSE(users()->GetSendLog());
    // ...and each is in effect again.
    EXPECT_EQ(LocalizeManager::Instance()->CurrentLanguage, LanguageType::JP);
    EXPECT_FALSE(window.pauseWhenUnfocused);
    auto* sound = SoundManager::Instance();
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
    Run(0.1);
    EXPECT_FLOAT_EQ(UIPopup_Option::Instance()->m_musicSlider->value(), 0.3f);
    // At 30 percent the music plays at 0.45 * 0.3 = 0.135, where 0.45 is its volume at 100
    // percent.
    EXPECT_NEAR(sound->m_bgm->volume, 0.45f * 0.3f, 1e-5);
}

// The settings have a record of their own: the options record keeps the form older builds read,
// and a damaged settings record falls back to values in range.
TEST_F(SettingsPopups, TheOptionsRecordKeepsItsFormAndSettingsComeBackInRange) {
    Start();
    // The keys are compared as a list, so one that is added, lost, renamed or out of its place
    // fails the test.
    const auto options = users()->GetUserOptionData().ToJson();
    std::vector<std::string> keys;
    for (auto& [k, v] : options.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Noti", "Haptic", "SFX", "BGM", "SendLog", "NotiPermission"}));
    // Works on a record of its own, apart from the running game's. Loading takes both calls,
    // FromJson and then AfterLoad, and the results are checked after the second: 250 becomes 100,
    // -4 becomes 0, and the unknown language 9 becomes automatic.
    UserSettingsData d;
    d.FromJson(nlohmann::json{{"MusicVolume", 250}, {"SoundVolume", -4}, {"Language", 9}});
    d.AfterLoad();
    EXPECT_EQ(d.MusicVolume, 100);
    EXPECT_EQ(d.SoundVolume, 0);
    EXPECT_EQ(d.Language, UserSettingsData::kAutomaticLanguage);
    // The JSON above has no such key, so this checks that a missing setting keeps its default.
    EXPECT_TRUE(d.PauseOnFocusLoss);
}

// A game in play stands still while the application is paused and goes on after.
TEST_F(SettingsPopups, AGameInPlayStandsStillWhilePaused) {
    Start();
    users()->SetHeart(5);
    GameManager::Instance()->LoadStage(true);
    Run(0.5);
    // The checks on pausing mean something only once a game is in play.
    ASSERT_EQ(GameManager::Instance()->GameStep, GameStep::InGame);
    runtime->SetApplicationPaused(true);
    // At a time scale of 0 the scaled game time does not advance; leaving the pause must bring
    // back 1.
    EXPECT_EQ(runtime->time().timeScale, 0.0f);
    runtime->SetApplicationPaused(false);
    EXPECT_EQ(runtime->time().timeScale, 1.0f);
}

// The short answers: each shows its notice, which goes by itself.
TEST_F(SettingsPopups, ShortNoticesAnswerCopyingACoveredAdvertAndAFirstGame) {
    Start();
    // Gives the code of the notice on show, or an empty string for none, so one comparison covers
    // both. GetActive is asked first, since Instance() may make a popup that is not there.
    auto notice = [] {
        return UIPopup_Toast::GetActive() ? UIPopup_Toast::Instance()->WordCode() : std::string();
    };
    // A first game: how to aim and drop.
    users()->SetHeart(5);
    // The hint belongs to a first game, so the count of games played has to be zero before the
    // stage loads.
    ASSERT_EQ(users()->GetCumulativeGameSet(), 0);
    GameManager::Instance()->LoadStage(true);
    Run(0.1);
    EXPECT_EQ(notice(), UIPopup_Toast::kFirstGame);
    // The extra 0.2 seconds, four frames, let the notice finish closing.
    Run(GameManager::kFirstGameHintSeconds + 0.2);
    EXPECT_EQ(notice(), "") << "the hint goes by itself";
    GameManager::Instance()->Home();
    Run(0.1);
    // A rewarded-advert button while no advert is ready: its cover answers the tap.
    ASSERT_TRUE(PopupGateway::Open("UIPopup_HeartRefill"));
    Run(0.1);
    auto* heart = UIPopup_HeartRefill::Instance();
    // The advert button itself cannot be pressed now. Its child "Cover" has a button of its own,
    // and that one takes the tap and explains.
    ASSERT_FALSE(heart->m_adsButton->interactable());
    auto* cover = heart->m_adsButton->transform().Find("Cover");
    ASSERT_NE(cover, nullptr);
    auto* coverButton = cover->gameObject().GetComponent<engine::ui::Button>();
    ASSERT_NE(coverButton, nullptr);
    coverButton->onClick.Invoke();
    EXPECT_EQ(notice(), UIPopup_Toast::kNoAdvert);
    EXPECT_TRUE(UIPopup_HeartRefill::GetActive());
    heart->Close();
    // Waits until the advert notice has gone; otherwise the first sharing case would begin with it
    // on show.
    Run(UIPopup_Toast::kDefaultSeconds + 0.2);
    // Sharing: only a copy to the clipboard needs saying.
    struct Case {
        const char* target;
        platform::ShareResult result;
        bool told;
    } cases[] = {{"Clipboard", platform::ShareResult::Shared, true},
                 {"Clipboard", platform::ShareResult::NotShared, false},
                 {"Fake", platform::ShareResult::Shared, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        services.share.target = c.target;
        services.share.result = c.result;
        UIGameEnd::Instance()->OnClick_ShareScore();
        EXPECT_EQ(notice(), c.told ? UIPopup_Toast::kCopied : "");
        // Lets the "copied" notice run out, or the next case, which expects none, would still see
        // it.
        Run(UIPopup_Toast::kDefaultSeconds + 0.2);
    }
}

// The settings panel on a phone-sized, a large and a wide window, with the usual buttons and with the
// privacy one: the panel stays on the screen, every row and button keeps clear of its rim, and the
// plates stretch by their nine slices (a plain stretch blows their rounded corners up). With
// VDD_UI_SCREENSHOTS set both layouts are saved to look at.
TEST_F(SettingsPopups, ThePanelKeepsItsRowsClearOfItsRimAtEverySize) {
    struct Box {
        float left, bottom, right, top;
    };
    const auto box = [](const engine::GameObject& go) {
        engine::Vector3 c[4];
        // Corners 0 and 2 lie opposite each other, bottom left and top right, which is all that an
        // upright rectangle needs.
        go.GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
        return Box{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1600, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        width = w;
        height = h;
        for (auto geography : {platform::ConsentGeography::Other, platform::ConsentGeography::Gdpr}) {
            const bool gdpr = geography == platform::ConsentGeography::Gdpr;
            SCOPED_TRACE(gdpr ? "privacy" : "usual");
            services.ads.geography = geography;
            // Three sizes with two layouts make six passes, each with a start of its own that
            // takes over the width and height just set.
            Start();
            testbed::Offscreen screen(w, h);
            ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
            Run(0.6);
            auto* popup = UIPopup_Option::Instance();
            ASSERT_NE(popup, nullptr);
            engine::Transform* panelT = popup->transform().Find("Panel");
            ASSERT_NE(panelT, nullptr);
            const Box panel = box(panelT->gameObject());
            EXPECT_GE(panel.left, 0);
            EXPECT_GE(panel.bottom, 0);
            EXPECT_LE(panel.right, w);
            EXPECT_LE(panel.top, h);
            // Taken from the panel's width on screen, so it scales with the window. For a panel
            // 960 wide it is 38.4, slightly under the 40 of the layout, which leaves room for
            // rounding.
            const float margin = (panel.right - panel.left) * 0.04f;  // 40 of the panel's 960
            // Plain pointers into the scene, good until Quit ends the pass. First come the panel's
            // visible children apart from the title and the close button, then the children of
            // whichever button block is showing.
            std::vector<const engine::GameObject*> rows;
            for (auto& child : panelT->gameObject().children())
                if (child->activeSelf() && child->name != "Close" && child->name != "Title")
                    rows.push_back(child.get());
            for (auto* block : {popup->m_normalContent.Get(), popup->m_gdprContent.Get()})
                if (block && block->activeSelf())
                    for (auto& child : block->children()) rows.push_back(child.get());
            // Guards against an empty check: if the template's structure changed and few rows were
            // found, the loop below would pass without testing much.
            EXPECT_GE(rows.size(), 12u);
            for (const engine::GameObject* row : rows) {
                SCOPED_TRACE(row->name);
                // The two blocks are containers. Their children are in the list on their own
                // account, so the frame around them is not measured.
                if (row->name == "Normal" || row->name == "Gdpr") continue;
                const Box r = box(*row);
                EXPECT_GE(r.left - panel.left, margin);
                EXPECT_GE(panel.right - r.right, margin);
                EXPECT_GE(r.bottom - panel.bottom, margin);
                EXPECT_GE(panel.top - r.top, margin);
                // Rows without an image, or whose image has no sprite, have no plate to stretch
                // and are exempt.
                if (auto* image = row->GetComponent<engine::ui::Image>(); image && image->sprite())
                    EXPECT_EQ(image->type(), engine::ui::ImageType::Sliced);
            }
            EXPECT_EQ(panelT->gameObject().GetComponent<engine::ui::Image>()->type(),
                      engine::ui::ImageType::Sliced);
            screen.Draw();
            screen.Save("settings_", gdpr ? "privacy" : "usual");
            Quit();
        }
    }
}

// Running out of fruit says why play stopped, for longer than a short notice, whether the break
// may ask for a rating (before one was asked) or brings an advert (after); a tap while it is open says
// nothing more.
TEST_F(SettingsPopups, TheFruitBreakIsAnnouncedWhenTheAllowanceRunsOut) {
    // The flag goes to SetReview before play, so that both kinds of break are tried, and both must
    // show the same notice.
    struct Case {
        const char* name;
        bool reviewAsked;
    } cases[] = {{"no rating asked yet", false}, {"a rating asked before", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        users()->SetHeart(5);
        users()->SetReview(c.reviewAsked);
        GameManager::Instance()->LoadStage(true);
        Run(GameManager::kFirstGameHintSeconds + 0.5);  // the first game's hint has gone
        ASSERT_EQ(GameManager::Instance()->GameStep, GameStep::InGame);
        // With no notice left on show, the one found after the drop must come from the break.
        ASSERT_FALSE(UIPopup_Toast::GetActive());
        auto* drop = StageController_Drop::Instance();
        // Sets the allowance to zero by hand in place of dropping every fruit, so the next Drop
        // meets the empty state at once.
        drop->m_dropRemainCount = 0;
        drop->Drop();
        EXPECT_TRUE(drop->IsRefillPopupOpen());
        ASSERT_TRUE(UIPopup_Toast::GetActive());
        EXPECT_EQ(UIPopup_Toast::Instance()->WordCode(), UIPopup_Toast::kFruitBreak);
        // The two waits bracket the notice's life: still there half a second after a short one
        // would have gone, and away one second later.
        Run(UIPopup_Toast::kDefaultSeconds + 0.5);
        EXPECT_TRUE(UIPopup_Toast::GetActive()) << "the break's notice outlasts a short one";
        Run(1.0);
        EXPECT_FALSE(UIPopup_Toast::GetActive());
        // The refill popup is still open here, so this drop must be ignored without bringing the
        // notice back.
        drop->Drop();
        EXPECT_FALSE(UIPopup_Toast::GetActive()) << "no second notice while the break is open";
        Quit();
    }
}

}  // namespace
