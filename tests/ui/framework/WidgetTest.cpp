/*
 * Checks the layout widgets for safe area and banner, and the cover shown over a rewarded-advert
 * button. The calculations are run as static functions over tables of numbers, while the
 * components are built by hand in a fresh engine::Runtime and driven through Initialize, Start or
 * Tick. BannerFixture installs a callback as the banner source, so a test changes the banner by
 * assigning a field and then initialising or ticking. The cover test raises the advert manager's
 * ReadyRewardedAd event and follows the button, the covers and the listener count.
 */
#include <gtest/gtest.h>

#include "ads/AdManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/BannerArea.hpp"
#include "ui/SafeArea.hpp"
#include "ui/UI_RVCover.hpp"

namespace {

using engine::Vector2;
using engine::ui::RectTransform;

TEST(SafeAreaTest, AnchorsAreTheSafeAreaAsFractionsOfTheScreen) {
    // x, y, w and h are the safe rectangle with y counted from the bottom; W and H are the screen.
    // The anchors are (x/W, y/H) and ((x+w)/W, (y+h)/H), limited to 1. In the third case 96/1920 =
    // 0.05 and (96+1728)/1920 = 0.95; in the last 1080/540 = 2 is cut to 1.
    const struct {
        float x, y, w, h, W, H;
        Vector2 min, max;
    } cases[] = {
        {0, 0, 1080, 1920, 1080, 1920, {0, 0}, {1, 1}},           // no insets
        {0, 0, 1080, 1824, 1080, 1920, {0, 0}, {1, 0.95f}},       // a notch at the top
        {0, 96, 1080, 1728, 1080, 1920, {0, 0.05f}, {1, 0.95f}},  // and a home bar at the bottom
        {27, 0, 486, 960, 540, 960, {0.05f, 0}, {0.95f, 1}},      // rounded corners at the sides
        {0, 0, 1080, 1920, 540, 960, {0, 0}, {1, 1}},             // a safe area past the screen is cut
    };
    for (auto c : cases) {
        auto a = SafeArea::AnchorsFor(c.x, c.y, c.w, c.h, c.W, c.H);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->min.x, c.min.x, 1e-5f);
        EXPECT_NEAR(a->min.y, c.min.y, 1e-5f);
        EXPECT_NEAR(a->max.x, c.max.x, 1e-5f);
        EXPECT_NEAR(a->max.y, c.max.y, 1e-5f);
    }
    // A screen without width has no fractions to give, so the result is empty instead of a
    // division by zero.
    EXPECT_FALSE(SafeArea::AnchorsFor(0, 0, 10, 10, 0, 1920));
}

TEST(SafeAreaTest, InitializeFitsEveryListedRectangleToTheRuntimeScreen) {
    testbed::Services services;
    engine::Runtime rt;
    // The last four values are the safe rectangle, the same as in the home-bar case above, hence
    // the anchors 0.05 and 0.95 below.
    rt.screen() = {1080, 1920, 160, 0, 96, 1080, 1728};
    auto* holder = engine::GameObject::Create("Canvas")->AddComponent<SafeArea>();
    auto* a = engine::GameObject::Create("A")->AddComponent<RectTransform>();
    auto* b = engine::GameObject::Create("B")->AddComponent<RectTransform>();
    // The null entry sits between two real ones, so stopping at it instead of skipping it would
    // leave `b` unfitted.
    holder->m_safeAreaRects = {a, nullptr, b};
    holder->Initialize();
    for (auto* r : {a, b}) {
        EXPECT_NEAR(r->anchorMin().y, 0.05f, 1e-5f);
        EXPECT_NEAR(r->anchorMax().y, 0.95f, 1e-5f);
        EXPECT_NEAR(r->anchorMax().x, 1, 1e-5f);
    }
}

TEST(BannerAreaTest, BannerHeightScalesTheAdaptiveHeightByScreenOverLayoutWidth) {
    const struct {
        // pixels = adaptive * screen / layout, for example 50 * 1080 / 360 = 150. A layout width
        // of 0 gives 0 and is never divided by.
        float adaptive, screen, layout, pixels;
    } cases[] = {
        {50, 1080, 360, 150}, {50, 540, 360, 75}, {90, 1080, 1080, 90}, {50, 1080, 0, 0}, {0, 1080, 360, 0}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(BannerArea::BannerHeightPixels(c.adaptive, c.screen, c.layout), c.pixels)
            << c.adaptive << " " << c.screen << " " << c.layout;
}

// A 540 x 960 screen (canvas scale 0.5) with the interface area and the banner-top marker.
struct BannerFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    engine::Runtime rt;
    BannerArea::BannerState banner;
    RectTransform* areaRect = nullptr;
    BannerArea* area = nullptr;

    void SetUp() override {
        rt.screen().width = 540;
        rt.screen().height = 960;
        // The callback reads `banner` each time it is asked, so assigning the field is enough for
        // the next check to see the new state.
        BannerArea::SetBannerSource([this] { return banner; });
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::CanvasScaler>()->SetScreenMatchMode(
            engine::ui::ScreenMatchMode::Expand);
        auto* top =
            engine::GameObject::Create("BannerTop", &canvas->transform())->AddComponent<RectTransform>();
        // Anchored and pivoted at the bottom centre, so the marker's height is measured up from
        // the canvas's lower edge.
        top->SetAnchorMin({0.5f, 0});
        top->SetAnchorMax({0.5f, 0});
        top->SetPivot({0.5f, 0});
        auto* go = engine::GameObject::Create("UIArea", &canvas->transform());
        areaRect = go->AddComponent<RectTransform>();
        // Stretched over the whole canvas with no size difference, so both offsets start at 0 and
        // offsetMin().y is exactly the lift the banner causes.
        areaRect->SetAnchorMin({0, 0});
        areaRect->SetAnchorMax({1, 1});
        areaRect->SetSizeDelta({0, 0});
        area = go->AddComponent<BannerArea>();
        area->m_bannerTop = top;
    }
    // The source is static and its callback captures this fixture, so left installed it would
    // point at a destroyed object in the next test.
    void TearDown() override { BannerArea::SetBannerSource(nullptr); }
};

