// The danger-zone checks and the end camera on the started Kitchen stage.
#include <gtest/gtest.h>

#include "ItemsKit.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/StageController_Score.hpp"

namespace {

using namespace itemskit;
using State = StageController_Camera::EndCameraState;

// Checks when a fruit in the danger zone ends the game and what the camera does afterwards, on a
// stage started by StartReady. Fruits are put straight into place with Fruit, and IsDrop tells the
// checks whether one counts as landed. A landed fruit in the zone starts the end of the game: if
// the revive offer opens, the camera zooms in and waits for Rollback or ZoomOut, otherwise the
// game ends at once. The zone tests run once with 3D bodies and once with 2D ones, while the
// camera tests use 3D.
struct EndCheck : ItemsKit, ::testing::WithParamInterface<Dim> {
    // The world centre of the danger zone.
    Vector3 Zone() const { return stage->gameObject().transform().Find("Box/DangerZone")->position(); }
};

TEST_P(EndCheck, OnlyALandedFruitInTheZoneEndsTheGame) {
    struct Case {
        const char* name;
        float dy;     // from the zone's centre
        bool landed;  // marked as landed when placed
        bool checks;  // checks on
        bool ends;
    };
    const Case cases[] = {
        {"landed fruit resting in the zone", 0, true, true, true},
        {"fruit falling through the zone", 1.5f, false, true, false},
        {"landed fruit in the zone while the checks are off", 0, true, false, false},
        {"landed fruit below the zone", -4, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameEnds = 0;
        popups.clear();
        // Each case needs a stage of its own. The tick after Clear lets the old objects go before
        // StartReady builds new ones, and the stored stage data is cleared so that nothing carries
        // over from the case before.
        if (stage) {
            stage->Clear();
            stage = nullptr;
            Tick(kFrame);
        }
        users->ClearStageData();
        StartReady();
        ActiveEndChecks(c.checks);
        ObjectStep* f = Fruit(StepType::Step_0004, Zone() + Vector3{0, c.dy, 0}, GetParam());
        ASSERT_TRUE(f);
        // Setting the flag by hand stands in for a landing, so a fruit can count as landed in
        // mid-zone with nothing beneath it.
        f->IsDrop = c.landed;
        rt.Tick(kFrame);
        rt.Tick(kFrame);
        // The result is taken after just two frames and before the long wait, which separates an
        // immediate end from one that comes later within the 3 s.
        const bool endedAtOnce = gameEnds == 1;
        Tick(3);
        // After 3 s the count must still be exactly one, so a fruit that stays in the zone does
        // not end the game again.
        EXPECT_EQ(gameEnds, c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_TRUE(endedAtOnce) << "no grace period";
            EXPECT_EQ(popups, (std::vector<std::string>{"UIPopup_ResultRevive"}));
            EXPECT_FALSE(stage->IsPlay);
            EXPECT_TRUE(ChecksOff());
        }
        // Only the falling fruit starts above the centre. Its flag shows that it really passed
        // through the zone and landed, so the absence of an end means something.
        if (c.dy > 0) {
            EXPECT_TRUE(f->IsDrop) << "it landed below";
        }
    }
}

// The drawn half height of a sprite renderer, in world units.
float DrawnHalfHeight(const Transform& t) {
    auto* r = t.gameObject().GetComponent<SpriteRenderer>();
    // The size is halved and scaled: a sprite 2 units high at scale 0.5 reaches 0.5 from its
    // centre. Without a renderer or sprite the result is 0.
    return r && r->sprite ? r->sprite->size().y * t.lossyScale().y * 0.5f : 0;
}

TEST_P(EndCheck, TheDrawnLineTheRedBandAndTheTriggerAreOnePlace) {
    StartReady();
    Transform* zone = stage->gameObject().transform().Find("Box/DangerZone");
    ASSERT_TRUE(zone);
    const Transform* line = zone->Find("Line");
    const Transform* band = zone->Find("Zone");
    ASSERT_TRUE(line && band);
    const float lineY = line->position().y;
    // The zone carries a collider for each physics world, and both have to agree with the same
    // drawn line.
    const Bounds trigger = GetParam() == Dim::D3 ? zone->gameObject().GetComponent<BoxCollider>()->bounds()
                                                 : zone->gameObject().GetComponent<BoxCollider2D>()->bounds();
    EXPECT_NEAR(trigger.min().y, lineY, 0.01f) << "the trigger starts at the dashes";
    EXPECT_NEAR(band->position().y - DrawnHalfHeight(*band), lineY, 0.01f) << "the red band sits on the line";

    // Every fruit's collider is the size of its drawn body.
    for (int i = 0; i <= static_cast<int>(StepType::Step_1024); ++i) {
        const auto size = static_cast<StepType>(i);
        SCOPED_TRACE(EnumName(size));
        // The fruits start at a height of -20 and go down by 5 per size, so the fourth is at -35.
        // That keeps them out of the container and away from each other, where they could touch or
        // merge.
        ObjectStep* f = Fruit(size, {0, -20.0f - 5 * i, 0}, GetParam());
        ASSERT_TRUE(f);
        const float collider = GetParam() == Dim::D3 ? f->GetComponent<SphereCollider>()->radius
                                                     : f->GetComponent<CircleCollider2D>()->radius;
        EXPECT_NEAR(collider, DrawnHalfHeight(*f->transform().Find("Visual/Body")), 0.005f);
        // Width is the full diameter, so half of it has to match the collider's radius.
        EXPECT_NEAR(f->Width() * 0.5f, collider, 0.005f);
        Destroy(&f->gameObject());
    }
}

// A fruit dropped from the hand lands on a held fruit so that it rests with its drawn top a little
// under the line, or a little over it. Only the second ends the game, however fast it came down.
TEST_P(EndCheck, AFruitLandingJustUnderTheLineDoesNotEndTheGame) {
    struct Case {
        float gap;  // from the resting fruit's drawn top up to the line
        bool ends;
    };
    // A gap of 0.1 leaves the top that far under the line; -0.1 lifts it the same distance above
    // the line.
    const Case cases[] = {{0.1f, false}, {0.05f, false}, {0.3f, false}, {-0.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        gameEnds = 0;
        if (stage) {
            stage->Clear();
            stage = nullptr;
            Tick(kFrame);
        }
        users->ClearStageData();
        StartReady();
        const float lineY = stage->gameObject().transform().Find("Box/DangerZone/Line")->position().y;
        const float rHeld = 0.512f, rShelf = 1.12f;  // Step_0004 and Step_0128
        // Stacks downwards from the line: the gap, the dropped fruit's diameter, then the shelf's
        // radius. With a gap of 0.1 the shelf's centre lies 0.1 + 1.024 + 1.12 = 2.244 below the
        // line.
        ObjectStep* shelf =
            Fruit(StepType::Step_0128, {0, lineY - c.gap - 2 * rHeld - rShelf, 0}, GetParam());
        ASSERT_TRUE(shelf);
        // A kinematic body neither falls nor gives way when it is hit, so the resting height stays
        // as computed. Which of the two bodies exists depends on the world under test.
        if (shelf->m_curRigidbody3D) shelf->m_curRigidbody3D->isKinematic = true;
        if (shelf->m_curRIgidbody2D) shelf->m_curRIgidbody2D->bodyType = RigidbodyType2D::Kinematic;
        shelf->IsDrop = true;
        Tick(0.2);
        // The shelf counts as landed too, so this first makes sure that it does not end the game
        // on its own.
        ASSERT_EQ(gameEnds, 0);
        ObjectStep* f = Fruit(StepType::Step_0004, Drop()->m_handTransform->position(), GetParam());
        ASSERT_TRUE(f);
        Tick(3);
        EXPECT_TRUE(f->IsDrop);
        // The height is checked as well, because a fruit that slid off the shelf would also leave
        // the game running and pass the cases that expect no end.
        EXPECT_NEAR(f->transform().position().y + rHeld, lineY - c.gap, 0.03f)
            << "it rests on the held fruit";
        EXPECT_EQ(gameEnds, c.ends ? 1 : 0);
    }
}

TEST_P(EndCheck, AFruitDestroyedInTheZoneIsSkipped) {
    StartReady();
    // With the checks on, a landed fruit in the zone would end the game within two frames, so they
    // stay off until it has been destroyed.
    ActiveEndChecks(false);
    ObjectStep* f = Fruit(StepType::Step_0004, Zone(), GetParam());
    ASSERT_TRUE(f);
    f->IsDrop = true;
    rt.Tick(kFrame);
    f->gameObject().SetActive(false);  // hidden by a merge, destroyed at the end of the frame
    Destroy(&f->gameObject());
    // The checks come back in the same frame, while the fruit is hidden but its destruction is
    // still pending.
    ActiveEndChecks(true);
    Tick(0.5);
    EXPECT_EQ(gameEnds, 0);
    EXPECT_TRUE(ChecksOn());
}

INSTANTIATE_TEST_SUITE_P(Worlds, EndCheck, ::testing::Values(Dim::D3, Dim::D2), stagekit::DimName);

// Adds a running game over to the stage. These tests are TEST_F and have no parameter, so they
// name Dim::D3 and must not call GetParam.
struct EndCamera : EndCheck {
    Camera* cam = nullptr;
    ObjectStep* culprit = nullptr;
    ObjectStep* other = nullptr;
    void Begin() {
        // Lets the revive offer open, so the camera goes to ZoomIn and the game does not end right
        // away.
        popupOpens = true;
        StartReady();
        cam = Camera::main();
        ASSERT_TRUE(cam);
        other = Fruit(StepType::Step_0008, {2, -4, 0}, Dim::D3);
        // The other fruit gets half a second to come down before the game over, so the freeze is
        // tested on a fruit that was being simulated.
        Tick(0.5);
        culprit = Fruit(StepType::Step_0004, Zone(), Dim::D3);
        culprit->IsDrop = true;
        rt.Tick(kFrame);
        rt.Tick(kFrame);
        ASSERT_EQ(CameraController()->GetEndCameraState(), State::ZoomIn);
    }
};

TEST_F(EndCamera, ZoomsAndRollsBackOnRealTimeWhileGameTimeIsStopped) {
    Begin();
    const Vector3 origin = CameraController()->m_originCameraPosition;
    const float originSize = CameraController()->m_originOthographicSize;
    EXPECT_EQ(originSize, 10);
    EXPECT_FALSE(Input()->m_enableTouch);
    EXPECT_FALSE(reviveVisible) << "the offer is hidden until the zoom shows it";
    EXPECT_FALSE(other->m_isSimulated) << "every fruit frozen";

    Time::SetTimeScale(0);
    // With game time stopped only real time can move the zoom. It is still under way after 0.9 s
    // and finished by 1.2 s, when the offer appears.
    Tick(0.9);
    EXPECT_FALSE(reviveVisible);
    EXPECT_LT(cam->orthographicSize, originSize);
    Tick(0.3);
    EXPECT_TRUE(reviveVisible);
    EXPECT_FLOAT_EQ(cam->orthographicSize, CameraController()->m_zoomValue);
    const Vector3 fruitAt = culprit->transform().position();
    EXPECT_NEAR(cam->transform().position().x, fruitAt.x, 0.3f)
        << "the fruit is brought to the view's centre";

    // The player revives: still no game time passes.
    Ref<ObjectStep> culpritRef(culprit);
    CameraController()->SetEndCameraState(State::Rollback);
    Tick(0.4);
    EXPECT_TRUE(culpritRef) << "the fruit waits for the pause at the start of the rollback";
    // RunUntil gives a negative value if the condition does not come true within the limit, here 3
    // s.
    ASSERT_GE(RunUntil([&] { return CameraController()->GetEndCameraState() == State::None; }, 3), 0);
    EXPECT_FALSE(culpritRef);
    // Position and size are compared exactly, so the rollback has to finish on the stored values
    // and not merely close to them.
    EXPECT_EQ(cam->transform().position(), origin);
    EXPECT_EQ(cam->orthographicSize, originSize);
    EXPECT_TRUE(other->m_isSimulated);
    Tick(1);
    EXPECT_TRUE(ChecksOff()) << "the resume waits game time";
    EXPECT_FALSE(Input()->m_enableTouch);

    Time::SetTimeScale(1);
    // The second that passed before did not count, as the scale was 0. Now 0.12 s of game time is
    // enough to bring back the checks and touch.
    Tick(0.12);
    EXPECT_TRUE(ChecksOn());
    EXPECT_TRUE(Input()->m_enableTouch);
    EXPECT_EQ(gameEnds, 0);
}

TEST_F(EndCamera, DecliningZoomsBackOutOnRealTime) {
    Begin();
    const Vector3 origin = CameraController()->m_originCameraPosition;
    Time::SetTimeScale(0);
    Tick(1.2);
    CameraController()->SetEndCameraState(State::ZoomOut);
    Tick(1.2);
    EXPECT_NEAR(cam->orthographicSize, 10, 1e-4);
    EXPECT_NEAR(cam->transform().position().x, origin.x, 1e-4);
    EXPECT_NEAR(cam->transform().position().y, origin.y, 1e-4);
}

TEST_F(EndCamera, TheFirstGameOverAboveTheLimitIsTheLastOffer) {
    popupOpens = true;
    StartReady();
    // Lifts the score above the limit, so the offer that follows is the last one and switches
    // EnableRevive off.
    StageController_Score::Instance()->AddScore(10000);
    ObjectStep* f = Fruit(StepType::Step_0004, {0, -4, 0}, Dim::D3);
    Tick(0.5);
    // Calling FocusTarget directly starts the game over without a fruit in the danger zone.
    CameraController()->FocusTarget(f);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_FALSE(stage->EnableRevive);
    EXPECT_EQ(gameEnds, 0);
    CameraController()->SetEndCameraState(State::Rollback);
    ASSERT_GE(RunUntil([&] { return CameraController()->GetEndCameraState() == State::None; }, 3), 0);
    Tick(0.2);
    ObjectStep* g = Fruit(StepType::Step_0004, {0, -4, 0}, Dim::D3);
    Tick(0.5);
    CameraController()->FocusTarget(g);
    EXPECT_EQ(popups.size(), 1u) << "no second offer";
    EXPECT_EQ(gameEnds, 1);
}

TEST_F(EndCamera, TheFitNeverGoesBelowTenAndCoversTheBorder) {
    StartReady();
    Camera* camera = Camera::main();
    const float aspect = camera->aspect();
    struct Case {
        StageController_Camera::Border border;
        float expected;
    };
    // The orthographic size is half the height of the view. A border 40 wide needs 40 / (2 x
    // aspect), about 35.6 at an aspect of 9:16, one 30 high needs 15, and the small one is held at
    // the minimum of 10.
    const Case cases[] = {
        {{-1, -1, 1, 1}, 10},
        {{-20, -1, 20, 1}, 40 / (2 * aspect)},
        {{-1, -15, 1, 15}, 15},
    };
    for (const Case& c : cases) {
        // Without the bottom anchor the fit depends on the border alone.
        CameraController()->m_botAnchor = nullptr;
        CameraController()->m_border = c.border;
        CameraController()->Initialize();
        EXPECT_NEAR(camera->orthographicSize, std::max(10.0f, c.expected), 1e-3);
        // The three borders are symmetric about the origin, so the camera has to stay centred
        // there at its depth of -10.
        EXPECT_EQ(camera->transform().position(), (Vector3{0, 0, -10}));
    }
}

}  // namespace
