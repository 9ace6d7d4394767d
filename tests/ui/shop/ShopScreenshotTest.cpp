// The Shop and Skin pages drawn headless at the small and the reference window, at the top and
// scrolled to the end of their lists: every shown text fits its box, and the lists keep clear of the
// page's header and of the tab bar. With VDD_UI_SCREENSHOTS set to a folder the frames are saved.
#include <gtest/gtest.h>

#include <functional>

#include "ShopFixture.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "support/Offscreen.hpp"

namespace shoptest {
namespace {

struct Size {
    int width, height;
};
void PrintTo(const Size& s, std::ostream* out) {
    *out << s.width << "x" << s.height;
}

struct ShopScreens : ShopFixture, ::testing::WithParamInterface<Size> {
    void SetUp() override {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        ShopFixture::SetUp();
    }
    static void ExpectTextsFit(engine::GameObject& root, const std::string& where) {
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            if (!o.activeSelf()) return;
            if (auto* text = o.GetComponent<engine::ui::Text>(); text && !text->text().empty())
                EXPECT_TRUE(text->Layout().fits) << where << ": '" << text->text() << "' in " << o.name;
            for (int i = 0; i < o.transform().childCount(); ++i)
                walk(o.transform().GetChild(i)->gameObject());
        };
        walk(root);
    }
    static engine::Rect Box(const engine::GameObject& o) {
        engine::Vector3 c[4];
        o.GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
    static void ScrollTo(engine::GameObject* list, float y) {
        if (auto* scroll = list ? list->GetComponent<engine::ui::ScrollRect>() : nullptr)
            scroll->SetNormalizedPosition({0, y});
    }
};

TEST_P(ShopScreens, BothPagesFitAtEitherSizeAtTheTopAndScrolled) {
    const auto [w, h] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    SetGold(12500);
    users()->AddItemCount(ItemType::Rotate, 3);
    // Two skins wear the Fruit art so that a gold and an advert price tag can be seen.
    LendFruitArt(SkinType::Animal);
    LendFruitArt(SkinType::Fruit_US);
    AdvertReady();  // the advert buttons uncovered
    {
        testbed::Offscreen screen(w, h);
        auto shot = [&](const std::string& name) {
            Frames(2);
            screen.Draw();
            EXPECT_GT(screen.pass.stats().quads, 0) << name;
            screen.Save("", name);
        };
        const engine::Rect tabBar = Box(lobby()->m_buttonParent->gameObject());
        const engine::Rect bar = Box(status()->gameObject());

        GoTo(MenuType::Shop);
        shop()->OnEnter();
        Frames(2);
        const engine::Rect list = Box(shop()->m_scrollViewRectTransform->gameObject());
        EXPECT_LE(list.y + list.height, bar.y + 1) << "the list starts under the status bar";
        EXPECT_GE(list.y, tabBar.y + tabBar.height - 1) << "and ends above the tab bar";
        shot("shop_top");
        ExpectTextsFit(shop()->gameObject(), "shop");
        ScrollTo(&shop()->m_scrollViewRectTransform->gameObject(), 0);
        shot("shop_scrolled");
        while (users()->UseGoldRefill()) {
        }
        shop()->RefreshItem();
        shot("shop_soldout");
        ExpectTextsFit(shop()->gameObject(), "shop sold out");

        GoTo(MenuType::Skin);
        skin()->OnEnter();
        Frames(2);
        const engine::Rect lists = Box(skin()->m_scrollViewRectTransform->gameObject());
        EXPECT_GE(lists.y, tabBar.y + tabBar.height - 1);
        EXPECT_LE(lists.y + lists.height, Box(skin()->m_skinButton->gameObject()).y + 1) << "under the tabs";
        shot("skin_top");
        ExpectTextsFit(skin()->gameObject(), "skins");
        ScrollTo(skin()->m_scrollViewObject[0].Get(), 0);
        shot("skin_scrolled");
        skin()->OnClick_BG();
        shot("bg_top");
        ExpectTextsFit(skin()->gameObject(), "backgrounds");
        ScrollTo(skin()->m_scrollViewObject[1].Get(), 0);
        shot("bg_scrolled");
        runtime->scene().Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ShopScreens, ::testing::Values(Size{540, 960}, Size{1080, 1920}));

}  // namespace
}  // namespace shoptest
