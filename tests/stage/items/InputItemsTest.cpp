// Stage input and the Rotate and Burst items on the started Kitchen stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ItemsKit.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

using namespace itemskit;

// Plays the stage as a finger does: touches go in through Finger and Tap, time passes with Tick
// and RunUntil, and the tests read the controller, the drop list and the guide messages. A plain
// touch aims and drops a fruit. Rotate turns such drags into a tilt of the box, moves the fruits
// into 2D physics meanwhile and starts its countdown with the first touch, while Burst waits for a
// tap on a fruit and then leaves the rest to the hammer. Both items block normal drops while they
// are active, and the danger-zone checks return only some time after the box is upright.
struct InputItems : ItemsKit {};

TEST_F(InputItems, ATouchThatBeginsOverTheInterfaceNeitherAimsNorDrops) {
    StartReady();
    const Vector3 handBefore = Drop()->m_handTransform->position();
    const Vector2 field = ScreenOf({2.5f, 0, 0});
    // Makes every position count as interface. The override is static, so it is taken off again
    // before the second half of the test.
    InputManager::SetOverUITest([](int, Vector2) { return true; });
    Finger(TouchPhase::Began, field);
    Finger(TouchPhase::Moved, field);
    Finger(TouchPhase::Ended, field);
    Tick(0.2);
    EXPECT_TRUE(Drop()->DropList().empty());
    EXPECT_FALSE(Input()->m_dropTouch);
    EXPECT_EQ(Drop()->m_handTransform->position().x, handBefore.x);

    // The same touch on the play field aims there and drops.
    InputManager::SetOverUITest(nullptr);
    Finger(TouchPhase::Began, field);
    Finger(TouchPhase::Moved, field);
    Finger(TouchPhase::Ended, field);
    // One whole touch gives exactly one fruit, and the aim came from the touch and not from where
    // the hand was before.
    ASSERT_EQ(Drop()->DropList().size(), 1u);
    EXPECT_NEAR(Drop()->DropList()[0]->transform().position().x, 2.5f, 0.05f);
}

TEST_F(InputItems, RotateTiltsInTwoDimensionsFromTheFirstTouchAndComesBackUpright) {
    StartReady();
    ObjectStep* a = Fruit(StepType::Step_0004, {-2, -4, 0}, Dim::D3);
    ObjectStep* b = Fruit(StepType::Step_0008, {2, -4, 0}, Dim::D3);
    ASSERT_TRUE(a && b);
    // The second lets both fruits settle, so Rotate takes over fruits that already lie in the box.
    Tick(1.0);
    ASSERT_TRUE(ChecksOn());
    Transform& box = *Input()->m_boxTransform;
    GameObject& lid = *Input()->m_closeCollider;

    Input()->UseRotateItem(true);
    EXPECT_TRUE(lid.activeSelf());
    EXPECT_TRUE(ChecksOff());
    EXPECT_TRUE(Contains(guides, "Rotate:on"));
    for (ObjectStep* f : {a, b}) {
        // Each fruit must have swapped its 3D body for a 2D one. Holding both would leave it in
        // two physics worlds at once.
        EXPECT_FALSE(f->m_isRigidbody3D);
        EXPECT_TRUE(f->m_curRIgidbody2D);
        EXPECT_FALSE(f->m_curRigidbody3D);
    }

    // No countdown before the first touch, however long the player waits.
    Tick(kRotateTime + 1);
    // The wait was longer than the whole rotation time, so a countdown that began with the item
    // and not with the touch would have ended it by now.
    EXPECT_EQ(Input()->m_curTIme, 0);
    EXPECT_TRUE(Input()->m_useRotate);

    // Degrees = (dx + dy) pixels x sensitivity: diagonal turns twice as fast as sideways.
    struct Move {
        Vector2 delta;
        float expectedTotal;
    };
    // The totals add up at 0.1 degree per pixel: 10 pixels give 1, then 10 + 10 make it 3, 10 back
    // leave 2, and 30 down end at -1.
    const Move moves[] = {{{10, 0}, 1}, {{10, 10}, 3}, {{-10, 0}, 2}, {{0, -30}, -1}};
    Vector2 pos = ScreenOf({0, 0, 0});
    Finger(TouchPhase::Began, pos);
    EXPECT_EQ(handHidden, 1);
    for (const Move& m : moves) {
        pos += m.delta;
        Finger(TouchPhase::Moved, pos);
        EXPECT_NEAR(SignedZ(box), m.expectedTotal, 1e-3) << m.delta.x << "," << m.delta.y;
    }
    EXPECT_GT(Input()->m_curTIme, 0);

    // A tap while rotating drops nothing.
    const size_t before = Drop()->DropList().size();
    Finger(TouchPhase::Ended, pos);
    Tap(pos);
    // Neither lifting the finger after the drag nor the separate tap may add a fruit, since the
    // touches belong to the rotation.
    EXPECT_EQ(Drop()->DropList().size(), before);

    // Time up: upright again, lid gone, fruits 3D, and the checks come back 1 s later, not before.
    ASSERT_GE(RunUntil([&] { return !Input()->m_useRotate; }), 0);
    EXPECT_GE(Input()->m_curTIme, kRotateTime);
    // The comparison is exact, so the way back has to end on the upright rotation itself and leave
    // no small tilt behind.
    EXPECT_EQ(box.localRotation, Quaternion::identity());
    EXPECT_FALSE(lid.activeSelf());
    EXPECT_TRUE(Contains(guides, "Rotate:off"));
    for (ObjectStep* f : Drop()->DropList()) {
        EXPECT_TRUE(f->m_isRigidbody3D);
        EXPECT_TRUE(f->m_curRigidbody3D);
        EXPECT_FALSE(f->m_curRIgidbody2D);
    }
    // The two waits close in on the delay: after 0.9 s the checks must still be off, and after 1.1
    // s they must be on.
    Tick(0.9);
    EXPECT_TRUE(ChecksOff());
    Tick(0.2);
    EXPECT_TRUE(ChecksOn());
}

