/*
 * Checks the life of objects and components: the order of their hooks, destruction now or later,
 * weak references, the transform tree and scene searches. Recorder components write tagged hook
 * names to a log, and Ref values show whether an object still exists. Some effects are immediate,
 * such as SetActive and DestroyImmediate, while Destroy takes effect during a Tick, so where the
 * ticks stand in a test matters. As each test has its own Runtime, object counts start from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"

using namespace engine;

namespace {

struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    // A missing log is skipped, since hooks can run before the test has had a chance to set one.
    void Say(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

// Overrides no hook, which makes it the case of a component with no per-frame work.
struct Plain : Component {};

TEST(Object, HooksRunInEngineOrderAndOnlyWhileActive) {
    Runtime rt;
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("a");
    // Switching the object off first leaves time to set log and tag before Awake runs.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->log = &log;
    r->tag = "r";
    EXPECT_TRUE(log.empty());  // an inactive object does not wake its components
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    rt.Tick(0.016);
    rt.Tick(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:Update"}));
    log.clear();
    r->SetEnabled(false);
    rt.Tick(0.016);
    r->SetEnabled(true);
    DestroyImmediate(go);
    // Enabling again repeats OnEnable but not Awake or Start. The tick while disabled logs
    // nothing, and destroying an enabled component disables it first.
    EXPECT_EQ(log, (std::vector<std::string>{"r:OnDisable", "r:OnEnable", "r:OnDisable", "r:OnDestroy"}));
}

TEST(Object, ComponentsWithoutPerFrameHooksStayOffTheUpdateList) {
    Runtime rt;
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Plain>();
    EXPECT_EQ(rt.scene().UpdateListSize(), 0u);
    go->AddComponent<Recorder>();
    EXPECT_EQ(rt.scene().UpdateListSize(), 1u);
    go->SetActive(false);
    // Deactivation takes the component off the list at once, without waiting for a tick.
    EXPECT_EQ(rt.scene().UpdateListSize(), 0u);
}

TEST(Object, DeferredDestroyWaitsForTheEndOfTheFrameAndRefsTestFalseAfterwards) {
    Runtime rt;
    std::vector<std::string> log;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->log = &log;
    r->tag = "child";
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRef(r);
    Ref<Transform> childTransform(&child->transform());

    // Only the parent is destroyed here. The child, its component and its transform must go with
    // it, which the three Refs and the object count check.
    Destroy(parent);
    EXPECT_TRUE(parentRef);  // still here until the frame ends
    EXPECT_TRUE(childRef);
    rt.Tick(0.016);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(childRef.Get(), nullptr);
    EXPECT_EQ(log.back(), "child:OnDestroy");
    EXPECT_EQ(rt.scene().ObjectCount(), 0u);
}

TEST(Object, DelayedDestroyCountsGameTime) {
    Runtime rt;
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    // At half scale a tick of 0.1 s adds 0.05 s of game time, so the 0.5 s are reached on the
    // tenth tick, after 1 s of real time.
    Destroy(go, 0.5f);
    rt.time().timeScale = 0.5f;
    for (int i = 0; i < 9; ++i) rt.Tick(0.1);  // 0.45 s of game time
    EXPECT_TRUE(ref);
    rt.Tick(0.1);
    EXPECT_FALSE(ref);
}

TEST(Object, DestroyingAComponentLeavesTheObject) {
    Runtime rt;
    GameObject* go = GameObject::Create("a");
    auto* p = go->AddComponent<Plain>();
    Ref<Plain> ref(p);
    DestroyImmediate(p);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Plain>(), nullptr);
    // An object cannot be left without its transform, so the call has no effect and the object
    // lives on.
    DestroyImmediate(&go->transform());  // refused
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST(Object, InstanceIdsAreUniqueAndRefsToDifferentObjectsDiffer) {
    Runtime rt;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // An object and its own transform are separate entries with separate ids.
    EXPECT_NE(a->GetInstanceID(), a->transform().GetInstanceID());
    EXPECT_FALSE(Ref<GameObject>(a) == Ref<GameObject>(b));
    EXPECT_TRUE(Ref<GameObject>(a) == Ref<GameObject>(a));
}

TEST(Object, DestroyDuringUpdateWalkIsSafe) {
    // One component destroys a sibling object whose component comes later in the update list.
    struct Killer : Component {
        // The Ref tests false once the victim is gone, so the second tick does not destroy it
        // again.
        Ref<GameObject> victim;
        void Update() override {
            if (victim) DestroyImmediate(victim.Get());
        }
    };
    Runtime rt;
    std::vector<std::string> log;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    // The killer is added before the recorder, so it comes earlier in the update list and acts
    // before b's turn.
    a->AddComponent<Killer>()->victim = b;
    auto* r = b->AddComponent<Recorder>();
    r->log = &log;
    r->tag = "b";
    rt.Tick(0.016);
    rt.Tick(0.016);
    // Not even the first frame may update b: an entry destroyed during the walk has to be skipped
    // when the walk reaches it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:Update"), 0);
    EXPECT_EQ(rt.scene().ObjectCount(), 1u);
}

TEST(Transform, WorldPositionComposesParentsAndSetParentKeepsIt) {
    Runtime rt;
    GameObject* root = GameObject::Create("root");
    root->transform().localPosition = {1, 2, 0};
    root->transform().localRotation = Quaternion::AngleZ(90);
    root->transform().localScale = {2, 2, 1};
    GameObject* child = GameObject::Create("child", &root->transform());
    child->transform().localPosition = {1, 0, 0};
    // Scale comes first, then rotation, then the offset: (1,0) doubles to (2,0), turns by 90
    // degrees to (0,2) and moves by (1,2) to (1,4).
    const Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);

    child->transform().SetParent(nullptr);
    const Vector3 q = child->transform().position();
    EXPECT_NEAR(q.x, 1, 1e-5);
    EXPECT_NEAR(q.y, 4, 1e-5);
    // Keeping the world pose means the child takes over the parent's turn: its own angle was 0 and
    // is now 90.
    EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(root->transform().childCount(), 0);
    EXPECT_EQ(rt.scene().roots().size(), 2u);
}

TEST(Transform, FindWalksPathsAndSetParentRefusesCycles) {
    Runtime rt;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", &a->transform());
    GameObject* c = GameObject::Create("c", &b->transform());
    // Paths are relative to the transform asked, ".." goes up one level, and a missing part gives
    // null.
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(a->transform().Find("b/x"), nullptr);
    EXPECT_EQ(c->transform().Find("../.."), &a->transform());
#ifdef NDEBUG
    // c is a grandchild of a, so this would close a loop. It is refused and a stays a root.
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
#endif
}

TEST(Scene, FindsTheFirstActiveObjectOfAClassDepthFirst) {
    Runtime rt;
    GameObject* a = GameObject::Create("a");
    GameObject* a1 = GameObject::Create("a1", &a->transform());
    GameObject* b = GameObject::Create("b");
    auto* inA1 = a1->AddComponent<Plain>();
    auto* inB = b->AddComponent<Plain>();
    // a1 lies deeper than b but under the earlier root, so a depth-first walk meets it first.
    EXPECT_EQ(rt.scene().FindFirstObjectOfType<Plain>(), inA1);
    a->SetActive(false);
    // a1 is still active itself. Its inactive parent is enough to hide it from the search.
    EXPECT_EQ(rt.scene().FindFirstObjectOfType<Plain>(), inB);
    // Passing true includes components on inactive objects, so both are found.
    EXPECT_EQ(rt.scene().FindObjectsOfType<Plain>(true).size(), 2u);
}

}  // namespace
