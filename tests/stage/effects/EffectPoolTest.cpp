// The effect pool as the game uses it: the shipped templates, reuse, clearing, timed returns, pops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "EffectFixture.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "stage/EffectFly.hpp"
#include "stage/EffectItemBurst.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace effecttest;
using engine::Vector2;
using engine::Vector3;

// Puts the effect pool through its whole cycle: a manager built by MakeEffects hands out an effect
// with Generate, Play starts it, and stepping the runtime with RunUntil brings it back, which
// InUse reports. What shapes an effect, such as a width, a fruit or a colour, goes to Generate,
// while the start, target and spread of a flight go to Play. Finished effects stay alive as idle
// copies, so the tests compare pointers, child counts and the in-use lists to tell reuse from
// building. Later tests write small templates of their own to watch the random choice between
// several templates of one type.
struct EffectPool : ::testing::Test {
    testbed::Services services;
    engine::Runtime rt;
};

TEST_F(EffectPool, EveryShippedTemplateBuildsAndReturnsItselfWhenDone) {
    testbed::LogCapture log(spdlog::level::warn);
    EffectManager* effects = MakeEffects();
    auto* fruit = engine::GameObject::Create("Fruit");
    fruit->transform().localPosition = {1, 2, 0};

    struct Case {
        EffectType type;
        std::function<bool(Effect*)> isKind;
        Parameters play;
        double earliest, latest;  // seconds of game time until it is back in the pool
    };
    // The hammer's clip shakes the camera through this manager, so it gets a transform to move
    // before the Item_Burst case plays.
    ShakeManager::Instance()->SetMainCamera(&engine::GameObject::Create("CameraRig")->transform());
    // Reference pixels here, the interface effect layer's units that the fly-in templates are made in.
    const Vector3 start{300, 500, 0}, target{800, 1700, 0};
    // The kinds that end on a timer or clip get a window of 0.04 s, such as 0.69 to 0.73 for Pop.
    // The flights get wide ones, which only require that they neither end at once nor hang.
    const std::vector<Case> cases = {
        {EffectType::Pop, [](Effect* e) { return dynamic_cast<Effect_Pop*>(e); }, {}, 0.69, 0.73},
        {EffectType::WatermelonPop, [](Effect* e) { return e->m_time > 0; }, {}, 1.79, 1.83},
        {EffectType::WatermelonCreate, [](Effect* e) { return e->m_time > 0; }, {}, 1.39, 1.43},
        {EffectType::Item_Burst,
         [](Effect* e) { return dynamic_cast<Effect_ItemBurst*>(e); },
         {},
         0.64,
         0.68},
        {EffectType::Resource_Spread,
         [](Effect* e) { return dynamic_cast<Effect_Resource_Spread*>(e); },
         {start, target, Vector2{CoinFly::kBurstNear, CoinFly::kBurstFar}, int32_t{3}},
         0.3,
         3},
        {EffectType::Resource_SpreadFly,
         [](Effect* e) { return dynamic_cast<Effect_Resource_SpreadFly*>(e); },
         {start, target, Vector2{CoinFly::kBurstNear, CoinFly::kBurstFar}, int32_t{3}},
         0.4,
         10},
        {EffectType::Resource_ItemFly,
         [](Effect* e) { return dynamic_cast<Effect_Resource_ItemFly*>(e); },
         {start, target, ItemType::Burst},
         0.2,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.type));
        Parameters generate;
        // The hammer is placed on a fruit and sized to it while it is generated, so both must be
        // known before Play. The other kinds are generated with empty parameters here.
        if (c.type == EffectType::Item_Burst) generate = {fruit, 1.5f};
        Effect* e = effects->Generate(c.type, generate);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(c.isKind(e));
        EXPECT_EQ(e->EffectType(), c.type);
        e->Play(c.play);
        // The limit of 12 s lies above the longest window, 10 s, so an effect that does not come
        // back fails the checks below instead of hanging the test.
        const double took = RunUntil(rt, 12, [&] { return !InUse(e); });
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        EXPECT_TRUE(effects->GetUseEffects(c.type).empty());
        if (c.type == EffectType::Resource_SpreadFly)
            EXPECT_LE(Vector3::Distance(e->transform().position(), target), 0.1f) << "lands on the counter";
        effects->Clear();  // the hammer's pop
    }
    // The capture was opened before MakeEffects, so a warning from loading a template fails the
    // test just as one from playing it does.
    for (const auto& line : log.Lines()) ADD_FAILURE() << "logged: " << line.text;
}

TEST_F(EffectPool, TimedReturnsFollowGameTimeNotRealTime) {
    EffectManager* effects = MakeEffects();
    Effect* pop = effects->Generate(EffectType::Pop, {1.0f});
    pop->Play();
    // Two seconds at scale 0 are far more than the pop's roughly 0.7 s, so a timer running on real
    // time would have returned it by now.
    engine::Time::SetTimeScale(0);
    RunUntil(rt, 2, [] { return false; });
    EXPECT_TRUE(InUse(pop)) << "paused game: the pop waits";
    engine::Time::SetTimeScale(2);
    // RunUntil counts unscaled time here: at double speed the pop's 0.7 s of game time take 0.35
    // s. The full length is still to run, because none of it passed during the pause.
    const double took = RunUntil(rt, 2, [&] { return !InUse(pop); });
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(took, 0.35, 0.02);
}

