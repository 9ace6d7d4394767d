// The in-game screen laid over the play field: the chef and the fruit in his hands stay in sight
// wherever the player aims, with the Burst guide up.
#include <string>
#include <vector>

#include "HudFixture.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/ObjectStep.hpp"

namespace hudtest {
namespace {

using engine::Vector3;

struct ScreenRect {
    float left, bottom, right, top;
    // The comparisons are strict, so rectangles that only share an edge do not overlap: one ending
    // at 10 and one starting at 10 pass.
    bool Overlaps(const ScreenRect& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

// The screen rectangle of a world sprite, as drawn.
ScreenRect DrawnRect(const engine::Transform& t) {
    auto* r = t.gameObject().GetComponent<engine::SpriteRenderer>();
    EXPECT_TRUE(r && r->sprite) << t.gameObject().name;
    // The failure is already recorded above; returning here only avoids reading a null sprite, and
    // the test carries on.
    if (!r || !r->sprite) return {};
    // Two opposite corners are enough for an upright sprite centred on its transform: a 2 x 1
    // sprite gives (-1, -0.5) and (1, 0.5). The min and max below keep the rectangle ordered if
    // the sprite is mirrored.
    const auto half = r->sprite->size() * 0.5f;
    const Vector3 a = engine::Camera::main()->WorldToScreenPoint(t.TransformPoint({-half.x, -half.y, 0}));
    const Vector3 b = engine::Camera::main()->WorldToScreenPoint(t.TransformPoint({half.x, half.y, 0}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Corners 0 and 2 lie diagonally opposite. They are used as screen pixels without going through
// the camera, which is what makes them comparable with DrawnRect.
ScreenRect InterfaceRect(const engine::Transform& t) {
    Vector3 c[4];
    t.gameObject().GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
    return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
            std::max(c[0].y, c[2].y)};
}

struct HudLayout : HudFixture, ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(HudLayout, TheChefAndHisFruitStayInSightAlongTheWholeTop) {
    Launch(GetParam().first, GetParam().second);
    // Adds the difference to reach exactly one: a player owning 3 gets -2. With none owned, the
    // tap below would bring up the offer instead of the guide.
    users()->AddItemCount(ItemType::Burst, 1 - users()->GetItemCount(ItemType::Burst));
    StartGame();
    DropOne();
    auto* skill = UIController_Skill::Instance();
    ASSERT_TRUE(skill);
    Tap(skill->m_skillButtonObjects[static_cast<size_t>(ItemType::Burst)].Get());
    ASSERT_TRUE(skill->m_deleteItemGuide && skill->m_deleteItemGuide->activeInHierarchy())
        << "the Burst guide is up";
    // Lays the interface out now, because no frame runs between here and the reading of the
    // rectangles.
    engine::ui::Canvas::ForceUpdateCanvases();

    engine::Transform* hud = skill->transform().parent();
    ASSERT_TRUE(hud);
    std::vector<std::pair<std::string, engine::Transform*>> covers;
    for (const char* path :
         {"Top/Score", "Top/Gauge", "Top/Next", "Top/Next/Tag", "Top/Setting", "Skill/DeleteGuide/Banner"}) {
        engine::Transform* t = hud->Find(path);
        ASSERT_TRUE(t) << path;
        if (t->gameObject().activeInHierarchy()) covers.emplace_back(path, t);
    }
    // Hidden elements were skipped above, so this makes sure that all six are really on screen and
    // none passes merely by being absent.
    ASSERT_EQ(covers.size(), 6u);
    engine::Transform* chef = drop()->m_generate->Find("Body");
    ASSERT_TRUE(chef && drop()->m_firstObject);
    // From beyond the left wall to beyond the right one; the drop controller keeps the hand inside.
    for (float x = -6; x <= 6; x += 0.25f) {
        // Both rectangles are read straight after the move, without a tick, so the chef and the
        // fruit must follow SetPosition at once. The step of 0.25 is exact in binary, so x reaches
        // 6 itself, after 49 positions.
        drop()->SetPosition({x, 0, 0});
        const ScreenRect chefRect = DrawnRect(*chef);
        const ScreenRect fruitRect = DrawnRect(*drop()->m_firstObject->transform().Find("Visual/Body"));
        for (const auto& [name, t] : covers) {
            const ScreenRect cover = InterfaceRect(*t);
            EXPECT_FALSE(cover.Overlaps(chefRect)) << name << " covers the chef at x = " << x;
            EXPECT_FALSE(cover.Overlaps(fruitRect)) << name << " covers the held fruit at x = " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayout, ::testing::Values(std::pair{1080, 1920}, std::pair{540, 960}),
                         [](const auto& info) {
                             // Gives names such as 1080x1920; GoogleTest accepts only letters,
                             // digits and underscores here, and each name must be unique.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace hudtest