// Every drawn corner of the container's sprites and every fruit's outline, in viewport space.
std::vector<Vector3> DrawnOutlineInViewport(Transform& box, const std::vector<ObjectStep*>& fruits) {
    std::vector<Vector3> out;
    const Camera& camera = *Camera::main();
    // The visitor calls itself for each child, so it needs a named std::function that it can
    // capture by reference.
    std::function<void(Transform&)> visit = [&](Transform& t) {
        // Objects without a sprite or hidden in the hierarchy add no corners, but their children
        // are still visited.
        if (auto* r = t.gameObject().GetComponent<SpriteRenderer>();
            r && r->sprite && t.gameObject().activeInHierarchy()) {
            const Vector2 half = r->sprite->size() * 0.5f;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    out.push_back(
                        camera.WorldToViewportPoint(t.TransformPoint({sx * half.x, sy * half.y, 0})));
        }
        for (int i = 0; i < t.childCount(); ++i) visit(*t.GetChild(i));
    };
    visit(box);
    for (ObjectStep* f : fruits) {
        const Vector3 c = f->transform().position();
        const float r = f->Width() * 0.5f;
        // A circle looks the same however it is turned, so its four outermost points along the
        // axes are enough to show whether it leaves the view.
        for (Vector3 d : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, r, 0}, Vector3{0, -r, 0}})
            out.push_back(camera.WorldToViewportPoint(c + d));
    }
    return out;
}