TEST_F(BannerFixture, AShownBannerLiftsTheAreaBottomToItsTopEdge) {
    banner = {true, 50, 360};  // 75 screen pixels, 150 canvas units at scale 0.5
    area->Initialize();
    EXPECT_NEAR(areaRect->offsetMin().y, 150, 0.01f);
    EXPECT_NEAR(areaRect->offsetMax().y, 0, 0.01f);
    // At scale 0.5 the 960-pixel screen is 1920 canvas units high, which puts the bottom edge at
    // -960 from the centre and the banner's top at -810.
    EXPECT_NEAR(area->GetBannerTopPosition().y, -960 + 150,
                0.01f);  // canvas coordinates, origin at the centre

    banner = {};
    area->Initialize();
    EXPECT_NEAR(areaRect->offsetMin().y, 0, 0.01f);
    EXPECT_TRUE(logs.Contains("Get Banner Top Position Fail"));
}

TEST_F(BannerFixture, TheAreaFollowsTheBannerWithinOneSecond) {
    rt.Tick(0.1);
    area->Initialize();
    EXPECT_NEAR(areaRect->offsetMin().y, 0, 0.01f);
    banner = {true, 50, 360};
    // No Initialize follows the change here; the component's own periodic check has to pick it up
    // while ticking.
    for (int i = 0; i < 5; ++i) rt.Tick(0.2);  // 1.1 s since the last check started counting
    EXPECT_NEAR(areaRect->offsetMin().y, 150, 0.01f);
    banner = {};
    for (int i = 0; i < 5; ++i) rt.Tick(0.2);
    EXPECT_NEAR(areaRect->offsetMin().y, 0, 0.01f);
}

TEST_F(BannerFixture, AnUnchangedOffsetLeavesTheLayoutAlone) {
    area->Initialize();
    EXPECT_EQ(area->prevOffset(), (Vector2{0, 0}));
    // Something else moved the area; the same banner state does not fight it.
    areaRect->SetOffsetMin({0, 42});
    // The new offset is compared with the remembered one, 0, and not with the rectangle's actual
    // 42, so nothing is written.
    area->SetUIRect(0);
    EXPECT_NEAR(areaRect->offsetMin().y, 42, 0.01f);
}

TEST(RVCoverTest, TheButtonWorksAndTheCoversHideOnlyWhileAnAdvertIsReady) {
    testbed::Services services;
    engine::Runtime rt;
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
    auto* go = engine::GameObject::Create("Offer");
    go->AddComponent<RectTransform>();
    go->AddComponent<engine::ui::Image>();
    auto* button = go->AddComponent<engine::ui::Button>();
    auto* coverA = engine::GameObject::Create("CoverA", &go->transform());
    auto* coverB = engine::GameObject::Create("CoverB", &go->transform());
    auto* cover = go->AddComponent<UI_RVCover>();
    cover->m_adsButton = button;
    cover->m_coverObjects = {coverA, coverB};
    // Taken as a baseline before Start subscribes, so that the later checks hold whatever else
    // listens to the event.
    const size_t before = ads->ReadyRewardedAd.listenerCount();
    // The cover's fields must be set before this tick. Until the first event arrives the offer
    // counts as not ready: button off, covers shown.
    rt.Tick(0.016);  // Start
    EXPECT_FALSE(button->interactable());
    EXPECT_TRUE(coverA->activeSelf() && coverB->activeSelf());

    const struct { bool ready; } steps[] = {{true}, {false}, {true}};
    for (auto s : steps) {
        ads->ReadyRewardedAd.Invoke(s.ready);
        EXPECT_EQ(button->interactable(), s.ready);
        EXPECT_EQ(coverA->activeSelf(), !s.ready);
        EXPECT_EQ(coverB->activeSelf(), !s.ready);
    }
    // Started again (say, the object is reused), it still listens once.
    cover->Start();
    EXPECT_EQ(ads->ReadyRewardedAd.listenerCount(), before + 1);
    // Destroying the object must remove its listener at once, or the Invoke below would call into
    // a dead component.
    engine::DestroyImmediate(go);
    EXPECT_EQ(ads->ReadyRewardedAd.listenerCount(), before);
    ads->ReadyRewardedAd.Invoke(true);  // nobody dead is told
}

}  // namespace
