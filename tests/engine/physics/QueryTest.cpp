// Ray and point queries: the nearest collider on the asked layers, triggers on request.
#include <gtest/gtest.h>

#include "PhysicsKit.hpp"

using namespace physics_kit;

namespace {

// Three things at z = 0 along x: a fruit on "Object" at 0, a ball on "Default" at 3, a trigger on
// "Object" at 6; a second fruit hides behind the first (further along the ray).
struct QueryScene {
    GameObject* fruit;
    GameObject* plain;
    GameObject* zone;
    explicit QueryScene(const Kit& kit) {
        fruit = kit.Ball("fruit", {0, 0, 0});
        fruit->layer = LayerMask::kObject;
        // Keeps the layer it was created with, which the cases below expect to be "Default".
        plain = kit.Ball("plain", {3, 0, 0});
        zone = kit.Block("zone", {6, 0, 0}, {1, 1}, 0, nullptr, true);
        zone->layer = LayerMask::kObject;
        // Without gravity the balls stay at the coordinates the cases name. The zone is left out
        // because Block gives it no body to set this on.
        for (GameObject* g : {fruit, plain}) kit.SetGravity(g, false);
    }
};

TEST(Queries, RaycastFindsTheNearestColliderOnTheAskedLayers) {
    Runtime rt;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, 100, LayerMask::kEverything, hit))
        << "no world yet";
    Kit kit{Dim::D3};
    QueryScene scene(kit);
    // On the same ray as the fruit but 3 further on: its front is at z = 2.5, so a hit on it would
    // measure 12.5 instead of 9.5.
    GameObject* behind = kit.Ball("behind", {0, 0, 3});
    behind->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::None;
    behind->GetComponent<Rigidbody>()->useGravity = false;
    behind->layer = LayerMask::kObject;
    rt.Tick(kStep);
    // A mask has one bit per layer, so the layer's index has to be shifted into place.
    const int object = 1 << LayerMask::NameToLayer("Object");
    struct Case {
        float x;
        int mask;
        const char* expected;  // none: no hit
        float distance;
    };
    // Rays start at z = -10. A ball of radius 0.5 has its front at z = -0.5, giving 9.5; the zone
    // is 2 deep with its front at z = -1, giving 9.
    const Case cases[] = {
        {0, object, "fruit", 9.5f},  // the nearer of two on the layer
        {0, LayerMask::kEverything, "fruit", 9.5f},
        {3, object, nullptr, 0},  // on "Default": not asked for
        {3, LayerMask::kEverything, "plain", 9.5f},
        {3, 1 << LayerMask::kDefault, "plain", 9.5f},
        {6, object, "zone", 9.0f},                // triggers are hit by default
        {9, LayerMask::kEverything, nullptr, 0},  // empty space
    };
    for (const Case& c : cases) {
        RaycastHit h;
        // The direction has length 2 on purpose of the check: distances must still come out in
        // world units, not in multiples of the direction.
        const bool found = Physics::Raycast({c.x, 0, -10}, {0, 0, 2}, 100, c.mask, h);
        ASSERT_EQ(found, c.expected != nullptr) << "x " << c.x << " mask " << c.mask;
        // A miss has no collider to look at, and c.expected is null here, which must not reach the
        // string comparisons below.
        if (!found) continue;
        EXPECT_EQ(h.collider->name(), c.expected);
        EXPECT_NEAR(h.distance, c.distance, 1e-3);
        EXPECT_NEAR(h.point.z, -10 + c.distance, 1e-3);
        EXPECT_NEAR(h.normal.z, -1, 1e-3);
        // The two balls have bodies; the zone is a bare collider.
        EXPECT_EQ(static_cast<bool>(h.rigidbody), std::string(c.expected) != "zone");
    }
    // A reach of 5 ends at z = -5, well short of the fruit's front at -0.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, 5, object, hit)) << "out of reach";
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 0}, 100, object, hit)) << "no direction";
    // Comes last because the "zone" case above relies on triggers being hit; the same ray at x = 6
    // must now miss.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::Raycast({6, 0, -10}, {0, 0, 1}, 100, object, hit));
}

TEST(Queries, OverlapPointFindsTheColliderUnderThePointOnTheAskedLayers) {
    Runtime rt;
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr) << "no world yet";
    Kit kit{Dim::D2};
    QueryScene scene(kit);
    rt.Tick(kStep);
    const int object = LayerMask::GetMask({"Object"});
    struct Case {
        Vector2 point;
        int mask;
        const char* expected;
    };
    // The fruit's radius is 0.5: (0.3, 0.3) is about 0.42 from its centre and inside, (0.4, 0.4)
    // about 0.57 and outside. The zone is square, reaching from 5.5 to 6.5 in x, so its corner
    // point at (6.4, -0.4) counts.
    const Case cases[] = {
        {{0.3f, 0.3f}, object, "fruit"},
        {{0.4f, 0.4f}, object, nullptr},  // inside the bounds, outside the circle
        {{3, 0}, object, nullptr},
        {{3, 0}, LayerMask::kEverything, "plain"},
        {{6.4f, -0.4f}, object, "zone"},
        {{9, 0}, LayerMask::kEverything, nullptr},
    };
    for (const Case& c : cases) {
        Collider2D* found = Physics2D::OverlapPoint(c.point, c.mask);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.point.x << "," << c.point.y;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.point.x << "," << c.point.y;
        EXPECT_EQ(found->name(), c.expected);
    }
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::OverlapPoint({6, 0}, object), nullptr);
}

TEST(Queries, QueriesFollowBodiesAndSeeNewColliders) {
    Runtime rt;
    // Both worlds run under one Runtime, and each query sees only the colliders of its own world.
    Kit kit3{Dim::D3}, kit2{Dim::D2};
    GameObject* a = kit3.Ball("falling3", {0, 10, 0});
    GameObject* b = kit2.Ball("falling2", {0, 10, 0});
    Advance(rt, 1.0);
    // Read back from the transforms, so the queries are aimed at where the balls are now and not
    // at a computed fall.
    const float y3 = a->transform().localPosition.y, y2 = b->transform().localPosition.y;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, y3, -10}, {0, 0, 1}, 100, LayerMask::kEverything, hit));
    EXPECT_EQ(hit.collider->name(), "falling3");
    ASSERT_NE(Physics2D::OverlapPoint({0, y2}), nullptr);
    // Holds once the ball has dropped by more than its radius of 0.5.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 10}), nullptr) << "it has fallen from there";
    // No tick follows, so the queries themselves must notice colliders made since the last step.
    // At x = 5 the new balls are clear of the falling ones at x = 0.
    kit3.Ball("new3", {5, 5, 0});
    kit2.Ball("new2", {5, 5, 0});
    ASSERT_TRUE(Physics::Raycast({5, 5, -10}, {0, 0, 1}, 100, LayerMask::kEverything, hit));
    EXPECT_EQ(hit.collider->name(), "new3");
    ASSERT_NE(Physics2D::OverlapPoint({5, 5}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5})->name(), "new2");
}

}  // namespace
