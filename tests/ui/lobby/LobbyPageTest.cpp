// The lobby strip on a 1080 x 1920 screen: swipes, slow drags, gestures on a page's list, tab taps
// during a scroll, and entering from a game.
#include <gtest/gtest.h>

#include <vector>

#include "LobbyFixture.hpp"

namespace lobbytest {
namespace {

// A spot on every page that holds no button or list (under the page titles): a drag there moves
// the strip.
constexpr engine::Vector2 kOpenSpot{540, 1600};
// Inside the vertical list of the Shop, Skin and Rank pages.
constexpr engine::Vector2 kListSpot{540, 900};

TEST_F(LobbyFixture, EntersOnHomeWithTheWideTabUnderTheHighlight) {
    StartToLobby();
    auto* l = lobby();
    EXPECT_EQ(l->CurrentPageNo(), static_cast<int>(MenuType::Home));
    EXPECT_FLOAT_EQ(l->PageWidth(), 1080);
    EXPECT_FLOAT_EQ(StripX(), PageX(2));
    // 1.5 / 4.5 of the bar for the selected tab, 1 / 4.5 for each other.
    EXPECT_FLOAT_EQ(l->SelectMenuBGWidth(), 360);
    EXPECT_FLOAT_EQ(l->UnselectMenuBGWidth(), 240);
    const float expectedLeft[] = {0, 240, 480, 840};
    for (int i = 0; i < 4; ++i) {
        auto* tab = l->m_lobbyPages[static_cast<size_t>(i)].ButtonRectTransform.Get();
        ASSERT_NE(tab, nullptr);
        EXPECT_FLOAT_EQ(tab->anchoredPosition().x, expectedLeft[i]) << i;
        EXPECT_FLOAT_EQ(tab->rect().width, i == 2 ? 360 : 240) << i;
    }
    // Two thirds of the way along the bar: centred over the Home tab (480 + 180 = 660 of 1080).
    EXPECT_FLOAT_EQ(l->m_selectedButtonBG->anchoredPosition().x, 120);
}

struct SwipeCase {
    MenuType from;
    float travel;  // pixels, negative leftwards
    int frames;    // of 0.05 s between the start of the drag and the release
    MenuType expected;
    const char* why;
};

TEST_F(LobbyFixture, QuickSwipesTurnOnePageAndStopAtTheEnds) {
    StartToLobby();
    const SwipeCase cases[] = {
        {MenuType::Home, -60, 4, MenuType::Rank, "0.2 s, 60 px left: the next page"},
        {MenuType::Rank, -60, 4, MenuType::Rank, "no page after Rank"},
        {MenuType::Home, 60, 4, MenuType::Skin, "60 px right: the previous page"},
        {MenuType::Shop, 60, 4, MenuType::Shop, "no page before Shop"},
        {MenuType::Home, -50, 4, MenuType::Home, "50 px is not more than 5 % of 1080"},
        {MenuType::Home, -60, 8, MenuType::Home, "0.4 s is no swipe: the nearest page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GoTo(c.from);
        const engine::Vector2 begin = BeginDrag(kOpenSpot, c.travel < 0 ? -1 : 1);
        const engine::Vector2 end{begin.x + c.travel, begin.y};
        Move(end);
        EXPECT_TRUE(lobby()->IsDrag());
        Frames(c.frames);
        Up(end);
        Settle();
        EXPECT_EQ(lobby()->CurrentPageNo(), static_cast<int>(c.expected));
        EXPECT_FLOAT_EQ(StripX(), PageX(static_cast<int>(c.expected)));
        EXPECT_FALSE(lobby()->IsDrag());
    }
}

struct SlowDragCase {
    MenuType from;
    float travel;  // pixels; the strip follows the finger one to one at this screen size
    MenuType expected;
    const char* why;
};

TEST_F(LobbyFixture, SlowDragsSettleOnTheNearestPageWithHalvesToEven) {
    StartToLobby();
    const SlowDragCase cases[] = {
        {MenuType::Home, -648, MenuType::Rank, "60 % of the way from Home to Rank"},
        {MenuType::Home, -432, MenuType::Home, "40 % of the way from Home to Rank"},
        {MenuType::Skin, -540, MenuType::Home, "half way between Skin and Home: the even page"},
        {MenuType::Home, -540, MenuType::Home, "half way between Home and Rank: the even page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GoTo(c.from);
        const engine::Vector2 begin = BeginDrag(kOpenSpot, -1);
        const engine::Vector2 end{begin.x + c.travel, begin.y};
        Move(end);
        EXPECT_FLOAT_EQ(StripX(), PageX(static_cast<int>(c.from)) + c.travel);
        Frames(8);
        Up(end);
        Settle();
        EXPECT_EQ(lobby()->CurrentPageNo(), static_cast<int>(c.expected));
        EXPECT_FLOAT_EQ(StripX(), PageX(static_cast<int>(c.expected)));
    }
}

TEST_F(LobbyFixture, SwipeTargetsRoundHalvesToTheEvenPage) {
    StartToLobby();
    GoTo(MenuType::Home);
    // A slow drag: only the strip's position counts.
    const struct {
        float pages;
        int expected;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {2.51f, 3}, {-0.4f, 0}, {3.4f, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(lobby()->SwipeTargetPage(-1080 * c.pages, 1.0f, 0), c.expected) << c.pages;
}

struct ClaimCase {
    float dx, dy;  // pixels from where the drag began; y up
    bool strip, list;
    const char* why;
};

TEST_F(LobbyFixture, GesturesOnAListAreClaimedByTheStripOrTheListByTheirThresholds) {
    StartToLobby();
    const ClaimCase cases[] = {
        {-30, 20, false, false, "30 is not more than twice 20: nobody yet"},
        {-30, 10, true, false, "30 > 2 x 10 and 30 > 21.6: the strip"},
        {0, 55, false, true, "55 > 54: the list"},
        {0, 54, false, false, "54 is not more than 54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GoTo(MenuType::Skin);
        const engine::Vector2 begin = BeginDrag(kListSpot, 0);
        EXPECT_TRUE(lobby()->IsDrag());
        Move({begin.x + c.dx, begin.y + c.dy});
        EXPECT_EQ(lobby()->ScrollHorizontal(), c.strip);
        EXPECT_EQ(lobby()->ScrollVertical(), c.list);
        EXPECT_FLOAT_EQ(StripX(), PageX(1)) << "claiming moves nothing yet";

        // 200 px more to the left: only a strip that owns the gesture follows.
        const engine::Vector2 end{begin.x + c.dx - 200, begin.y + c.dy};
        Move(end);
        if (c.strip) {
            EXPECT_FLOAT_EQ(StripX(), PageX(1) - 200);
        } else if (c.list) {
            EXPECT_FLOAT_EQ(StripX(), PageX(1)) << "the list owns it: the strip stays";
        }
        Frames(8);
        Up(end);
        Settle();
        EXPECT_FALSE(lobby()->ScrollHorizontal());
        EXPECT_FALSE(lobby()->ScrollVertical());
        EXPECT_TRUE(lobby()->m_hScrollHandlers->scrollRect()->enabled());
        for (auto& handler : lobby()->m_vScrollHandlers) EXPECT_TRUE(handler->scrollRect()->enabled());
    }
}

TEST_F(LobbyFixture, TappingShopHalfWayToRankTurnsBackSmoothlyAndFocusesOnlyShop) {
    StartToLobby();
    FocusProbe* shop = ProbePage(0);
    FocusProbe* rank = ProbePage(3);
    auto& tabs = lobby()->m_lobbyPages;

    Tap(CentreOf(*tabs[3].UILobbyPageButton));
    ASSERT_TRUE(lobby()->IsScrolling());
    Frames(3);  // 0.15 of 0.3 s
    const float halfWay = StripX();
    ASSERT_LT(halfWay, PageX(2));
    ASSERT_GT(halfWay, PageX(3));

    Tap(CentreOf(*tabs[0].UILobbyPageButton));
    EXPECT_EQ(lobby()->CurrentPageNo(), 0);
    std::vector<float> path{StripX()};
    for (int i = 0; i < 40 && lobby()->IsScrolling(); ++i) {
        Frames(1);
        path.push_back(StripX());
    }
    ASSERT_FALSE(lobby()->IsScrolling());
    EXPECT_FLOAT_EQ(path.front(), halfWay) << "the turn starts where the strip was";
    for (size_t i = 1; i < path.size(); ++i) EXPECT_GE(path[i], path[i - 1]) << "never back towards Rank";
    EXPECT_GT(path.size(), 3u) << "no jump";
    EXPECT_LT(path[1], 0.0f) << "no jump";
    EXPECT_FLOAT_EQ(StripX(), 0);
    EXPECT_EQ(shop->focused, 1);
    EXPECT_EQ(rank->focused, 0);
    EXPECT_FLOAT_EQ(tabs[0].ButtonRectTransform->rect().width, 360);
    EXPECT_FLOAT_EQ(tabs[3].ButtonRectTransform->rect().width, 240);
    EXPECT_FLOAT_EQ(lobby()->m_selectedButtonBG->anchoredPosition().x, -360)
        << "the highlight at the left end";
}

TEST_F(LobbyFixture, AStalledFrameDoesNotMakeTheStripJump) {
    StartToLobby();
    lobby()->OnSelectPage(MenuType::Rank);
    runtime->Tick(0.3);  // one long frame: the step is capped at 0.1 s of the 0.3 s scroll
    EXPECT_TRUE(lobby()->IsScrolling());
    EXPECT_GT(StripX(), PageX(3));
    Settle();
    EXPECT_FLOAT_EQ(StripX(), PageX(3));
}

TEST_F(LobbyFixture, AListGestureThatInterruptsAScrollStillFinishesIt) {
    StartToLobby();
    GoTo(MenuType::Shop);
    lobby()->OnSelectPage(MenuType::Skin);
    Frames(2);  // under half way: the Shop's list is still under the finger on the left
    ASSERT_TRUE(lobby()->IsScrolling());
    const engine::Vector2 begin = BeginDrag({200, 900}, 0);
    EXPECT_FALSE(lobby()->IsScrolling());
    Move({begin.x, begin.y + 100});
    EXPECT_TRUE(lobby()->ScrollVertical());
    Up({begin.x, begin.y + 100});
    Settle();
    EXPECT_EQ(lobby()->CurrentPageNo(), 1);
    EXPECT_FLOAT_EQ(StripX(), PageX(1)) << "not left between two pages";
}

TEST_F(LobbyFixture, EnteringFromAFinishedGameShowsHomeAtOnce) {
    StartToLobby();
    GoTo(MenuType::Rank);
    gm()->LoadStage();
    Frames(2);
    ASSERT_EQ(gm()->GameStep, GameStep::InGame);
    UIManager::Instance()->SetUI(GameStep::GameEnd);
    Frames(2);

    gm()->Home();  // no frame in between: the lobby is already in place
    EXPECT_EQ(lobby()->CurrentPageNo(), static_cast<int>(MenuType::Home));
    EXPECT_FALSE(lobby()->IsScrolling());
    EXPECT_FALSE(lobby()->IsDrag());
    EXPECT_FLOAT_EQ(StripX(), PageX(2));
    EXPECT_FLOAT_EQ(lobby()->m_lobbyPages[2].ButtonRectTransform->rect().width, 360);
    EXPECT_FLOAT_EQ(lobby()->m_lobbyPages[3].ButtonRectTransform->rect().width, 240);
    EXPECT_FLOAT_EQ(lobby()->m_selectedButtonBG->anchoredPosition().x, 120);
    Frames(3);
    EXPECT_FLOAT_EQ(StripX(), PageX(2));
}

TEST_F(LobbyFixture, TheSelectedTabPlaysItsIconTweensAndTheOthersRest) {
    StartToLobby();
    GoTo(MenuType::Shop);
    Frames(3);
    for (int i = 0; i < 4; ++i) {
        auto* button = lobby()->m_lobbyPages[static_cast<size_t>(i)].UILobbyPageButton.Get();
        ASSERT_FALSE(button->m_tweens.empty());
        auto& scale = button->m_tweens.front();
        EXPECT_EQ(scale->IsPlaying(), i == 0) << i;
        if (i != 0) {
            EXPECT_FLOAT_EQ(scale->transform().localScale.x, 1.0f) << "rests at the start of its curve";
        }
    }
}

TEST_F(LobbyFixture, TheLobbyTakesTheThemeColours) {
    StartToLobby();
    auto* l = lobby();
    for (auto& image : l->m_bgImages) image->SetColor(engine::Color::black());
    l->m_botBGImage->SetColor(engine::Color::black());
    // The background hook re-tints (the Kitchen's colours).
    CallLink(PlayerLinks::Get().LobbySetUIColor);
    for (auto& image : l->m_bgImages) EXPECT_EQ(image->color(), engine::Color::FromHex("#FFE8C2"));
    EXPECT_EQ(l->m_botBGImage->color(), engine::Color::FromHex("#FFF8EC"));
    EXPECT_EQ(l->m_selectedImage->color(), engine::Color::FromHex("#FFA84A"));
}

}  // namespace
}  // namespace lobbytest
