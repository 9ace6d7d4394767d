// The popups and the overlay that adverts reach: hearts by advert, the fruit-refill break, and the
// house network's cards as the player sees them (countdown, early close, the banner strip).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"
#include "stage/StageController_Drop.hpp"
#include "support/LogCapture.hpp"
#include "support/Offscreen.hpp"
#include "support/TestServices.hpp"
#include "ui/BannerArea.hpp"
#include "ui/UIHouseAd.hpp"
#include "ui/UIPopup_FruitRefill.hpp"
#include "ui/UIPopup_HeartRefill.hpp"

using platform::AdFormat;

namespace {

// Starts the real start scene on a runtime that moves only when ticked, then opens popups, presses
// their buttons and reads back widgets, hearts and results. Adverts come from one of two places:
// the test double in services, whose loads and endings a test decides by hand, or a house network
// that a test puts in `house`. Start installs that network in the global service table and Run
// polls it beside the runtime. Window size, deployment values and `house` therefore have to be set
// before Start, and the managers are used only after it.
struct AdvertPopups : ::testing::Test {
    static constexpr double kFrame = 0.05;
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<platform::ICardAds> house;  // set before Start to play on the house network
    std::unique_ptr<engine::Runtime> runtime;
    int width = 1080, height = 1920;

    void SetUp() override { services.appInfo.reachability = platform::NetworkReachability::NotReachable; }
    void TearDown() override {
        // The runtime goes first, while the advert service it was using still exists. The global
        // pointer then returns to the test double, because `house` dies with the fixture and would
        // leave it dangling.
        runtime.reset();
        platform::Services().ads = &services.ads;
    }
    void Start() {
        // Swapped in before the runtime and the managers exist, so startup already meets the house
        // network.
        if (house) platform::Services().ads = house.get();
        runtime = std::make_unique<engine::Runtime>();
        auto& screen = runtime->screen();
        screen.width = width;
        screen.height = height;
        screen.safeWidth = static_cast<float>(width);
        screen.safeHeight = static_cast<float>(height);
        // The library outlives each runtime, so templates cached by an earlier start are dropped
        // before the scene is loaded.
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        // Gives up after 30 simulated seconds, so a startup that hangs fails at the assertion
        // below instead of looping for ever.
        for (double t = 0; t < 30 && !GameManager::Instance()->StartupFinished(); t += kFrame) Run(kFrame);
        ASSERT_TRUE(GameManager::Instance()->StartupFinished());
    }
    void Run(double seconds) {
        // The slack absorbs rounding in the summed steps: ten times 0.05 adds up to just under
        // 0.5, so without it Run(0.5) would tick an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            if (house) house->Poll(static_cast<float>(kFrame));
            runtime->Tick(kFrame);
        }
    }
    UserDataManager* users() { return UserDataManager::Instance(); }
    int32_t MaxHearts() { return VariableManager::Instance()->HeartMaxCount; }
};

TEST_F(AdvertPopups, HeartsByAdvertFillTheStockOnlyWhenWatched) {
    Start();
    // Two below the maximum, so filling the stock can be told from adding a single heart.
    users()->SetHeart(MaxHearts() - 2);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_HeartRefill"));
    Run(0.2);
    auto* popup = UIPopup_HeartRefill::Instance();
    EXPECT_NE(popup->m_timeText->text().find(':'), std::string::npos) << popup->m_timeText->text();
    EXPECT_FALSE(popup->m_adsButton->interactable()) << "no advert ready: the button is covered";

    services.ads.FinishLoad(AdFormat::Rewarded, true);
    // No frame runs between the load and this check: the open popup has to follow the load at
    // once.
    EXPECT_TRUE(popup->m_adsButton->interactable());
    struct Case {
        platform::TestAds::PlayOut playOut;
        int32_t hearts;
        bool open;
    } cases[] = {{platform::TestAds::PlayOut::CloseBeforeReward, MaxHearts() - 2, true},
                 {platform::TestAds::PlayOut::RewardThenClose, MaxHearts(), false}};
    // The order matters: the early close leaves the popup open with its hearts unchanged, and the
    // second case presses the button of that same popup.
    for (const Case& c : cases) {
        services.ads.FinishLoad(AdFormat::Rewarded, true);
        services.ads.playOut = c.playOut;
        UIPopup_HeartRefill::Instance()->m_adsButton->onClick.Invoke();
        EXPECT_EQ(users()->GetHeart(), c.hearts);
        EXPECT_EQ(UIPopup_HeartRefill::GetActive(), c.open);
    }
    EXPECT_TRUE(logs.Contains("design event RewardAds:HeartRefill"));
}

TEST_F(AdvertPopups, ClosingTheFruitBreakRefillsTheAllowance) {
    Start();
    GameManager::Instance()->LoadStage();
    Run(1.0);
    auto* drop = StageController_Drop::Instance();
    ASSERT_NE(drop, nullptr);
    // Emptied by hand, so the allowance found after closing can only come from the refill.
    drop->m_dropRemainCount = 0;
    ASSERT_TRUE(PopupGateway::Open("UIPopup_FruitRefill"));
    UIPopup_FruitRefill::Instance()->m_closeButtons.front()->onClick.Invoke();
    EXPECT_FALSE(UIPopup_FruitRefill::GetActive());
    EXPECT_EQ(drop->m_dropRemainCount, users()->GetFruitRefillCount());
}

