// Bodies: gravity, drag, constraints, time scale, kinematic motion, growth, switching worlds.
#include <gtest/gtest.h>

#include "PhysicsKit.hpp"
#include "engine/Template.hpp"

using namespace physics_kit;

namespace {

// Each test of this fixture runs once per dimension. The kit picks the matching components, so a
// test body sticks to kit calls except where it needs a field of one body type.
class Bodies : public ::testing::TestWithParam<Dim> {
protected:
    Kit kit{GetParam()};
};

TEST_P(Bodies, FallFollowsGravityOverTime) {
    Runtime rt;
    GameObject* ball = kit.Ball("ball", {0, 100, 0});
    // Without drag the velocity after time t is exactly g * t, which the next checks rely on.
    kit.SetDrag(ball, 0, 0);
    for (int step = 1; step <= 100; ++step) {
        rt.Tick(kStep);
        const double t = step * kStep;
        // Velocity is stored as float and summed step by step, so the allowed error grows with
        // time.
        ASSERT_NEAR(kit.Velocity(ball).y, -9.81 * t, 1e-3 * (1 + t)) << "step " << step;
        // Stepwise integration strays from y0 - g t^2 / 2 by at most g t dt / 2.
        ASSERT_NEAR(ball->transform().localPosition.y, 100 - 0.5 * 9.81 * t * t,
                    0.5 * 9.81 * t * kStep + 1e-3);
    }
    EXPECT_FLOAT_EQ(ball->transform().localPosition.x, 0);
}

TEST_P(Bodies, DragShrinksVelocityByOneOverOnePlusDragDtEachStep) {
    // The larger drag tells the formulas apart: for a step of 0.02 s, drag 20 leaves 1 / 1.4 =
    // 0.714 of the velocity, while 1 - drag * dt would leave 0.6.
    for (float drag : {3.0f, 20.0f}) {
        Runtime rt;
        GameObject* ball = kit.Ball("ball", {0, 0, 0});
        kit.SetGravity(ball, false);
        kit.SetDrag(ball, drag, drag);
        kit.SetVelocity(ball, {4, 0, 0});
        kit.SetSpin(ball, 90);
        // The fraction of the starting speed that should remain. Both drags are equal, so one
        // factor serves the velocity of 4 and the spin of 90.
        double expected = 1;
        for (int step = 1; step <= 20; ++step) {
            rt.Tick(kStep);
            expected /= 1 + drag * kStep;
            ASSERT_NEAR(kit.Velocity(ball).x, 4 * expected, 1e-4 * 4) << "drag " << drag << " step " << step;
            ASSERT_NEAR(kit.Spin(ball), 90 * expected, 1e-3 * 90) << "drag " << drag << " step " << step;
            ASSERT_FLOAT_EQ(kit.Velocity(ball).y, 0);
        }
    }
}

TEST_P(Bodies, TimeScaleHalvesGravityAndTheFixedStep) {
    // What the game's time-scale switch does: scaled gravity, scaled time, fixed step 0.02 x scale.
    Runtime rt;
    rt.time().timeScale = 0.5f;
    rt.time().fixedDeltaTime = 0.01f;
    // Both worlds are set, as the test runs for either. An acceleration of 4.905 over 0.5 s of
    // scaled time gives the final speed of 2.4525.
    rt.physics().gravity3D = {0, -9.81f * 0.5f, 0};
    rt.physics().gravity2D = {0, -9.81f * 0.5f};
    GameObject* ball = kit.Ball("ball", {0, 100, 0});
    kit.SetDrag(ball, 0, 0);
    // Only the difference is used, so steps counted earlier do not matter. A frame of 0.02 s
    // scaled by 0.5 is exactly one fixed step.
    const uint64_t before = kit.Stats().steps;
    for (int frame = 0; frame < 50; ++frame) rt.Tick(0.02);      // one second of real time
    EXPECT_EQ(kit.Stats().steps - before, 50u);                  // fifty steps of 0.01 s
    EXPECT_NEAR(kit.Velocity(ball).y, -9.81 * 0.5 * 0.5, 1e-3);  // half gravity over half a second
}

TEST_P(Bodies, KinematicBodyFollowsItsTransformAndPushes) {
    Runtime rt;
    // Centred at -0.5 and 1 high, the floor has its top at y = 0, so a ball of radius 0.5 rests
    // with its centre at 0.5.
    kit.Block("Floor", {0, -0.5f, 0}, {40, 1});
    GameObject* ball = kit.Ball("ball", {2, 0.5f, 0});
    // Standing on the floor with a half width of 0.25. After 150 frames of 0.04 its front face is
    // at 6.25, so a ball that was passed by would fall short of the limit below.
    GameObject* paddle = kit.Block("Paddle", {0, 0.75f, 0}, {0.5f, 1.5f});
    // A block comes without a body, so the kinematic one is added here in the dimension under
    // test.
    if (kit.Is3D())
        paddle->AddComponent<Rigidbody>()->isKinematic = true;
    else
        paddle->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    Advance(rt, 0.5);  // settle
    for (int frame = 0; frame < 150; ++frame) {
        // The test writes the Transform directly, and the tick has to carry the body along and
        // push what is in its way.
        paddle->transform().localPosition.x += 0.04f;  // 2 units per second
        rt.Tick(kStep);
        // The paddle is where its Transform says: physics never moves it.
        ASSERT_NEAR(paddle->transform().localPosition.x, 0.04f * (frame + 1), 1e-4);
    }
    // Pushed along ahead of the paddle (6 units travelled), never through it.
    EXPECT_GT(ball->transform().localPosition.x, 6.2f);
    EXPECT_NEAR(ball->transform().localPosition.y, 0.5f, 0.05f);
}

TEST_P(Bodies, CollidersGrowFromNothingAndKeepTheirContact) {
    struct Case {
        const char* how;
        bool byScale;
    };
    for (const Case& c : {Case{"radius", false}, Case{"scale", true}}) {
        Runtime rt;
        GameObject* floor = kit.Block("Floor", {0, -0.5f, 0}, {20, 1});
        // Counts how often something starts touching the floor. Resizing a collider must not end
        // the contact and begin a new one.
        auto* floorLog = floor->AddComponent<Recorder>();
        // Shrunk to radius 0.1 before the first tick, so it starts just touching the floor. At
        // full size it would begin 0.4 deep in it.
        GameObject* ball = kit.Ball("ball", {0, 0.1f, 0}, 0.5f);
        if (c.byScale)
            ball->transform().localScale = {0.2f, 0.2f, 0.2f};
        else
            kit.SetRadius(ball, 0.1f);
        Advance(rt, 1.0);
        // The contact must exist before the growth starts, or the final count would prove nothing.
        ASSERT_EQ(floorLog->begins, 1) << c.how;
        for (int frame = 1; frame <= 50; ++frame) {
            // k rises from 0.216 to exactly 1, so the radius goes from 0.108 to 0.5 whether it is
            // set directly or through the scale.
            const float k = 0.2f + 0.8f * frame / 50.0f;
            if (c.byScale)
                ball->transform().localScale = {k, k, k};
            else
                kit.SetRadius(ball, 0.5f * k);
            rt.Tick(kStep);
        }
        Advance(rt, 1.0);
        // Grown to full size, resting on the floor, and still the one touch.
        EXPECT_NEAR(ball->transform().localPosition.y, 0.5f, 0.03f) << c.how;
        EXPECT_EQ(floorLog->begins, 1) << c.how;
        // Extents are half sizes in world units, so radius times scale has to give 0.5 both ways.
        EXPECT_EQ(kit.Is3D() ? ball->GetComponent<SphereCollider>()->bounds().extents.x
                             : ball->GetComponent<CircleCollider2D>()->bounds().extents.x,
                  0.5f)
            << c.how;
    }
}

TEST_P(Bodies, BodiesComeAndGoWithRuntimes) {
    for (int round = 0; round < 5; ++round) {
        Runtime rt;
        // The previous round's Runtime has just been destroyed with its bodies still in it, so a
        // count above zero would be leftovers.
        EXPECT_EQ(kit.Stats().bodies, 0) << "a new Runtime starts with an empty world";
        kit.Block("Floor", {0, -0.5f, 0}, {10, 1});
        // Each ball is 1 higher than the one before, far more than the diameter of 0.4, so none
        // overlap at the start.
        for (int i = 0; i < 10; ++i) kit.Ball("ball", {i * 0.3f - 1.5f, 1.0f + i, 0}, 0.2f);
        Advance(rt, 0.2);
        EXPECT_EQ(kit.Stats().bodies, 10);
        // The floor has a collider but no body, hence one more collider than bodies.
        EXPECT_EQ(kit.Stats().colliders, 11);
    }
}

// DimName supplies the ending of each test's name, so a failure shows which dimension it came
// from.
INSTANTIATE_TEST_SUITE_P(Physics, Bodies, ::testing::Values(Dim::D3, Dim::D2), DimName);

TEST(Bodies3D, FruitConstraintsKeepZAndSpinAboutZOnly) {
    Runtime rt;
    Kit kit{Dim::D3};
    // A floor tilted about both x and z pushes anything landing on it out of the plane.
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().localRotation = Quaternion::Euler(25, 0, 15);
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject* fruit = kit.Ball("fruit", {0, 3, 0});
    auto* rb = fruit->GetComponent<Rigidbody>();
    // Both velocities include parts along frozen axes: z here, and x and y in the spin below.
    // Those must be gone after the first step, while the rest acts.
    rb->SetVelocity({1, 0, 3});
    rb->SetAngularVelocity({200, 300, 50});
    // Built by hand instead of by the kit, so it carries no constraints and shows that this floor
    // really does push a ball out of its plane.
    GameObject* loose = GameObject::Create("loose");
    loose->transform().localPosition = {0, 3, 4};
    loose->AddComponent<Rigidbody>();
    loose->AddComponent<SphereCollider>()->radius = 0.5f;
    for (int step = 0; step < 150; ++step) {
        rt.Tick(kStep);
        const Transform& t = fruit->transform();
        // Frozen position and velocities must be exactly zero and not just small, as tiny errors
        // would add up over a long game. Only the rotation is given a tolerance.
        ASSERT_EQ(t.localPosition.z, 0.0f) << "step " << step;
        ASSERT_NEAR(t.localRotation.x, 0, 1e-5) << "step " << step;
        ASSERT_NEAR(t.localRotation.y, 0, 1e-5) << "step " << step;
        ASSERT_EQ(rb->velocity().z, 0.0f);
        ASSERT_EQ(rb->angularVelocity().x, 0.0f);
        ASSERT_EQ(rb->angularVelocity().y, 0.0f);
    }
    // The z part of a unit quaternion is the sine of half the angle, so 0.05 stands for a turn of
    // nearly 6 degrees.
    EXPECT_GT(std::fabs(fruit->transform().localRotation.z), 0.05f) << "it rolled, about z";
    EXPECT_GT(std::fabs(loose->transform().localPosition.z - 4), 0.5f)
        << "an unconstrained ball leaves the plane";
}

TEST(Bodies3D, GoingKinematicFreezesAndGoingBackResumesTheVelocity) {
    Runtime rt;
    Kit kit{Dim::D3};
    GameObject* ball = kit.Ball("ball", {0, 10, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    // Without gravity the velocity stays constant, so a value of 3 later on can only be the one
    // that was kept.
    rb->useGravity = false;
    rb->SetVelocity({3, 1, 0});
    Advance(rt, 0.2);
    rb->isKinematic = true;
    Advance(rt, 0.2);
    // Noted some steps after the flag was set, so the change has taken effect and the body should
    // already be at rest.
    const Vector3 frozenAt = ball->transform().localPosition;
    Advance(rt, 0.5);
    EXPECT_EQ(ball->transform().localPosition, frozenAt);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-4);  // kept for the return
    rb->isKinematic = false;
    // After one step the ball may be only 3 * kStep further on: it moves at once and does not make
    // up for the time it was frozen.
    rt.Tick(kStep);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-4);
    EXPECT_NEAR(ball->transform().localPosition.x, frozenAt.x + 3 * kStep, 1e-4);
}

TEST(Bodies2D, NotSimulatedStopsAndKeepsTheVelocity) {
    Runtime rt;
    Kit kit{Dim::D2};
    GameObject* ball = kit.Ball("ball", {0, 10, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    // The 2D body has no gravity switch in this test; a scale of zero does the same.
    rb->gravityScale = 0;
    rb->SetVelocity({3, 1});
    Advance(rt, 0.2);
    rb->simulated = false;
    Advance(rt, 0.1);
    const Vector3 frozenAt = ball->transform().localPosition;
    Advance(rt, 0.5);
    EXPECT_EQ(ball->transform().localPosition, frozenAt);
    rb->simulated = true;
    // The 0.6 s spent unsimulated would be 1.8 units of travel, and none of it may be made up
    // here.
    rt.Tick(kStep);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-4);
    EXPECT_NEAR(ball->transform().localPosition.x, frozenAt.x + 3 * kStep, 1e-3);
}

// The fruit's way of changing worlds: settings from template bodies on an inactive child, velocity
// carried by hand (both angular velocities are degrees per second).
TEST(BodiesSwitch, SwitchingBetween3DAnd2DKeepsTheVelocity) {
    Runtime rt;
    GameObject* fruit = GameObject::Create("fruit");
    fruit->transform().localPosition = {0, 50, 0};
    GameObject* templates = GameObject::Create("Templates", &fruit->transform());
    // Deactivated before any component is added, so these bodies hold settings and never enter a
    // world.
    templates->SetActive(false);
    auto* t3 = templates->AddComponent<Rigidbody>();
    t3->mass = 2;
    t3->drag = 0;
    t3->angularDrag = 0;
    // What stays free is movement in x and y and spin about z, the motion a 2D body can take over.
    t3->constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                      RigidbodyConstraints::FreezeRotationY;
    auto* s3 = templates->AddComponent<SphereCollider>();
    s3->radius = 0.4f;
    // Its drag is left unset, and the check for an unchanged x velocity after the switch depends
    // on that default being zero.
    auto* t2 = templates->AddComponent<Rigidbody2D>();
    t2->mass = 2;
    t2->angularDrag = 0;
    auto* s2 = templates->AddComponent<CircleCollider2D>();
    s2->radius = 0.4f;

    auto* rb3 = fruit->AddComponent<Rigidbody>();
    // Settings are copied first and the motion is given separately afterwards, in the same order
    // at every switch below.
    rb3->CopySettingsFrom(*t3);
    fruit->AddComponent<SphereCollider>()->CopySettingsFrom(*s3);
    rb3->SetVelocity({2, 0, 0});
    rb3->SetAngularVelocity({0, 0, 120});
    EXPECT_EQ(Physics::stats().bodies, 1) << "template bodies are never simulated";
    Advance(rt, 0.5);

    // Read before the body is destroyed, since the pointer is no use after DestroyImmediate.
    const Vector3 v = rb3->velocity();
    const float spin = rb3->angularVelocity().z;
    EXPECT_NEAR(v.y, -9.81 * 0.5, 1e-3);
    EXPECT_NEAR(spin, 120, 1e-3);
    // The 3D parts are removed at once, before the 2D ones are added, so the object is never in
    // both worlds.
    DestroyImmediate(rb3);
    DestroyImmediate(fruit->GetComponent<SphereCollider>());
    auto* rb2 = fruit->AddComponent<Rigidbody2D>();
    rb2->CopySettingsFrom(*t2);
    fruit->AddComponent<CircleCollider2D>()->CopySettingsFrom(*s2);
    // Dropping z loses nothing, as the constraints kept it at zero.
    rb2->SetVelocity(Vector2(v));
    rb2->SetAngularVelocity(spin);
    rt.Tick(kStep);
    EXPECT_NEAR(rb2->velocity().x, 2, 1e-4);
    // The velocity handed over plus one step of gravity, so nothing was lost or applied twice in
    // the switch.
    EXPECT_NEAR(rb2->velocity().y, v.y - 9.81 * kStep, 1e-3);
    EXPECT_NEAR(rb2->angularVelocity(), 120, 1e-3);
    EXPECT_EQ(Physics::stats().bodies, 0);
    EXPECT_EQ(Physics2D::stats().bodies, 1);

    const Vector2 v2 = rb2->velocity();
    DestroyImmediate(rb2);
    DestroyImmediate(fruit->GetComponent<CircleCollider2D>());
    // The way back starts from the same template bodies, so switching can be repeated in either
    // direction.
    auto* back = fruit->AddComponent<Rigidbody>();
    back->CopySettingsFrom(*t3);
    fruit->AddComponent<SphereCollider>()->CopySettingsFrom(*s3);
    back->SetVelocity(Vector3(v2));
    back->SetAngularVelocity({0, 0, 120});
    rt.Tick(kStep);
    EXPECT_NEAR(back->velocity().y, v2.y - 9.81 * kStep, 1e-3);
    EXPECT_NEAR(back->angularVelocity().z, 120, 1e-3);
}

TEST(BodiesTemplate, EveryComponentAndFieldLoadsFromATemplate) {
    Runtime rt;
    const auto json = nlohmann::json::parse(R"({
        "name": "Fruit", "layer": 8,
        "components": [
            {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.2, "useGravity": false,
             "isKinematic": true, "constraints": ["FreezePositionZ", "FreezeRotationX", "FreezeRotationY"]},
            {"type": "SphereCollider", "radius": 0.7, "center": [0, 0.1, 0], "isTrigger": true,
             "friction": 0.3, "bounciness": 0.2},
            {"type": "BoxCollider", "size": [1, 2, 3], "center": [1, 0, 0]}
        ],
        "children": [{"name": "Flat", "components": [
            {"type": "Rigidbody2D", "mass": 2, "drag": 1, "angularDrag": 0.5, "gravityScale": 0.5,
             "bodyType": "Kinematic", "freezeRotation": true},
            {"type": "CircleCollider2D", "radius": 0.6, "offset": [0.1, 0.2], "isTrigger": true,
             "friction": 0.1, "bounciness": 0.9},
            {"type": "BoxCollider2D", "size": [2, 1], "offset": [0, 1]}
        ]}]
    })");
    std::string error;
    // Parsed from memory: no file is written, and the file name is only passed along as text.
    auto def = TemplateLibrary::Parse(json, "fruit.json", &error);
    ASSERT_TRUE(def) << error;
    GameObject* go = TemplateLibrary::Get().Instantiate(*def, nullptr, "fruit.json", &error);
    ASSERT_NE(go, nullptr) << error;
    auto* rb = go->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->mass, 3);
    EXPECT_EQ(rb->drag, 0.5f);
    // 0.2 has no exact binary form, so the float field equals 0.2f but would not equal the double
    // 0.2.
    EXPECT_EQ(rb->angularDrag, 0.2f);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_TRUE(rb->isKinematic);
    // The list of names in the JSON becomes one mask with a bit for each name.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                                   RigidbodyConstraints::FreezeRotationY);
    auto* sphere = go->GetComponent<SphereCollider>();
    EXPECT_EQ(sphere->radius, 0.7f);
    EXPECT_EQ(sphere->center, Vector3(0, 0.1f, 0));
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->friction, 0.3f);
    EXPECT_EQ(sphere->bounciness, 0.2f);
    EXPECT_EQ(go->GetComponent<BoxCollider>()->size, Vector3(1, 2, 3));
    // A missing child becomes null here, so the next line fails the test instead of crashing it.
    GameObject* flat = go->transform().Find("Flat") ? &go->transform().Find("Flat")->gameObject() : nullptr;
    ASSERT_NE(flat, nullptr);
    auto* rb2 = flat->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb2->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb2->gravityScale, 0.5f);
    EXPECT_TRUE(rb2->freezeRotation);
    auto* circle = flat->GetComponent<CircleCollider2D>();
    EXPECT_EQ(circle->radius, 0.6f);
    EXPECT_EQ(circle->offset, Vector2(0.1f, 0.2f));
    EXPECT_EQ(circle->bounciness, 0.9f);
    EXPECT_EQ(flat->GetComponent<BoxCollider2D>()->size, Vector2(2, 1));

    const auto bad =
        nlohmann::json::parse(R"({"components": [{"type": "Rigidbody", "constraints": ["Sideways"]}]})");
    auto badDef = TemplateLibrary::Parse(bad, "bad.json", &error);
    // Parsing does not look at the values of component fields. The unknown constraint name is
    // found only when the object is built.
    ASSERT_TRUE(badDef);
    EXPECT_EQ(TemplateLibrary::Get().Instantiate(*badDef, nullptr, "bad.json", &error), nullptr);
    EXPECT_NE(error.find("Sideways"), std::string::npos) << error;
}

TEST(Layers, NamedLayersAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Object"), LayerMask::kObject);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), LayerMask::kUI);
    EXPECT_EQ(LayerMask::NameToLayer("Wall"), LayerMask::kWall);
    // An unknown name gives -1, which is no bit position, so GetMask has to leave such names out,
    // as checked below.
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::LayerToName(LayerMask::kObject), "Object");
    // A number beyond the last layer gives an empty name and is not an error.
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Object", "Wall", "Nowhere"}),
              (1 << LayerMask::kObject) | (1 << LayerMask::kWall));
    EXPECT_FALSE(LayerMask::SetLayerName(12, "Object")) << "a name names one layer";
    // Layers are bits of a 32-bit mask, so 31 is the last one and 32 is just outside.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Effects"));
    EXPECT_EQ(LayerMask::NameToLayer("Effects"), 12);
}

}  // namespace