TEST_F(InputItems, RotateKeepsTheWholeBoxInViewAndClearOfTheItemBar) {
    // The item bar covers the bottom 232 of 1920 reference pixels, as the in-game screen has it.
    constexpr float kBarShare = 232.0f / 1920.0f;
    // The link is set before StartReady, so the camera's first fit already leaves room for the
    // bar. It answers in pixels: the middle of the screen, at about 12% of its height.
    StageController_Camera::Links::Get().UIBotAnchor = [] {
        const Camera* c = Camera::main();
        return std::optional<Vector3>(Vector3{c->pixelWidth() * 0.5f, c->pixelHeight() * kBarShare, 0});
    };
    StartReady();
    Camera& camera = *Camera::main();
    const float fitted = camera.orthographicSize;
    // Different sizes, so none merges away.
    const StepType sizes[] = {StepType::Step_0001, StepType::Step_0004, StepType::Step_0016,
                              StepType::Step_0064};
    for (int i = 0; i < 4; ++i) Fruit(sizes[i], {-3.0f + 2.0f * i, -4, 0}, Dim::D3);
    Tick(1.5);
    Transform& box = *Input()->m_boxTransform;
    // Taken after the fruits have settled, this shows that fruits alone do not widen the view. The
    // later growth then comes from the tilt.
    EXPECT_EQ(camera.orthographicSize, fitted) << "upright, nothing changes";
    const Vector3 pictureScale = stage->gameObject().transform().Find("Background")->localScale;
    // The kitchen picture's corners in viewport space.
    auto PictureInView = [&] {
        Transform& picture = *stage->gameObject().transform().Find("Background");
        // Two opposite corners are enough to describe the picture in the view, provided that it
        // stays upright while the box turns.
        const Vector2 half = picture.gameObject().GetComponent<SpriteRenderer>()->sprite->size() * 0.5f;
        return std::pair{camera.WorldToViewportPoint(picture.TransformPoint({-half.x, -half.y, 0})),
                         camera.WorldToViewportPoint(picture.TransformPoint({half.x, half.y, 0}))};
    };
    const auto [uprightLo, uprightHi] = PictureInView();
    // The picture has to cover the upright view in the first place; otherwise comparing later
    // views with this one would prove little.
    ASSERT_LT(uprightLo.x, 0.01f);
    ASSERT_GT(uprightHi.y, 0.99f);

    Input()->UseRotateItem(true);
    Vector2 pos = ScreenOf({0, 0, 0});
    Finger(TouchPhase::Began, pos);
    // Degrees of tilt reached by each drag (0.1 degree per pixel).
    for (float degrees : {15.0f, 45.0f, 90.0f, 20.0f, -60.0f, -135.0f}) {
        SCOPED_TRACE(degrees);
        // Splits the turn into ten equal drags from wherever the box is now. From 0 to 15 degrees
        // that is 150 pixels in steps of 15, and from 20 to -60 it is steps of -80.
        const float step = (degrees - SignedZ(box)) / kSensitivity / 10;
        for (int i = 0; i < 10; ++i) {
            pos.x += step;
            Finger(TouchPhase::Moved, pos);
            // The outline is checked after each small drag and not just at the final angle,
            // because the box is wider at some angles on the way than at the end.
            for (const Vector3& v : DrawnOutlineInViewport(box, Drop()->DropList())) {
                ASSERT_GE(v.x, -1e-3f);
                ASSERT_LE(v.x, 1 + 1e-3f);
                ASSERT_LE(v.y, 1 + 1e-3f);
                ASSERT_GE(v.y, kBarShare - 1e-3f) << "under the item bar";
            }
        }
        EXPECT_NEAR(SignedZ(box), degrees, 0.5f);
        // The kitchen picture fills the widened view as it fills the upright one.
        const auto [lo, hi] = PictureInView();
        // The lower left corner may only move outwards and so may the upper right one, which means
        // the picture has to grow along with the view.
        EXPECT_LE(lo.x, uprightLo.x + 1e-3f);
        EXPECT_LE(lo.y, uprightLo.y + 1e-3f);
        EXPECT_GE(hi.x, uprightHi.x - 1e-3f);
        EXPECT_GE(hi.y, uprightHi.y - 1e-3f);
    }
    EXPECT_GT(camera.orthographicSize, fitted);
    Finger(TouchPhase::Ended, pos);

    // Upright again: back to the fitted view, the camera never moved.
    const Vector3 cameraPos = camera.transform().position();
    ASSERT_GE(RunUntil([&] { return !Input()->m_useRotate; }), 0);
    // Gives the view time to return to its fitted size after the box is upright.
    Tick(1.5);
    EXPECT_EQ(camera.orthographicSize, fitted);
    // The position was read while the box was still tilted, so this covers the whole way back.
    EXPECT_EQ(camera.transform().position(), cameraPos);
    EXPECT_EQ(stage->gameObject().transform().Find("Background")->localScale, pictureScale);
}

