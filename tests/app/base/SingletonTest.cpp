/*
 * Checks the two ways a manager becomes reachable through Instance. SceneSingleton searches the
 * scene when asked and initialises what it finds, while SingletonObject is known only between its
 * own Initialize and its Clear or destruction. Each test makes its own runtime, so no object
 * carries over to the next.
 */
#include <gtest/gtest.h>

#include "app/base/SceneSingleton.hpp"
#include "support/LogCapture.hpp"

namespace {

// Counts how often it is initialised, so that a repeated wake-up shows.
struct CountingManager : SceneSingleton<CountingManager> {
    int initializations = 0;
    void Initialize() override {
        SceneSingleton::Initialize();
        ++initializations;
    }
};

// Never attached to an object, so looking it up must fail.
struct AbsentManager : SceneSingleton<AbsentManager> {};

struct GameThing : SingletonObject<GameThing> {};

TEST(SceneSingleton, InstanceFindsTheFirstActiveManagerAndInitialisesItOnce) {
    engine::Runtime rt;
    // Created first and switched off before the component is added, so a search that ignored the
    // active state would return this one.
    auto* inactiveObject = engine::GameObject::Create("off");
    inactiveObject->SetActive(false);
    auto* sleeping = inactiveObject->AddComponent<CountingManager>();
    auto* live = engine::GameObject::Create("on")->AddComponent<CountingManager>();

    EXPECT_EQ(CountingManager::Instance(), live);
    EXPECT_EQ(CountingManager::Instance(), live);
    EXPECT_EQ(live->initializations, 1);  // woken once, looked up twice
    EXPECT_EQ(sleeping->initializations, 0);
    EXPECT_TRUE(CountingManager::IsInstance());

    // A destroyed manager is forgotten and the next lookup searches again.
    engine::DestroyImmediate(&live->gameObject());
    EXPECT_FALSE(CountingManager::IsInstance());
    inactiveObject->SetActive(true);
    EXPECT_EQ(CountingManager::Instance(), sleeping);
    // Both the activation and the lookup could wake it; together they must do so exactly once.
    EXPECT_EQ(sleeping->initializations, 1);
}

TEST(SceneSingleton, AMissingManagerIsLoggedByNameAndAnswersNone) {
    testbed::LogCapture logs;
    engine::Runtime rt;
    EXPECT_EQ(AbsentManager::Instance(), nullptr);
    EXPECT_TRUE(logs.Contains("AbsentManager"));
}

TEST(SingletonObject, IsPublishedByInitializeAndWithdrawnByClear) {
    engine::Runtime rt;
    auto* a = engine::GameObject::Create("a")->AddComponent<GameThing>();
    auto* b = engine::GameObject::Create("b")->AddComponent<GameThing>();
    EXPECT_EQ(GameThing::Instance(), nullptr);  // no lookup: only Initialize publishes
    a->Initialize();
    EXPECT_EQ(GameThing::Instance(), a);
    b->Initialize();
    // Clear withdraws an object only if it is the published one. Here b has already taken over
    // from a.
    a->Clear();  // an old object's Clear does not withdraw its successor
    EXPECT_EQ(GameThing::Instance(), b);
    b->Clear();
    EXPECT_EQ(GameThing::Instance(), nullptr);
    // Publishes b again, which shows that Clear is not final and lets the next line destroy an
    // object that is still published.
    b->Initialize();
    engine::DestroyImmediate(&b->gameObject());
    EXPECT_EQ(GameThing::Instance(), nullptr);
}

}  // namespace
