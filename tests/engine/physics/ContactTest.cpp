// Contact and trigger reports: once per touch, enter and leave, safe against receivers that destroy.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsKit.hpp"

using namespace physics_kit;

namespace {

class Contacts : public ::testing::TestWithParam<Dim> {
protected:
    Kit kit{GetParam()};
};

TEST_P(Contacts, ATouchBeginsOnceAndARetouchAfterSeparationBeginsAgain) {
    Runtime rt;
    GameObject* floor = kit.Block("Floor", {0, -0.5f, 0}, {20, 1});
    auto* floorLog = floor->AddComponent<Recorder>();
    GameObject* ball = kit.Ball("ball", {0, 1.5f, 0});
    auto* ballLog = ball->AddComponent<Recorder>();
    Advance(rt, 3.0);  // falls, lands, rests (and sleeps)
    ASSERT_EQ(ballLog->begins, 1);
    EXPECT_EQ(floorLog->begins, 1);
    EXPECT_EQ(ballLog->touched, std::vector<std::string>{"Floor"});
    EXPECT_EQ(floorLog->touched, std::vector<std::string>{"ball"});
    EXPECT_FALSE(ballLog->lastOtherHadBody) << "the floor is static";
    EXPECT_TRUE(floorLog->lastOtherHadBody);
    EXPECT_NEAR(ballLog->lastNormal.y, 1, 1e-3) << "from the floor towards the ball";
    EXPECT_NEAR(floorLog->lastNormal.y, -1, 1e-3);
    EXPECT_GT(ballLog->lastRelativeVelocity.y, 3.5f) << "the floor rushes up at the falling ball";
    EXPECT_LT(floorLog->lastRelativeVelocity.y, -3.5f);

    ball->transform().localPosition.y = 2.0f;  // lifted off: a new fall, a new touch
    Advance(rt, 2.0);
    EXPECT_EQ(ballLog->begins, 2);
    EXPECT_EQ(floorLog->begins, 2);
}

// Thirty balls in a closed box, six rows of five.
std::vector<GameObject*> Pile(const Kit& kit) {
    kit.Container({0, 0, 0}, 4, 8, 0, false);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 30; ++i)
        balls.push_back(
            kit.Ball("ball", {-1.6f + 0.8f * (i % 5) + jitter(rng), -3.5f + 0.7f * (i / 5), 0}, 0.3f, 0.1f));
    return balls;
}

TEST_P(Contacts, ARestingPileReportsNothingMore) {
    Runtime rt;
    Pile(kit);
    Advance(rt, 6.0);
    const PhysicsStats settled = kit.Stats();
    EXPECT_GT(settled.contactBegins, 30u);
    EXPECT_GT(settled.touchingPairs, 30);
    Advance(rt, 3.0);
    const PhysicsStats later = kit.Stats();
    EXPECT_EQ(later.contactBegins, settled.contactBegins)
        << "resting contacts must not flicker into new touches";
    EXPECT_EQ(later.awakeBodies, 0);
}

