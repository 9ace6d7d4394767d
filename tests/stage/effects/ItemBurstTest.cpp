// The hammer of the Burst item: its clip's events, the smash, and reuse without double reactions.
#include <gtest/gtest.h>

#include "EffectFixture.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "stage/EffectItemBurst.hpp"
#include "stage/StageLinks.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace effecttest;

// Follows the Burst hammer from Generate to its return to the pool, driven by the events of its
// own clip. Swing generates it for a fruit and a width, listens on its receiver and plays it; the
// tests then step time and compare the events with what happened to the fruit, the camera and the
// pool. SetUp puts counters behind the StageLinks calls, so no stage has to run. The members are
// built in the order they are declared, so the services and the runtime exist before the effects
// and the camera.
struct Hammer : ::testing::Test {
    testbed::Services services;
    engine::Runtime rt;
    EffectManager* effects = MakeEffects();
    engine::GameObject* camera = engine::GameObject::Create("CameraRig");
    std::vector<std::string> events;  // what the clip's receiver heard
    int removed = 0, haptics = 0;

    void SetUp() override {
        ShakeManager::Instance()->SetMainCamera(&camera->transform());
        camera->transform().localPosition = {0, 0, -10};
        StageLinks::Get().RemoveFruit = [this](engine::GameObject& fruit) {
            ++removed;
            // Destroy takes effect at the end of the frame, so the fruit still exists while the
            // code that asked for its removal finishes.
            engine::Destroy(&fruit);
        };
        StageLinks::Get().VibrateHeavy = [this] { ++haptics; };
    }

    engine::GameObject* Fruit(engine::Vector3 at) {
        auto* fruit = engine::GameObject::Create("Fruit");
        fruit->transform().localPosition = at;
        return fruit;
    }
    Effect_ItemBurst* Swing(engine::GameObject* fruit, float width) {
        auto* hammer =
            dynamic_cast<Effect_ItemBurst*>(effects->Generate(EffectType::Item_Burst, {fruit, width}));
        EXPECT_NE(hammer, nullptr);
        if (!hammer) return nullptr;
        // A callback is added on each swing, also when the pool hands out the same hammer again.
        // The reuse test expects one of each event per swing, so callbacks from earlier swings
        // must be gone by then.
        hammer->m_receiver->AddCallback(this, [this](const std::string& name) {
            if (name == "Shake" || name == "Burst" || name == "End") events.push_back(name);
        });
        hammer->Play();
        return hammer;
    }
};

TEST_F(Hammer, TheClipShakesSmashesAndEndsOnceEachInOrder) {
    engine::GameObject* fruit = Fruit({1.5f, -2, 0});
    // The reference turns false once the fruit is destroyed, which the plain pointer could not
    // show.
    engine::Ref<engine::GameObject> fruitRef(fruit);
    Effect_ItemBurst* hammer = Swing(fruit, 2.4f);
    ASSERT_NE(hammer, nullptr);
    EXPECT_EQ(hammer->transform().position(), (engine::Vector3{1.5f, -2, 0})) << "placed on the fruit";
    ASSERT_FALSE(hammer->m_burstImages.empty());
    EXPECT_EQ(hammer->m_burstImages[0]->sprite->name(), "hm01");

    // Before the impact nothing has happened to the fruit.
    RunUntil(rt, 0.25, [] { return false; });
    EXPECT_TRUE(fruitRef);
    EXPECT_EQ(hammer->m_burstImages[0]->sprite->name(), "hm03");
    EXPECT_TRUE(events.empty());

    const double took = RunUntil(rt, 2, [&] { return !InUse(hammer); });
    // The first 0.25 s have already been run, so they are added to get the length of the whole
    // swing, about 0.65 s.
    EXPECT_NEAR(took + 0.25, 0.65, 0.03);
    EXPECT_EQ(events, (std::vector<std::string>{"Shake", "Burst", "End"}));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(haptics, 1);
    EXPECT_FALSE(fruitRef) << "the smashed fruit is gone";

    // The pop shows where the fruit was, at the fruit's size.
    auto pops = effects->GetUseEffects(EffectType::Pop);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->transform().position(), (engine::Vector3{1.5f, -2, 0}));
    // A pop's scale is the fruit's width over the pop's default width, which is 1 in the shipped
    // template, so 2.4 comes through unchanged.
    EXPECT_FLOAT_EQ(pops[0]->transform().localScale.x, 2.4f);

    // Returned: the frames are taken off and the hammer atlas is let go.
    for (auto& r : hammer->m_burstImages) EXPECT_EQ(r->sprite, nullptr);
    EXPECT_EQ(engine::SpriteAtlas::Find(Effect_ItemBurst::kAtlasName), nullptr);
    EXPECT_EQ(camera->transform().localPosition, (engine::Vector3{0, 0, -10})) << "the shake ended at rest";
}

TEST_F(Hammer, AReusedHammerReactsOncePerSwing) {
    for (int swing = 1; swing <= 3; ++swing) {
        SCOPED_TRACE(swing);
        events.clear();
        engine::GameObject* fruit = Fruit({0, 0, 0});
        Effect_ItemBurst* hammer = Swing(fruit, 1.0f);
        ASSERT_NE(hammer, nullptr);
        RunUntil(rt, 2, [&] { return !InUse(hammer); });
        EXPECT_EQ(events, (std::vector<std::string>{"Shake", "Burst", "End"}));
        EXPECT_EQ(removed, swing);
        EXPECT_EQ(haptics, swing);
        EXPECT_EQ(effects->GetUseEffects(EffectType::Pop).size(), 1u) << "one pop per swing";
        // The pop is still playing when the hammer returns. Without this the next swing would find
        // no idle pop and build a second one.
        effects->Clear();
    }
    EXPECT_EQ(effects->transform().childCount(), 2) << "one hammer and one pop, reused";
}

TEST_F(Hammer, AFruitThatVanishedBeforeTheImpactStillGetsItsPopAtTheHammer) {
    engine::GameObject* fruit = Fruit({-1, 3, 0});
    Effect_ItemBurst* hammer = Swing(fruit, 1.0f);
    engine::DestroyImmediate(fruit);  // merged away meanwhile
    RunUntil(rt, 2, [&] { return !InUse(hammer); });
    // RemoveFruit must not be called for a fruit that is already gone. The hammer was placed when
    // it was generated, so its own position still tells where the pop belongs.
    EXPECT_EQ(removed, 0);
    auto pops = effects->GetUseEffects(EffectType::Pop);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->transform().position(), (engine::Vector3{-1, 3, 0}));
}

}  // namespace