// Turning back upright strikes the fruits under the lid hard (the fast one here too); as the lid goes,
// none is left faster than the cap, so none can sail over the rim.
TEST_F(InputItems, RotateHandsBackNoFruitFasterThanTheCap) {
    StartReady();
    ObjectStep* fast = Fruit(StepType::Step_0002, {-2, -3, 0}, Dim::D3);
    ObjectStep* other = Fruit(StepType::Step_0004, {2, -5, 0}, Dim::D3);
    ASSERT_TRUE(fast && other);
    Tick(1.0);
    Input()->UseRotateItem(true);
    // Tilted far enough that turning back upright takes a few frames.
    const Vector2 start = ScreenOf({0, 0, 0});
    Finger(TouchPhase::Began, start);
    // A drag of 300 pixels makes 30 degrees at 0.1 degree per pixel.
    Finger(TouchPhase::Moved, start + Vector2{300, 0});
    Finger(TouchPhase::Ended, start + Vector2{300, 0});
    ASSERT_GE(RunUntil([&] { return Input()->m_curTIme >= kRotateTime; }, kRotateTime + 2), 0);
    // The time is up but the item still counts as in use, because the box is on its way back. The
    // fruits are therefore still in 2D physics when the speed is set.
    ASSERT_TRUE(Input()->m_useRotate);
    ASSERT_TRUE(fast->m_curRIgidbody2D && other->m_curRIgidbody2D);
    // This velocity has a length of 50, far above the cap, so the limit has work to do even if the
    // lid does not strike the fruit.
    fast->m_curRIgidbody2D->SetVelocity({-30, 40});
    ASSERT_GE(RunUntil([&] { return !Input()->m_useRotate; }), 0);
    for (ObjectStep* f : {fast, other}) {
        ASSERT_TRUE(f->m_curRigidbody3D);
        // The speed is read from the new 3D body, so it covers what was handed over from the 2D
        // one. The small margin allows for rounding.
        EXPECT_LE(f->GetVelocity().Length(), StageController_Input::kMaxSpeedAfterRotate + 1e-3f);
    }
}

