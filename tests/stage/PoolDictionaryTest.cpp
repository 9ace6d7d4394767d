/*
 * Exercises a pool that hands out components by kind, reuses returned ones and builds new copies
 * from templates when none is idle. A counting component records the calls the pool makes on it,
 * and the fixture counts the copies built per template, so the tests can tell reuse from creation.
 * Objects go from Generate to Return or Clear and back again, and the tests follow that cycle,
 * including second returns and objects destroyed behind the pool's back. The last fixture swaps
 * the in-memory templates for JSON files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "stage/PoolDictionary.hpp"
#include "support/LogCapture.hpp"

namespace {

// MakePool gives Pop and Burst their templates; Unknown gets none, so it stands for a kind the
// pool cannot build.
enum class Kind : int32_t { Pop = 0, Burst = 1, Unknown = 7 };

struct CountingItem : PoolItem {
    std::string templateName;
    int initialized = 0, generated = 0, cleared = 0;
    bool activeWhenGenerated = false;
    Parameters lastParameters;
    void Initialize() override { ++initialized; }
    void Generate(const Parameters& parameters) override {
        ++generated;
        // Samples the state at the moment of the call, since a check made after Generate returns
        // could not tell whether the object was shown before or after.
        activeWhenGenerated = gameObject().activeInHierarchy();
        // Kept as a copy so that the test can look at the parameters after the call that passed
        // them is over.
        lastParameters = parameters;
    }
    void Clear() override { ++cleared; }
};

// The constant exists for its initializer, which registers the component before the tests run. The
// template files name it as "TestCountingItem".
const bool kRegistered = engine::RegisterComponent<CountingItem>("TestCountingItem");

using Pool = PoolDictionary<Kind, CountingItem>;

struct PoolFixture : ::testing::Test {
    engine::Runtime rt;
    // Declared after the runtime, so it is created while the runtime exists.
    engine::GameObject* owner = engine::GameObject::Create("Manager");
    std::map<std::string, int> built;  // copies made, per template

    Pool::Template Make(const std::string& name) {
        // The function holds the fixture's address to count into "built", so a pool must not
        // outlive its fixture; the tests keep theirs as local variables. The name is captured by
        // value because the argument is gone by the time a copy is made.
        return {name, [this, name](engine::Transform* parent) {
                    ++built[name];
                    auto* item = engine::GameObject::Create(name, parent)->AddComponent<CountingItem>();
                    item->templateName = name;
                    return item;
                }};
    }
    Pool MakePool(uint32_t seed, std::vector<std::string> popTemplates = {"pop"}) {
        Pool::TemplateMap map;
        for (auto& n : popTemplates) map[Kind::Pop].push_back(Make(n));
        map[Kind::Burst].push_back(Make("burst"));
        Pool pool(std::move(map), &owner->transform());
        // A fixed seed makes the choice among several templates the same on every run.
        pool.SetRandomSeed(seed);
        return pool;
    }
    int TotalBuilt() const {
        int n = 0;
        for (auto& [name, count] : built) n += count;
        return n;
    }
};

TEST_F(PoolFixture, AnIdleObjectIsReusedBeforeAnythingNewIsMade) {
    Pool pool = MakePool(1);
    CountingItem* first = pool.Generate(Kind::Pop, {std::any(2.5f)});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().parent(), &owner->transform());
    EXPECT_EQ(first->initialized, 1);
    ASSERT_NE(ParamAt<float>(first->lastParameters, 0), nullptr);
    EXPECT_FLOAT_EQ(*ParamAt<float>(first->lastParameters, 0), 2.5f);
    // Leaves exactly one idle object for the two requests that follow.
    pool.Return(first, true);

    // Two pops in one frame with one idle: the idle one, then one new copy.
    CountingItem* a = pool.Generate(Kind::Pop);
    CountingItem* b = pool.Generate(Kind::Pop);
    EXPECT_EQ(a, first);
    EXPECT_NE(b, first);
    EXPECT_EQ(built["pop"], 2);
    EXPECT_EQ(first->initialized, 1) << "Initialize runs once per object, not per use";
    EXPECT_EQ(first->generated, 2);
    EXPECT_TRUE(a->activeWhenGenerated) << "shown before its Generate runs";

    // Steady use makes nothing new; the last one returned comes out first.
    for (int i = 0; i < 20; ++i) {
        pool.Return(a, true);
        pool.Return(b, true);
        // Idle objects come back last in, first out: a is returned before b, so b is handed out
        // first. Both are out again at the end of each round, ready for the next.
        EXPECT_EQ(pool.Generate(Kind::Pop), b);
        EXPECT_EQ(pool.Generate(Kind::Pop), a);
    }
    EXPECT_EQ(TotalBuilt(), 2);
    EXPECT_EQ(pool.UseCount(), 2u);
}

TEST_F(PoolFixture, ReturnedObjectsAreHiddenUnderTheParentAndCleared) {
    Pool pool = MakePool(1);
    engine::GameObject* elsewhere = engine::GameObject::Create("Stage");
    CountingItem* item = pool.Generate(Kind::Burst);
    ASSERT_NE(item, nullptr);
    // A user may move an object under another parent while it is in use, and the return has to
    // undo that.
    item->transform().SetParent(&elsewhere->transform());

    pool.Return(item, true);
    EXPECT_FALSE(item->gameObject().activeSelf());
    EXPECT_EQ(item->transform().parent(), &owner->transform());
    EXPECT_EQ(item->cleared, 1);
    EXPECT_EQ(pool.IdleCount(Kind::Burst), 1u);
    EXPECT_TRUE(pool.GetUseObjects(Kind::Burst).empty());

    EXPECT_EQ(pool.Generate(Kind::Burst), item);
    EXPECT_TRUE(item->gameObject().activeSelf());
}

TEST_F(PoolFixture, AnObjectIsNeverTakenBackTwice) {
    testbed::LogCapture log;
    Pool pool = MakePool(1);
    CountingItem* item = pool.Generate(Kind::Pop);
    pool.Return(item, true);
    pool.Return(item, true);  // a second return, e.g. a timed return after a Clear
    EXPECT_TRUE(log.Contains("not handed out"));
    // The refused second return must neither list the object twice nor run its Clear again.
    EXPECT_EQ(pool.IdleCount(Kind::Pop), 1u);
    EXPECT_EQ(item->cleared, 1);

    // Otherwise one object would be handed to two requesters at once.
    CountingItem* a = pool.Generate(Kind::Pop);
    CountingItem* b = pool.Generate(Kind::Pop);
    EXPECT_NE(a, b);
}

TEST_F(PoolFixture, ClearTakesBackEverythingHandedOut) {
    Pool pool = MakePool(1);
    CountingItem* pop1 = pool.Generate(Kind::Pop);
    CountingItem* pop2 = pool.Generate(Kind::Pop);
    CountingItem* burst = pool.Generate(Kind::Burst);
    // The list keeps the order in which the objects were handed out.
    EXPECT_EQ(pool.GetUseObjects(Kind::Pop), (std::vector<CountingItem*>{pop1, pop2}));
    EXPECT_EQ(pool.GetUseObjects(Kind::Burst), (std::vector<CountingItem*>{burst}));

    pool.Clear();
    EXPECT_EQ(pool.UseCount(), 0u);
    EXPECT_TRUE(pool.GetUseObjects(Kind::Pop).empty());
    // Each object goes back to the idle list of its own kind, so the two pops do not mix with the
    // burst.
    EXPECT_EQ(pool.IdleCount(Kind::Pop), 2u);
    EXPECT_EQ(pool.IdleCount(Kind::Burst), 1u);
    for (CountingItem* item : {pop1, pop2, burst}) {
        EXPECT_FALSE(item->gameObject().activeSelf());
        EXPECT_EQ(item->cleared, 1);
    }
    pool.Clear();  // nothing handed out: nothing happens
    EXPECT_EQ(pop1->cleared, 1);
}

TEST_F(PoolFixture, ATemplateIsChosenAtRandomForEachNewObjectOnly) {
    const std::vector<std::string> templates = {"pop_a", "pop_b", "pop_c"};
    Pool pool = MakePool(20240601, templates);
    std::vector<CountingItem*> items;
    std::vector<std::string> sequence;
    // Nothing is returned in this loop, so each request makes a new copy and with it a new choice
    // of template.
    for (int i = 0; i < 300; ++i) {
        items.push_back(pool.Generate(Kind::Pop));
        sequence.push_back(items.back()->templateName);
    }
    // About 100 of 300 are expected for each template with a spread of roughly 8, so 60 leaves a
    // wide margin for a fair choice.
    for (auto& name : templates) EXPECT_GT(built[name], 60) << name << " is chosen about a third of the time";

    // The same seed chooses the same way.
    Pool again = MakePool(20240601, templates);
    // The second pool makes 300 copies of its own, so the first pool's objects stay handed out and
    // untouched.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(again.Generate(Kind::Pop)->templateName, sequence[i]) << i;

    // Reused objects keep the template they were made from.
    built.clear();
    std::map<CountingItem*, std::string> madeFrom;
    for (CountingItem* item : items) {
        madeFrom[item] = item->templateName;
        pool.Return(item, true);
    }
    // As many requests as there are idle objects: one more would have to build a new copy.
    for (int i = 0; i < 300; ++i) {
        CountingItem* item = pool.Generate(Kind::Pop);
        // Has to stop the test for a strange object, because the lookup below would otherwise add
        // an empty entry for it.
        ASSERT_TRUE(madeFrom.count(item));
        EXPECT_EQ(item->templateName, madeFrom[item]);
    }
    EXPECT_EQ(TotalBuilt(), 0);
}

TEST_F(PoolFixture, MissingTemplatesAndDestroyedObjects) {
    testbed::LogCapture log;
    Pool pool = MakePool(1);
    EXPECT_EQ(pool.Generate(Kind::Unknown), nullptr);
    EXPECT_TRUE(log.Contains("no template"));

    Pool::TemplateMap failing;
    // A template whose function answers null stands for one that fails to build. The pool must
    // pass the null on and not record it as handed out.
    failing[Kind::Pop].push_back({"broken", [](engine::Transform*) -> CountingItem* { return nullptr; }});
    Pool broken(std::move(failing), &owner->transform());
    EXPECT_EQ(broken.Generate(Kind::Pop), nullptr);
    EXPECT_EQ(broken.UseCount(), 0u);

    // An idle object destroyed by someone else is skipped, and a fresh one made.
    CountingItem* item = pool.Generate(Kind::Pop);
    pool.Return(item, true);
    // The object goes at once and without the pool being told, so its entry there is stale and the
    // pointer must not be used again.
    engine::DestroyImmediate(&item->gameObject());
    CountingItem* fresh = pool.Generate(Kind::Pop);
    ASSERT_NE(fresh, nullptr);
    // One copy is the destroyed object and the other its replacement. The idle count of 0 below
    // shows that the stale entry was dropped as well.
    EXPECT_EQ(built["pop"], 2);
    EXPECT_EQ(pool.IdleCount(Kind::Pop), 0u);
    // A handed-out object destroyed by someone else is passed over by Clear.
    engine::DestroyImmediate(&fresh->gameObject());
    pool.Clear();
    EXPECT_EQ(pool.IdleCount(Kind::Pop), 0u);
}

struct TemplateFileFixture : PoolFixture {
    // Read while the fixture is constructed, before SetUp changes the root, so TearDown can put
    // the old one back.
    std::string previousRoot = engine::Assets::Root();
    // The process id keeps test processes that run side by side out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vdd_pool_" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir / "templates");
        engine::Assets::SetRoot(dir.string());
        // Cleared before and after the test, so that templates loaded under one root are not
        // served under another.
        engine::TemplateLibrary::Get().ClearCache();
    }
    void TearDown() override {
        engine::TemplateLibrary::Get().ClearCache();
        engine::Assets::SetRoot(previousRoot);
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the pool reads it. The directory must exist already; SetUp makes "templates".
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(TemplateFileFixture, TemplatesFromFilesAreBuiltUnderTheParent) {
    testbed::LogCapture log;
    Write("templates/pop.json", R"({"name": "Pop", "components": [{"type": "TestCountingItem"}],
                                    "children": [{"name": "Sparks"}]})");
    Write("templates/plain.json", R"({"name": "Plain"})");
    Pool::TemplateMap map;
    // The path is relative to the asset root set in SetUp.
    map[Kind::Pop].push_back(Pool::Template::FromPath("templates/pop.json"));
    map[Kind::Burst].push_back(Pool::Template::FromPath("templates/plain.json"));
    Pool pool(std::move(map), &owner->transform());

    CountingItem* pop = pool.Generate(Kind::Pop);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->gameObject().name, "Pop");
    EXPECT_EQ(pop->transform().parent(), &owner->transform());
    EXPECT_NE(pop->transform().Find("Sparks"), nullptr);
    EXPECT_EQ(pop->initialized, 1);

    // A template without the pooled component is refused and leaves nothing behind.
    EXPECT_EQ(pool.Generate(Kind::Burst), nullptr);
    EXPECT_TRUE(log.Contains("carries no"));
    // The one child is Pop; Sparks hangs under Pop and is not counted. A leftover Plain object
    // would make it 2.
    EXPECT_EQ(owner->transform().childCount(), 1);
}

}  // namespace
