/*
 * Drives a ShakeManager frame by frame and checks where the shaken transform stands. The fixture
 * holds a runtime, one manager and a camera at a known rest position; each test registers shakes,
 * ticks the runtime in eighth-second steps and compares the position with rest. Registration has
 * to come after the rest position is set, because the shake records it as its origin and the
 * target returns there. The last test builds its own runtime and a template on disk to see which
 * transform the manager takes as its camera.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/render/Camera.hpp"
#include "stage/ShakeManager.hpp"

using engine::Vector3;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary, so durations end on known frames

// rt comes first because members are built in declaration order, so the runtime exists before the
// game objects are created, and it is torn down after the other members.
struct ShakeFixture : ::testing::Test {
    engine::Runtime rt;
    ShakeManager* shakes = engine::GameObject::Create("ShakeManager")->AddComponent<ShakeManager>();
    engine::Transform* camera = &engine::GameObject::Create("Main Camera")->transform();
    const Vector3 rest{1, 2, -10};

    void SetUp() override {
        // A fixed seed gives the same offsets on each run, so checks such as "the camera is not at
        // rest" cannot fail by an unlucky draw.
        shakes->SetRandomSeed(42);
        camera->localPosition = rest;
    }
    static float Offset(Vector3 a, Vector3 b) { return (a - b).Length(); }
};

TEST_F(ShakeFixture, AShakeStaysWithinItsAmountAndEndsExactlyAtRest) {
    ASSERT_NE(shakes->RegistShake(camera, 0.3f, 0.5f, false), nullptr);
    int moved = 0;
    Vector3 previous = rest;
    // 0.5 s: four frames bring Duration to 0, the fifth below it.
    for (int frame = 0; frame < 4; ++frame) {
        rt.Tick(kFrame);
        const Vector3 p = camera->position();
        // The small slack absorbs float rounding in the subtraction and length; the offset itself
        // may reach the full amount.
        EXPECT_LE(Offset(p, rest), 0.3f + 1e-5f) << frame;
        EXPECT_EQ(p.z, rest.z) << "shakes stay in the view plane";
        if (!(p == previous)) ++moved;
        previous = p;
    }
    // Each position is compared with the one before it, not with rest, so a shake frozen at one
    // offset would count once at most. Three of four leaves room for a single repeat.
    EXPECT_GE(moved, 3) << "a new offset every frame";
    rt.Tick(kFrame);
    // Exact equality is intended: the end of a shake writes the stored rest position back instead
    // of subtracting offsets, which would leave rounding drift.
    EXPECT_EQ(camera->position(), rest);
    EXPECT_TRUE(shakes->GetShakes(camera).empty());
    rt.Tick(kFrame);
    EXPECT_EQ(camera->position(), rest);
}

TEST_F(ShakeFixture, ASecondShakeKeepsTheFirstRestPosition) {
    auto first = shakes->RegistShake(camera, 0.3f, 1.0f, false);
    rt.Tick(kFrame);
    ASSERT_FALSE(camera->position() == rest);  // mid-shake now

    // Registered while the camera is displaced. If the second shake took the current position as
    // its origin, the camera would settle off its rest point once both had ended.
    auto second = shakes->RegistShake(camera, 0.1f, 0.25f, false);
    EXPECT_EQ(second->OriginPosition, rest) << "not the shaken position";
    for (int frame = 0; frame < 4; ++frame) {
        rt.Tick(kFrame);
        EXPECT_LE(Offset(camera->position(), rest), 0.3f + 1e-5f);
    }
    // The 0.25 s shake reaches 0 on its second tick and ends on its third, so after four ticks
    // just the first is listed, with 1.0 - 5 * 0.125 = 0.375 s left.
    EXPECT_EQ(shakes->GetShakes(camera).size(), 1u) << "the short one has ended";
    // From 0.375 s these ticks give 0.25, 0.125, 0 and then below 0, so the first shake ends on
    // the last of them.
    for (int frame = 0; frame < 4; ++frame) rt.Tick(kFrame);
    EXPECT_EQ(camera->position(), rest);
    EXPECT_TRUE(shakes->GetShakes(camera).empty());
}

TEST_F(ShakeFixture, TheStrongestShakeWins) {
    // The zero-amount shake is registered first and runs longer, so neither the order of
    // registration nor the time left can explain the movement seen below; the larger amount has to
    // be what decides.
    auto still = shakes->RegistShake(camera, 0.0f, 1.0f, false);
    auto strong = shakes->RegistShake(camera, 0.5f, 0.25f, false);
    bool moved = false;
    for (int frame = 0; frame < 2; ++frame) {
        rt.Tick(kFrame);
        moved = moved || !(camera->position() == rest);
    }
    EXPECT_TRUE(moved);
    // Only the zero-amount shake is left: the camera holds still at rest while it runs.
    rt.Tick(kFrame);
    ASSERT_EQ(shakes->GetShakes(camera).size(), 1u);
    EXPECT_EQ(camera->position(), rest);
}

TEST_F(ShakeFixture, DeregisteringTheLastShakePutsTheTargetBack) {
    auto a = shakes->RegistShake(camera, 0.3f, 5.0f, false);
    auto b = shakes->RegistShake(camera, 0.3f, 5.0f, false);
    rt.Tick(kFrame);
    shakes->DeregistShake(a);
    rt.Tick(kFrame);
    EXPECT_EQ(shakes->GetShakes(camera).size(), 1u);
    EXPECT_FALSE(camera->position() == rest) << "the other shake goes on";
    // No tick follows before the check: removing the last shake restores the target within the
    // call, while removing a above left the target to b.
    shakes->DeregistShake(b);
    EXPECT_EQ(camera->position(), rest);
    EXPECT_TRUE(shakes->GetShakes(camera).empty());
    shakes->DeregistShake(b);  // already gone
    shakes->DeregistShake(nullptr);
    EXPECT_EQ(camera->position(), rest);
}

TEST_F(ShakeFixture, ClearStopsEveryShake) {
    engine::GameObject* rig = engine::GameObject::Create("Rig");
    rig->transform().localPosition = {0, 5, 0};
    engine::Transform* child = &engine::GameObject::Create("Hud", &rig->transform())->transform();
    child->localPosition = {3, 0, 0};

    shakes->RegistShake(camera, 0.3f, 10.0f, false);
    // The last argument selects local space. The rig stands at y = 5, so the child's world
    // position is (3, 5, 0), and the origin of (3, 0, 0) shows that the local one was recorded.
    shakes->RegistShake(child, 0.3f, 10.0f, true);
    EXPECT_EQ(shakes->GetShakes(child).front()->OriginPosition, (Vector3{3, 0, 0})) << "local rest position";
    rt.Tick(kFrame);
    rt.Tick(kFrame);

    shakes->Clear();
    EXPECT_EQ(camera->position(), rest);
    EXPECT_EQ(child->localPosition, (Vector3{3, 0, 0}));
    EXPECT_TRUE(shakes->GetShakes(camera).empty());
    // A further frame shows that nothing is left running that would move either target again.
    rt.Tick(kFrame);
    EXPECT_EQ(camera->position(), rest);
    EXPECT_EQ(child->localPosition, (Vector3{3, 0, 0}));
}

TEST_F(ShakeFixture, ADestroyedTargetIsForgotten) {
    engine::GameObject* doomed = engine::GameObject::Create("Doomed");
    shakes->RegistShake(&doomed->transform(), 0.3f, 10.0f, false);
    shakes->RegistShake(camera, 0.3f, 0.25f, false);
    // Destroyed at once, with its shake still registered for ten seconds, so the ticks and the
    // Clear below have to cope with a target that is gone while the camera's shake runs out
    // normally.
    engine::DestroyImmediate(doomed);
    for (int frame = 0; frame < 4; ++frame) rt.Tick(kFrame);
    EXPECT_EQ(camera->position(), rest);
    shakes->Clear();
    EXPECT_EQ(shakes->RegistShake(nullptr, 0.3f, 1.0f, false), nullptr);
}

TEST(ShakeManagerCamera, TheShakenCameraComesFromTheTemplateOrTheMainCamera) {
    const std::string previousRoot = engine::Assets::Root();
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const auto dir = std::filesystem::temp_directory_path() / ("vdd_shake_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/managers.json") << R"({"name": "Managers",
        "components": [{"type": "ShakeManager", "m_mainCamera": "CameraRig"}],
        "children": [{"name": "CameraRig"}]})";
    engine::Assets::SetRoot(dir.string());
    // The asset root has just changed, so templates loaded under the old one are dropped here, and
    // again at the end before the old root returns.
    engine::TemplateLibrary::Get().ClearCache();

    engine::Runtime rt;
    std::string error;
    engine::GameObject* managers =
        engine::TemplateLibrary::Get().Instantiate("templates/managers.json", nullptr, &error);
    ASSERT_NE(managers, nullptr) << error;
    auto* shakes = managers->GetComponent<ShakeManager>();
    EXPECT_EQ(shakes->MainCamera(), managers->transform().Find("CameraRig"));
    EXPECT_EQ(ShakeManager::Instance(), shakes);

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    // With no camera assigned, the manager falls back to the object tagged MainCamera that carries
    // a Camera component.
    shakes->SetMainCamera(nullptr);
    EXPECT_EQ(shakes->MainCamera(), &cam->transform());

    engine::TemplateLibrary::Get().ClearCache();
    engine::Assets::SetRoot(previousRoot);
    std::filesystem::remove_all(dir);
}

}  // namespace