TEST_F(AdvertPopups, TheHouseRewardedCardCountsDownAndAnEarlyCloseAsksThenPaysNothing) {
    // Both values are set before the network is made from them: a card of 3 s, and a load of 0.1 s
    // that the ten frames of Run(0.5) easily cover.
    services.deployment.Set("RewardedAdMilliseconds", 3000);
    services.deployment.Set("AdLoadMilliseconds", 100);
    house = platform::MakeDesktopAds(services.deployment, testbed::Services::AssetDir(), nullptr);
    Start();
    Run(0.5);
    auto* ads = AdManager::Instance();
    auto* view = UIHouseAd::Instance();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ads->IsRewardedAdReady());
    EXPECT_TRUE(view->m_banner->activeSelf()) << "the banner strip shows once it has loaded";

    // One entry for each callback, so comparing the whole list catches a missing, repeated or
    // misordered result.
    std::vector<bool> results;
    auto record = [&results](bool watched) { results.push_back(watched); };
    // Closed early: the question comes up; "keep watching" goes on, "close" pays nothing.
    ads->ShowRewardVideo(nullptr, record);
    ASSERT_TRUE(view->IsFullScreenShowing());
    EXPECT_EQ(view->CountdownText(), "3");
    Run(1.1);
    // 1.1 s in, 1.9 s are left and the plate reads 2: the remainder is not cut down to 1.
    EXPECT_EQ(view->CountdownText(), "2");
    view->m_closeButton->onClick.Invoke();
    EXPECT_TRUE(view->m_confirm->activeSelf());
    view->m_keepButton->onClick.Invoke();
    EXPECT_FALSE(view->m_confirm->activeSelf());
    // Keeping on watching must not use up the question: the second close needs it again to reach
    // the leave button.
    view->m_closeButton->onClick.Invoke();
    view->m_leaveButton->onClick.Invoke();
    EXPECT_FALSE(view->IsFullScreenShowing());
    EXPECT_EQ(results, std::vector<bool>{false});

    // Watched to the end: paid once, then closed by the player.
    Run(0.5);
    ASSERT_TRUE(ads->IsRewardedAdReady());
    ads->ShowRewardVideo(nullptr, record);
    // 64 frames, just past the card's 3 s, so the reward arrives without any click.
    Run(3.2);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view->IsFullScreenShowing()) << "it waits for the player's close";
    // The countdown's plate now offers the promoted thing (the inventory's "Get it" or "Play").
    EXPECT_TRUE(view->CountdownText() == "Get it" || view->CountdownText() == "Play")
        << view->CountdownText();
    // After the reward the close button ends the card directly, with no question and no further
    // result.
    view->m_closeButton->onClick.Invoke();
    EXPECT_FALSE(view->IsFullScreenShowing());
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

// The banner strip sits exactly in the band the banner area keeps free, at both phone sizes; with
// VDD_UI_SCREENSHOTS set the rewarded card and the heart popup are saved to look at.
TEST_F(AdvertPopups, TheBannerStripFillsTheFreedBandAndTheCardsDraw) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        width = w;
        height = h;
        services.deployment.Set("AdLoadMilliseconds", 100);
        house = platform::MakeDesktopAds(services.deployment, testbed::Services::AssetDir(), nullptr);
        Start();
        {
            testbed::Offscreen screen(w, h);
            Run(1.5);  // the banner loads and the area re-evaluates
            auto* area = UIManager::Instance()->BannerArea();
            auto* strip = UIHouseAd::Instance()->m_banner->GetComponent<engine::ui::RectTransform>();
            ASSERT_TRUE(UIHouseAd::Instance()->m_banner->activeSelf());
            EXPECT_GT(strip->sizeDelta().y, 0);
            // The area's lower edge is raised by the strip's height, so the two meet without a gap
            // or an overlap, to within one unit.
            EXPECT_NEAR(area->GetComponent<engine::ui::RectTransform>()->offsetMin().y, strip->sizeDelta().y,
                        1.0);
            screen.Draw();
            screen.Save("ads_", "banner_lobby");

            AdManager::Instance()->ShowRewardVideo(nullptr, nullptr);
            Run(1.1);
            screen.Draw();
            screen.Save("ads_", "rewarded");
            UIHouseAd::Instance()->m_closeButton->onClick.Invoke();
            screen.Draw();
            screen.Save("ads_", "rewarded_close_early");
            UIHouseAd::Instance()->m_leaveButton->onClick.Invoke();

            users()->SetHeart(MaxHearts() - 1);
            ASSERT_TRUE(PopupGateway::Open("UIPopup_HeartRefill"));
            Run(1.2);
            screen.Draw();
            screen.Save("ads_", "heart_refill");
            // Torn down inside the block, while the offscreen target is still alive.
            runtime.reset();
        }
        // Has to happen before the next round assigns `house`, which destroys the network the
        // pointer would still name.
        platform::Services().ads = &services.ads;
    }
}

}  // namespace