TEST_F(EffectPool, AReturnedEffectIsReusedAndOnlyAShortfallIsBuilt) {
    EffectManager* effects = MakeEffects();
    // Pops stay children of the manager both in use and idle, so the child count is the number of
    // copies built so far.
    auto copies = [&] { return effects->transform().childCount(); };
    Effect* first = effects->Generate(EffectType::Pop, {1.0f});
    first->Play();
    RunUntil(rt, 1, [&] { return !InUse(first); });
    ASSERT_EQ(copies(), 1);

    // Two pops in one frame with one idle: the idle one, then one new copy.
    Effect* a = effects->Generate(EffectType::Pop, {1.0f});
    Effect* b = effects->Generate(EffectType::Pop, {1.0f});
    EXPECT_EQ(a, first);
    EXPECT_NE(b, first);
    EXPECT_EQ(copies(), 2);
    // Whole vectors are compared, so the list must also keep the order in which the effects were
    // generated.
    EXPECT_EQ(effects->GetUseEffects(EffectType::Pop), (std::vector<Effect*>{a, b}));

    // A reused effect starts afresh: its timed return and particles run again.
    a->Play();
    b->Play();
    auto* juice = a->gameObject().GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(juice, nullptr);
    // One frame is enough for the juice to emit. A reused particle system that had not been
    // restarted would still count zero here.
    rt.Tick(kFrame);
    EXPECT_GT(juice->particleCount(), 0);
    RunUntil(rt, 1, [&] { return !InUse(a) && !InUse(b); });
    EXPECT_FALSE(InUse(a));
    EXPECT_FALSE(InUse(b));
    EXPECT_EQ(copies(), 2) << "nothing is destroyed or rebuilt";
}

TEST_F(EffectPool, ClearTakesBackEveryEffectInUseWithoutReportingTheirEnds) {
    EffectManager* effects = MakeEffects();
    int ended = 0;
    std::vector<Effect*> used;
    // Pop appears twice, so Clear has to take back several copies of one type as well as several
    // types.
    for (EffectType t :
         {EffectType::Pop, EffectType::Pop, EffectType::WatermelonPop, EffectType::Resource_SpreadFly}) {
        Effect* e = effects->Generate(t, {1.0f});
        ASSERT_NE(e, nullptr);
        e->EndCallback = [&](const Parameters&) { ++ended; };
        e->Play({Vector3{5, 5, 0}, Vector3{6, 18, 0}, Vector2{0.5f, 1.5f}});
        used.push_back(e);
    }
    // One frame puts the timers and the flight under way, so Clear interrupts running effects and
    // not ones that have yet to begin.
    rt.Tick(kFrame);
    effects->Clear();
    for (Effect* e : used) {
        EXPECT_FALSE(InUse(e));
        // Whatever parent an effect had while it played, it must hang under the manager again once
        // it is idle.
        EXPECT_EQ(e->transform().parent(), &effects->transform());
        EXPECT_FALSE(e->EndCallback);
    }
    EXPECT_TRUE(effects->GetUseEffects(EffectType::Pop).empty());
    // Three seconds outlast the timed returns, the longest being about 1.8 s for WatermelonPop, so
    // a timer that survived Clear would have fired.
    RunUntil(rt, 3, [] { return false; });
    EXPECT_EQ(ended, 0) << "no stale timer or flight reports an end later";

    // The next requests are served from the cleared effects, with no callback left over.
    Effect* again = effects->Generate(EffectType::Pop, {1.0f});
    // Either of the two cleared pops will do; the test leaves open which idle copy the pool hands
    // out first.
    EXPECT_TRUE(again == used[0] || again == used[1]);
    again->Play();
    RunUntil(rt, 1, [&] { return !InUse(again); });
    EXPECT_EQ(ended, 0);
}

TEST_F(EffectPool, TheEndCallbackRunsOnceWithTheEffectsParameters) {
    EffectManager* effects = MakeEffects();
    Effect* coin = effects->Generate(EffectType::Resource_SpreadFly);
    std::vector<Parameters> calls;
    // The parameters are stored by value, so they can be examined after the callback has returned.
    coin->EndCallback = [&](const Parameters& p) { calls.push_back(p); };
    coin->Play({Vector3{5, 5, 0}, Vector3{5.2f, 5.6f, 0}, Vector2{0.5f, 1.5f}});
    RunUntil(rt, 10, [&] { return !InUse(coin); });
    coin->ReturnEffect();  // a late second return changes nothing
    ASSERT_EQ(calls.size(), 1u);
    // The first parameter is the instance id of the effect's own game object, held as an int32_t.
    // The null check guards the dereference on the next line.
    ASSERT_NE(ParamAt<int32_t>(calls[0], 0), nullptr);
    EXPECT_EQ(*ParamAt<int32_t>(calls[0], 0), coin->gameObject().GetInstanceID());
}

