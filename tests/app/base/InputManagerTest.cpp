/*
 * Feeds scripted touches to the runtime frame by frame and checks which events InputManager passes
 * to its listeners. Frame puts the touches in `pending`, the hook from SetUp hands them to the
 * runtime's input at the start of the tick, and the listeners write what they receive to a shared
 * log. The later tests call Callback directly to examine the listener table alone, where a removal
 * takes effect at the next tick and an add in the same frame must survive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/InputManager.hpp"
#include "support/TestServices.hpp"

namespace {

using engine::TouchPhase;

struct InputFixture : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    // Must stay below `runtime`: the initialiser creates its object in that runtime, which also
    // owns it, so the pointer is never deleted here.
    InputManager* input = engine::GameObject::Create("input")->AddComponent<InputManager>();
    std::vector<std::string> log;

    // The test function is set on the class, not on this manager, so it would otherwise carry over
    // into the next test.
    void TearDown() override { InputManager::SetOverUITest(nullptr); }

    // One frame with the given touches (index 0 first).
    void Frame(std::vector<engine::Touch> touches) {
        // Has to be set before the tick, because the hook reads it from inside Tick.
        pending = std::move(touches);
        runtime.Tick(1.0 / 60);
    }
    void Listen(int32_t id, const std::string& who) {
        // The same id is used for all three kinds of event, since listeners are kept per kind. `t`
        // and `who` are captured by value because they are gone when the callback runs.
        for (Touch t : {Touch::M1_Down, Touch::M1_Press, Touch::M1_Up})
            input->AddListener(t, id, [this, t, who](engine::Vector2 p) {
                // An entry reads like "a:down@10", with x cut to a whole number.
                log.push_back(who + ":" + Name(t) + "@" + std::to_string(static_cast<int>(p.x)));
            });
    }
    static std::string Name(Touch t) {
        return t == Touch::M1_Down ? "down" : t == Touch::M1_Press ? "press" : "up";
    }
    // Keeps its content until the next Frame, so a bare runtime.Tick repeats the last touches. The
    // tests that tick directly never fill it.
    std::vector<engine::Touch> pending;
    void SetUp() override {
        runtime.AddFrameStartHook([this] {
            // Comes first so that the frame holds only the touches added after it.
            runtime.input().BeginFrame();
            for (auto& t : pending) runtime.input().AddTouch(t);
        });
    }
};

// y is always 100; the tests tell touches apart by x.
engine::Touch T(int finger, float x, TouchPhase phase) {
    return {finger, {x, 100}, {}, phase};
}

TEST_F(InputFixture, ATouchBecomesDownPressesAndUp) {
    Listen(1, "a");
    Frame({T(0, 10, TouchPhase::Began)});
    Frame({T(0, 20, TouchPhase::Moved)});
    Frame({T(0, 20, TouchPhase::Stationary)});
    Frame({T(0, 30, TouchPhase::Ended)});
    // A frame without touches must add nothing, in particular no second "up".
    Frame({});
    EXPECT_EQ(log, (std::vector<std::string>{"a:down@10", "a:press@20", "a:press@20", "a:up@30"}));
}

TEST_F(InputFixture, ATouchThatBeginsOverTheInterfaceYieldsNothingEvenOnThePlayField) {
    Listen(1, "a");
    // Everything left of x = 50 counts as interface. The touch begins at 10 and is rejected for
    // its whole life, so moving to 200 does not bring it back. The next touch starts at 200 and is
    // judged afresh, although it has the same finger number.
    InputManager::SetOverUITest([](int, engine::Vector2 p) { return p.x < 50; });
    Frame({T(0, 10, TouchPhase::Began)});
    Frame({T(0, 200, TouchPhase::Moved)});
    Frame({T(0, 200, TouchPhase::Ended)});
    EXPECT_TRUE(log.empty());
    Frame({T(0, 200, TouchPhase::Began)});
    EXPECT_EQ(log, (std::vector<std::string>{"a:down@200"}));
}

TEST_F(InputFixture, ASecondFingerChangesNothing) {
    Listen(1, "a");
    Frame({T(0, 10, TouchPhase::Began)});
    // The second finger stays at x = 500, so any event taken from it would show up in the log as
    // "@500".
    Frame({T(0, 11, TouchPhase::Stationary), T(1, 500, TouchPhase::Began)});
    Frame({T(0, 12, TouchPhase::Moved), T(1, 500, TouchPhase::Ended)});
    Frame({T(0, 13, TouchPhase::Ended)});
    EXPECT_EQ(log, (std::vector<std::string>{"a:down@10", "a:press@11", "a:press@12", "a:up@13"}));
}

TEST_F(InputFixture, RemovalWaitsForTheEndOfTheFrame) {
    // A listener removed in a frame still hears events dispatched later in that frame.
    input->AddListener(Touch::M1_Down, 5, [this](engine::Vector2) { log.push_back("old"); });
    input->RemoveListener(Touch::M1_Down, 5);
    input->Callback(Touch::M1_Down, {});
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
    runtime.Tick(1.0 / 60);
    input->Callback(Touch::M1_Down, {});
    // Still one entry: the tick has carried out the removal, and the second call reached nobody.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(input->HasListener(Touch::M1_Down, 5));
}

TEST_F(InputFixture, RemoveThenAddInOneFrameKeepsTheNewListener) {
    input->AddListener(Touch::M1_Up, 5, [this](engine::Vector2) { log.push_back("old"); });
    input->RemoveListener(Touch::M1_Up, 5);
    // The removal of id 5 is still waiting at this point. Carried out by id alone at the end of
    // the frame, it would take this new listener with it.
    input->AddListener(Touch::M1_Up, 5, [this](engine::Vector2) { log.push_back("new"); });
    runtime.Tick(1.0 / 60);
    input->Callback(Touch::M1_Up, {});
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));
}

TEST_F(InputFixture, ClearingAllThenAddingInOneFrameKeepsTheNewListener) {
    input->AddListener(Touch::M1_Up, 5, [this](engine::Vector2) { log.push_back("old"); });
    input->RemoveListener(Touch::M1_Up, 5);
    // Clears the table while a removal is also waiting, and neither may reach the listener added
    // next.
    input->ClearAllListener();
    input->AddListener(Touch::M1_Up, 5, [this](engine::Vector2) { log.push_back("new"); });
    runtime.Tick(1.0 / 60);
    input->Callback(Touch::M1_Up, {});
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));
}

TEST_F(InputFixture, AListenerMayRemoveItselfWhileBeingCalledAndKeepsItsPlaceWhenReadded) {
    input->AddListener(Touch::M1_Down, 1, [this](engine::Vector2) {
        log.push_back("first");
        // Runs while the manager is going through its listeners. As the removal waits, the list
        // does not change under the loop and "second" is still called.
        input->RemoveListener(Touch::M1_Down, 1);
    });
    input->AddListener(Touch::M1_Down, 2, [this](engine::Vector2) { log.push_back("second"); });
    input->Callback(Touch::M1_Down, {});
    runtime.Tick(1.0 / 60);
    // Id 1 is added after id 2 and yet is called before it, so an id that returns takes its former
    // place.
    input->AddListener(Touch::M1_Down, 1, [this](engine::Vector2) { log.push_back("first again"); });
    input->Callback(Touch::M1_Down, {});
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first again", "second"}));
}

}  // namespace
