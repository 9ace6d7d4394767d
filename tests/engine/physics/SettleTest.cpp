// Whole scenes: a full container comes to rest, and a container keeps its contents while it turns.
#include <gtest/gtest.h>

#include "PhysicsKit.hpp"

using namespace physics_kit;

namespace {

class Scenes : public ::testing::TestWithParam<Dim> {
protected:
    Kit kit{GetParam()};
};

// 120 fruit-sized balls dropped into an open box of inner width 6.
std::vector<GameObject*> FillBox(const Kit& kit, unsigned seed) {
    kit.Block("Floor", {0, -0.5f, 0}, {8, 1});
    kit.Block("Left", {-3.5f, 5, 0}, {1, 12});
    kit.Block("Right", {3.5f, 5, 0}, {1, 12});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> radius(0.2f, 0.35f), x(-2.6f, 2.6f);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 120; ++i)
        balls.push_back(
            kit.Ball("fruit", {x(rng), 0.5f + (i / 10) * 0.8f + (i % 2) * 0.1f, 0}, radius(rng), 0.1f));
    return balls;
}

TEST_P(Scenes, AFullBoxComesToRest) {
    Runtime rt;
    const std::vector<GameObject*> balls = FillBox(kit, 7);
    // At rest: every ball slower than 0.05 unit/s for half a second running.
    int calmSteps = 0;
    double restedAt = -1;
    for (int step = 1; step <= 500 && restedAt < 0; ++step) {
        rt.Tick(kStep);
        bool calm = true;
        for (GameObject* b : balls) {
            const Vector3 v = kit.Velocity(b);
            ASSERT_TRUE(Finite(v) && Finite(b->transform().localPosition)) << "step " << step;
            if (v.Length() > 0.05f) calm = false;
        }
        calmSteps = calm ? calmSteps + 1 : 0;
        if (calmSteps == 25) restedAt = step * kStep;
    }
    ASSERT_GT(restedAt, 0) << "still moving after 10 s";
    EXPECT_LT(restedAt, 8.0) << "rested at " << restedAt << " s";
    for (GameObject* b : balls) {
        const Vector3 p = b->transform().localPosition;
        EXPECT_GT(p.y, 0.15f);
        EXPECT_LT(std::fabs(p.x), 3.0f);
    }
    Advance(rt, 4.0);
    // A resting pile sleeps. Box2D keeps a lone ball awake while it still rolls faster than 2
    // degrees per second, however slowly it moves.
    if (kit.Is3D())
        EXPECT_EQ(kit.Stats().awakeBodies, 0);
    else
        EXPECT_LE(kit.Stats().awakeBodies, 3);
    RecordProperty("restedAtSeconds", std::to_string(restedAt));
}

TEST_P(Scenes, AContainerKeepsItsContents) {
    struct Case {
        const char* what;
        float angle;     // degrees, at the start
        bool kinematic;  // the walls belong to a kinematic body, else they are static
        bool turning;    // the box turns 90 degrees per second by its Transform
    };
    const Case cases[] = {{"static, turned 30 degrees", 30, false, false},
                          {"kinematic, turning", 0, true, true},
                          {"static, turning (teleported)", 0, false, true}};
    for (const Case& c : cases) {
        Runtime rt;
        GameObject* box = kit.Container({0, 0, 0}, 4, 4, c.angle, c.kinematic, 0.3f);
        std::vector<GameObject*> balls;
        for (int i = 0; i < 8; ++i)
            balls.push_back(
                kit.Ball("ball", {-1.2f + 0.8f * (i % 4), -1.2f + 0.8f * (i / 4), 0}, 0.3f, 0.1f));
        for (int frame = 0; frame < 300; ++frame) {
            if (c.turning) box->transform().localRotation = Quaternion::AngleZ(90.0f * kStep * (frame + 1));
            rt.Tick(kStep);
            for (GameObject* b : balls) {
                const Vector3 local = box->transform().InverseTransformPoint(b->transform().position());
                ASSERT_LT(std::fabs(local.x), 2.0f) << c.what << ", frame " << frame;
                ASSERT_LT(std::fabs(local.y), 2.0f) << c.what << ", frame " << frame;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, Scenes, ::testing::Values(Dim::D3, Dim::D2), DimName);

}  // namespace