TEST_F(EffectPool, PopIsDrawnAtTheFruitsWidth) {
    EffectManager* effects = MakeEffects();
    auto* pop = dynamic_cast<Effect_Pop*>(effects->Generate(EffectType::Pop, {2.0f}));
    ASSERT_NE(pop, nullptr);
    EXPECT_FLOAT_EQ(pop->transform().localScale.x, 2.0f / pop->m_defaultWidth);
    struct Case {
        float defaultWidth;
        Parameters parameters;
        float scale;
    };
    // The scale is the requested width over the default width, so 4.2 over 0.8 gives 5.25. A
    // missing or negative width and a default width of zero fall back to scale 1, and a width
    // passed as a double is accepted like a float.
    for (const Case& c : {Case{1, {2.0f}, 2}, Case{2, {1.0f}, 0.5f}, Case{0.8f, {4.2f}, 5.25f},
                          Case{1, {}, 1}, Case{0, {2.0f}, 1}, Case{1, {-3.0f}, 1}, Case{1, {2.0}, 2}}) {
        pop->m_defaultWidth = c.defaultWidth;
        pop->Generate(c.parameters);
        EXPECT_FLOAT_EQ(pop->transform().localScale.x, c.scale) << c.defaultWidth;
        EXPECT_FLOAT_EQ(pop->transform().localScale.y, c.scale) << c.defaultWidth;
    }
    // A fruit colour tints the juice of that pop only.
    auto* juice = pop->gameObject().GetComponentInChildren<engine::ParticleSystem>();
    const engine::Color authored = juice->startColor;
    pop->Generate({1.0f, engine::Color{0.2f, 0.8f, 0.1f, 1}});
    EXPECT_EQ(juice->startColor, (engine::Color{0.2f, 0.8f, 0.1f, 1}));
    // Generating without a colour must bring the authored one back; otherwise a reused pop would
    // keep the tint of the fruit before.
    pop->Generate({1.0f});
    EXPECT_EQ(juice->startColor, authored);
}

// Adds a scratch directory for templates written by a test. The process id in its name keeps test
// processes that run side by side out of each other's files.
struct EffectTemplateFiles : EffectPool {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vdd_effects_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override {
        // The template library is shared by the whole process, so what it read from these files is
        // dropped before the files go.
        engine::TemplateLibrary::Get().ClearCache();
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(EffectTemplateFiles, AKindWithSeveralTemplatesPicksOneAtRandomRepeatably) {
    std::vector<std::string> paths;
    for (const char* name : {"PopA", "PopB", "PopC"})
        paths.push_back(Write(std::string(name) + ".json",
                              std::string(R"({"name": ")") + name +
                                  R"(", "components": [{"type": "Effect_Pop", "m_effectType": "Pop"}]})"));
    // This one has an effect component but no m_effectType, and the next has no effect component.
    // Both must be reported by file name without keeping the three good templates from loading.
    paths.push_back(Write("Broken.json", R"({"name": "Broken", "components": [{"type": "Effect"}]})"));
    paths.push_back(Write("Plain.json", R"({"name": "Plain"})"));

    auto draw = [&](uint32_t seed) {
        testbed::LogCapture log;
        EffectManager* effects = MakeEffects(paths, seed);
        EXPECT_TRUE(log.Contains("Broken.json")) << "a template without a type is reported";
        EXPECT_TRUE(log.Contains("Plain.json"));
        std::vector<std::string> names;
        // None of the 90 is returned in between, so each call has to build a copy and choose a
        // template anew.
        for (int i = 0; i < 90; ++i) names.push_back(effects->Generate(EffectType::Pop)->gameObject().name);
        return std::pair{effects, names};
    };
    auto [effects, names] = draw(20240601);
    std::map<std::string, int> counts;
    for (auto& n : names) ++counts[n];
    // An even split would be 30 each, so 15 leaves wide room, and the fixed seed keeps the result
    // the same from run to run.
    for (const char* n : {"PopA", "PopB", "PopC"}) EXPECT_GT(counts[n], 15) << n;

    // Reused copies keep the template they were made from.
    std::map<Effect*, std::string> madeFrom;
    for (Effect* e : effects->GetUseEffects(EffectType::Pop)) madeFrom[e] = e->gameObject().name;
    effects->Clear();
    for (int i = 0; i < 90; ++i) {
        // All 90 copies are idle after Clear, so these 90 requests need no new one. A copy missing
        // from the map would make at() throw and fail the test.
        Effect* e = effects->Generate(EffectType::Pop);
        EXPECT_EQ(e->gameObject().name, madeFrom.at(e));
    }
    // The first manager goes at once, so the second draw does not run beside it. The names were
    // kept as strings and outlive the effects.
    engine::DestroyImmediate(&effects->gameObject());

    EXPECT_EQ(draw(20240601).second, names) << "the same seed makes the same choices";
}

}  // namespace