TEST_F(InputItems, LimitSpeedKeepsTheDirectionAndLeavesSlowFruitsAlone) {
    StartReady();
    struct Case {
        Dim dim;
        Vector2 velocity, expected;
    } cases[] = {
        {Dim::D3, {30, 40}, {4.8f, 6.4f}},
        {Dim::D2, {-30, -40}, {-4.8f, -6.4f}},
        {Dim::D3, {1, 2}, {1, 2}},
        {Dim::D2, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        ObjectStep* f = Fruit(StepType::Step_0001, {0, 0, 0}, c.dim);
        ASSERT_TRUE(f);
        if (c.dim == Dim::D3)
            f->m_curRigidbody3D->SetVelocity({c.velocity.x, c.velocity.y, 0});
        else
            f->m_curRIgidbody2D->SetVelocity(c.velocity);
        f->LimitSpeed(8);
        EXPECT_NEAR(f->GetVelocity().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(f->GetVelocity().y, c.expected.y, 1e-4f);
        // The next fruit appears at the same spot with the same size, so this one has to be gone
        // at once and not at the end of the frame.
        engine::DestroyImmediate(&f->gameObject());
    }
}

TEST_F(InputItems, RotateBackTakesTheShorterWayFromEitherSide) {
    StartReady();
    Transform& box = *Input()->m_boxTransform;
    for (float start : {35.0f, -35.0f, 179.0f}) {
        Input()->UseRotateItem(true);
        // Setting the touch flag and the elapsed time by hand skips the drag and the countdown, so
        // the next frame already begins the turn back.
        Input()->m_useRotateFirstTouch = true;
        Input()->m_curTIme = kRotateTime;
        box.localRotation = Quaternion::AngleZ(start);
        float previous = std::fabs(start);
        rt.Tick(kFrame);
        // The angle must shrink from the first frame on. From 179 degrees that means going down
        // towards 0, not on past 180 and round the other side.
        EXPECT_LT(std::fabs(SignedZ(box)), previous) << start;
        ASSERT_GE(RunUntil([&] { return !Input()->m_useRotate; }), 0) << start;
        EXPECT_EQ(box.localRotation, Quaternion::identity()) << start;
    }
}

// Burst with fruits in the 3D world (found by the ray) and in the 2D world (found by the point).
struct Burst : InputItems, ::testing::WithParamInterface<Dim> {
    EffectManager* effects = nullptr;
    // The base set-up runs first, because the objects made here need its services. The hammer
    // needs a ShakeManager as well as the pool, and the pop is loaded because the smash asks for
    // one.
    void SetUp() override {
        InputItems::SetUp();
        auto* object = GameObject::Create("Effects");
        effects = object->AddComponent<EffectManager>();
        object->AddComponent<ShakeManager>();
        effects->m_effectTemplates = {"templates/effect/Pop.json", "templates/effect/ItemBurst.json"};
        effects->Load([] {});
        effects->SetRandomSeed(3);
    }
};

TEST_P(Burst, PicksOnlyATouchedFruitAndTakesItOutOfPlay) {
    StartReady();
    ObjectStep* a = Fruit(StepType::Step_0008, {-2.5f, -4, 0}, GetParam());
    ObjectStep* b = Fruit(StepType::Step_0008, {2.5f, -4, 0}, GetParam());
    ASSERT_TRUE(a && b);
    Tick(1.0);
    Ref<ObjectStep> aRef(a), bRef(b);

    // Something in the way on another layer: tapping it selects nothing.
    GameObject* decoration = GameObject::Create("Decoration");
    decoration->transform().SetPosition({0, 1, 0});
    // It gets a collider in each physics world, so both the ray and the point search meet
    // something that is not a fruit.
    decoration->AddComponent<BoxCollider>()->size = {2, 2, 2};
    decoration->AddComponent<BoxCollider2D>()->size = {2, 2};
    Tick(0.1);

    Input()->UseBurstItem();
    EXPECT_TRUE(Contains(guides, "Burst:on"));
    const Vector2 misses[] = {ScreenOf({0, 1, 0}), ScreenOf({0, -2, 0}), ScreenOf({-4.6f, 0, 0})};
    for (Vector2 miss : misses) {
        Tap(miss);
        EXPECT_FALSE(Input()->m_selected);
        EXPECT_TRUE(Input()->m_useBurst) << "a miss leaves Burst waiting";
        EXPECT_TRUE(Input()->m_enableTouch);
    }
    EXPECT_EQ(Drop()->DropList().size(), 2u) << "nothing dropped while Burst waits";

    Finger(TouchPhase::Began, ScreenOf(b->transform().position()));
    // The fruit is selected when the finger goes down, but the item is used up only when it is
    // lifted.
    EXPECT_EQ(Input()->m_selected.Get(), b);
    Finger(TouchPhase::Ended, ScreenOf(b->transform().position()));
    EXPECT_FALSE(Input()->m_useBurst);
    EXPECT_FALSE(Input()->m_enableTouch) << "touches wait for the hammer";
    EXPECT_TRUE(Contains(guides, "Burst:off"));

    // A tap on the other fruit while the hammer swings does nothing.
    Tap(ScreenOf(a->transform().position()));
    EXPECT_FALSE(Input()->m_selected);

    // Touch comes back when the hammer has finished, which makes it the signal that the whole
    // swing is over.
    ASSERT_GE(RunUntil([&] { return Input()->m_enableTouch; }, 5), 0);
    EXPECT_FALSE(bRef) << "the smashed fruit is destroyed";
    EXPECT_TRUE(aRef);
    const auto list = Drop()->DropList();
    // The smashed fruit must leave the drop list as well, or the list would keep a pointer to a
    // destroyed object.
    EXPECT_EQ(list, (std::vector<ObjectStep*>{a}));
    EXPECT_EQ(Score(), 0) << "a burst scores nothing";
}

INSTANTIATE_TEST_SUITE_P(Worlds, Burst, ::testing::Values(Dim::D3, Dim::D2), stagekit::DimName);

TEST_F(InputItems, EndingTheGameStopsInputAndHidesTheGuides) {
    StartReady();
    Input()->UseBurstItem();
    // Drops the messages from starting Burst, so the ones checked below can only come from
    // GameEnd.
    guides.clear();
    Input()->GameEnd();
    EXPECT_FALSE(Input()->m_enableTouch);
    for (const char* g : {"Rotate:off", "Burst:off", "Change:off"}) EXPECT_TRUE(Contains(guides, g)) << g;
    const size_t before = Drop()->DropList().size();
    Tap(ScreenOf({0, 0, 0}));
    Tick(0.1);
    // The listener is registered under the controller's instance id. With it removed, a tap no
    // longer reaches the controller at all.
    EXPECT_FALSE(input->HasListener(::Touch::M1_Down, Input()->GetInstanceID()));
    EXPECT_EQ(Drop()->DropList().size(), before);
}

TEST_F(InputItems, AControllerWhoseStageIsGoneIgnoresLateCalls) {
    StartReady();
    Input()->UseRotateItem(true);
    Input()->m_useRotateFirstTouch = true;
    Input()->m_curTIme = kRotateTime;  // the wait for the checks starts when the box is upright
    ASSERT_GE(RunUntil([&] { return !Input()->m_useRotate; }), 0);
    // The stage goes during the one-second wait for the checks, so that wait is still pending when
    // its controllers are destroyed.
    stage->Clear();
    stage = nullptr;
    Tick(1.5);  // the checks' wake-up finds no stage
    // The static instances have to be null again, so late callers can tell that the stage is gone
    // and do not use a destroyed controller.
    EXPECT_EQ(StageController_Input::Instance(), nullptr);
    EXPECT_EQ(StageController_EndCheck2D::Instance(), nullptr);
    Tap({100, 100});
}

}  // namespace