TEST_P(Contacts, TriggersReportEnterAndLeaveToBothSides) {
    Runtime rt;
    kit.Block("Floor", {0, -0.5f, 0}, {20, 1});
    GameObject* zone = kit.Block("Zone", {0, 3, 0}, {4, 1}, 0, nullptr, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* faller = kit.Ball("faller", {-1, 6, 0}, 0.3f);
    auto* fallerLog = faller->AddComponent<Recorder>();
    Advance(rt, 2.0);  // falls through the zone onto the floor
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(fallerLog->enters, 1);
    EXPECT_EQ(fallerLog->exits, 1);
    EXPECT_EQ(fallerLog->begins, 1) << "the floor; a trigger never collides";
    EXPECT_EQ(zoneLog->begins, 0);

    // A body that comes to rest inside the zone stays inside, asleep or not.
    GameObject* shelf = kit.Block("Shelf", {1, 2.6f, 0}, {1.5f, 0.2f});
    (void)shelf;
    GameObject* sitter = kit.Ball("sitter", {1, 4, 0}, 0.3f);
    Advance(rt, 4.0);
    EXPECT_EQ(zoneLog->enters, 2);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(kit.Stats().awakeBodies, 0);
    // Destroying it ends the overlap at once, while it can still be named.
    DestroyImmediate(sitter);
    EXPECT_EQ(zoneLog->exits, 2);
    EXPECT_EQ(zoneLog->touched.back(), "sitter");
    Advance(rt, 1.0);
    EXPECT_EQ(zoneLog->exits, 2);
}

TEST_P(Contacts, ATriggerOnAChildRidesWithItsBodyAndReportsToTheBodysObject) {
    Runtime rt;
    GameObject* post = kit.Block("Post", {3, 1.5f, 0}, {0.2f, 0.2f});
    auto* postLog = post->AddComponent<Recorder>();
    GameObject* ball = kit.Ball("ball", {0, 0, 0}, 0.3f);
    kit.SetGravity(ball, false);
    auto* ballLog = ball->AddComponent<Recorder>();
    GameObject* sensor = GameObject::Create("Sensor", &ball->transform());
    if (kit.Is3D()) {
        auto* c = sensor->AddComponent<SphereCollider>();
        c->radius = 2;
        c->isTrigger = true;
        EXPECT_EQ(c->attachedRigidbody(), ball->GetComponent<Rigidbody>());
    } else {
        auto* c = sensor->AddComponent<CircleCollider2D>();
        c->radius = 2;
        c->isTrigger = true;
        EXPECT_EQ(c->attachedRigidbody(), ball->GetComponent<Rigidbody2D>());
    }
    kit.SetVelocity(ball, {4, 0, 0});
    Advance(rt, 0.25);  // at x = 1: the post is 2.5 away
    EXPECT_EQ(postLog->enters, 0);
    Advance(rt, 0.5);  // at x = 3: right below it
    EXPECT_EQ(postLog->enters, 1);
    EXPECT_EQ(ballLog->enters, 1) << "the sensor's body hears of it too";
    Advance(rt, 1.0);  // at x = 7: gone past
    EXPECT_EQ(postLog->exits, 1);
    EXPECT_EQ(ballLog->exits, 1);
    EXPECT_EQ(postLog->begins, 0);
}

// A fruit-like merge: the first of the two to hear of the touch removes both and makes a third.
struct Merger : Component {
    Kit kit{Dim::D3};
    bool immediate = false;
    int* merges = nullptr;
    bool ready = true;
    void OnCollisionEnter(const Collision& c) override {
        if (c.gameObject) Merge(c.gameObject.Get());
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (c.gameObject) Merge(c.gameObject.Get());
    }
    void Merge(GameObject* other) {
        auto* partner = other->GetComponent<Merger>();
        if (!partner || !ready || !partner->ready) return;
        ready = partner->ready = false;
        ++*merges;
        const Vector3 mid = (transform().localPosition + other->transform().localPosition) * 0.5f;
        const bool instant = immediate;
        const Kit k = kit;
        GameObject* self = &gameObject();
        // Both leave at once; the new one grows where they met.
        if (instant) {
            DestroyImmediate(other);
            DestroyImmediate(self);  // this component is gone after this line
        } else {
            other->SetActive(false);
            self->SetActive(false);
            Destroy(other);
            Destroy(self);
        }
        k.Ball("merged", mid, 0.6f);
    }
};

TEST_P(Contacts, ReceiversMayDestroyAndCreateBodies) {
    for (bool immediate : {false, true}) {
        Runtime rt;
        kit.Block("Floor", {0, -0.5f, 0}, {20, 1});
        int merges = 0;
        for (float x : {-0.5f, 0.5f}) {
            GameObject* b = kit.Ball("fruit", {x, 0.6f, 0}, 0.5f);
            auto* m = b->AddComponent<Merger>();
            m->kit = kit;
            m->immediate = immediate;
            m->merges = &merges;
        }
        Advance(rt, 2.0);
        EXPECT_EQ(merges, 1) << (immediate ? "immediate" : "deferred");
        EXPECT_EQ(kit.Stats().bodies, 1);
        ASSERT_EQ(rt.scene().roots().size(), 2u);  // floor and the merged fruit
        GameObject* merged = rt.scene().FindRoot("merged");
        ASSERT_NE(merged, nullptr);
        EXPECT_NEAR(merged->transform().localPosition.x, 0, 0.05f);
        EXPECT_NEAR(merged->transform().localPosition.y, 0.6f, 0.05f) << "it fell onto the floor and rests";
    }
}

// Many events in one step, where each receiver destroys the object it touched: later events for
// destroyed colliders are skipped, never delivered to freed memory.
struct Eater : Component {
    int* eaten = nullptr;
    void OnCollisionEnter(const Collision& c) override { Eat(c.gameObject.Get()); }
    void OnCollisionEnter2D(const Collision2D& c) override { Eat(c.gameObject.Get()); }
    void Eat(GameObject* other) {
        if (!other || other->name != "crumb") return;
        ++*eaten;
        DestroyImmediate(other);
    }
};

TEST_P(Contacts, EventsForCollidersDestroyedEarlierInTheDeliveryAreSkipped) {
    Runtime rt;
    kit.Block("Floor", {0, -0.5f, 0}, {40, 1});
    int eaten = 0;
    for (int i = 0; i < 5; ++i) {
        const float x = i * 4.0f - 8;
        // Each crumb lands on two eaters in the same step; the first to hear of it eats it.
        for (float side : {-0.55f, 0.55f})
            kit.Ball("eater", {x + side, 0.5f, 0})->AddComponent<Eater>()->eaten = &eaten;
        kit.Ball("crumb", {x, 1.6f, 0}, 0.35f);
    }
    Advance(rt, 2.0);
    EXPECT_EQ(eaten, 5);
    EXPECT_EQ(kit.Stats().bodies, 10);
}

TEST_P(Contacts, IgnoredLayersPassThroughEachOther) {
    for (bool ignore : {false, true}) {
        Runtime rt;
        if (kit.Is3D())
            Physics::IgnoreLayerCollision(LayerMask::kObject, LayerMask::kWall, ignore);
        else
            Physics2D::IgnoreLayerCollision(LayerMask::kObject, LayerMask::kWall, ignore);
        GameObject* floor = kit.Block("Floor", {0, -0.5f, 0}, {20, 1});
        floor->layer = LayerMask::kWall;
        GameObject* ball = kit.Ball("ball", {0, 1, 0});
        ball->layer = LayerMask::kObject;
        Advance(rt, 1.0);
        if (ignore)
            EXPECT_LT(ball->transform().localPosition.y, -2.0f);
        else
            EXPECT_NEAR(ball->transform().localPosition.y, 0.5f, 0.02f);
        EXPECT_EQ(kit.Is3D() ? Physics::GetIgnoreLayerCollision(LayerMask::kWall, LayerMask::kObject)
                             : Physics2D::GetIgnoreLayerCollision(LayerMask::kWall, LayerMask::kObject),
                  ignore);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, Contacts, ::testing::Values(Dim::D3, Dim::D2), DimName);

// The game's end freeze and revive: every fruit goes kinematic, then dynamic again. Their touches
// carry through; releasing them must not re-report the whole pile.
TEST(Contacts3D, FreezingAndReleasingAPileKeepsItsTouches) {
    Runtime rt;
    Kit kit{Dim::D3};
    std::vector<Rigidbody*> bodies;
    for (GameObject* b : Pile(kit)) bodies.push_back(b->GetComponent<Rigidbody>());
    Advance(rt, 6.0);  // at rest
    const uint64_t before = Physics::stats().contactBegins;
    const int touching = Physics::stats().touchingPairs;
    for (Rigidbody* rb : bodies) rb->isKinematic = true;
    Advance(rt, 0.5);
    EXPECT_EQ(Physics::stats().contactBegins, before) << "frozen bodies touch nothing new";
    for (Rigidbody* rb : bodies) rb->isKinematic = false;
    Advance(rt, 2.0);
    EXPECT_EQ(Physics::stats().contactBegins, before);
    EXPECT_GE(Physics::stats().touchingPairs, touching - 2);
}

// The container is one kinematic body of box parts. Balls pressed against its floor and walls rest
// where the same box of static parts holds them, and each report names the part it touches, whichever
// of ball and box the world met first.
TEST(Contacts3D, BallsInAKinematicBoxRestOnAndReportThePartsTheyTouch) {
    struct Case {
        const char* what;
        bool kinematic;
        bool ballsFirst;
    };
    const Case cases[] = {{"static parts", false, false},
                          {"kinematic body, box made first", true, false},
                          {"kinematic body, balls made first", true, true}};
    struct Ball {
        const char* name;
        Vector3 start;  // the side balls start against their walls and slide down them
        Vector3 rest;   // floor top at y = -2, walls' faces at x = -2 and 2
        std::vector<std::string> touches;
    };
    const Ball balls[] = {{"middle", {0, 0, 0}, {0, -1.6f, 0}, {"Floor"}},
                          {"left", {-1.6f, 0.5f, 0}, {-1.6f, -1.6f, 0}, {"Left", "Floor"}},
                          {"right", {1.6f, 0.5f, 0}, {1.6f, -1.6f, 0}, {"Right", "Floor"}}};
    Kit kit{Dim::D3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime rt;
        std::vector<GameObject*> made;
        auto makeBalls = [&] {
            for (const Ball& b : balls) {
                GameObject* go = kit.Ball(b.name, b.start, 0.4f);
                go->AddComponent<Recorder>();
                made.push_back(go);
            }
        };
        if (c.ballsFirst) makeBalls();
        kit.Container({0, 0, 0}, 4, 4, 0, c.kinematic);
        if (!c.ballsFirst) {
            rt.Tick(kStep);  // the box joins the world first, as the container does in the game
            makeBalls();
        }
        Advance(rt, 3.0);
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(balls[i].name);
            const Vector3 p = made[i]->transform().position();
            EXPECT_NEAR(p.x, balls[i].rest.x, 0.02f);
            EXPECT_NEAR(p.y, balls[i].rest.y, 0.02f);
            EXPECT_EQ(made[i]->GetComponent<Recorder>()->touched, balls[i].touches);
        }
    }
}

}  // namespace
