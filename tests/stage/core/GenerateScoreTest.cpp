/*
 * Checks the fruit generator and the score each on a lone component, then the stage that brings
 * them together. The generator tests set opening thresholds and weights, start a game and draw
 * many fruits; only counted drops, not draws, open further sizes. The score test adds points and
 * searches the component's bytes for the plain totals. The stage tests follow the fixed order of
 * Initialize, GameStart, GameEnd and Clear, and then check what a single drop changes.
 */
#include <algorithm>
// The next-fruit generator, the score's storage and the stage's lifecycle.
#include <cstring>
#include <map>

#include "StageKit.hpp"

using namespace stagekit;

namespace {

using Open = StageController_Generate::StepOpen;
using Ratio = StageController_Generate::StepRatio;

struct Generator : ::testing::Test {
    Runtime rt;
    StageController_Generate* gen = GameObject::Create("Generator")->AddComponent<StageController_Generate>();
    // The data and the seed go in before GameStart, which unlocks the sizes that open at 0 drops.
    // The fixed default seed makes the statistical checks below repeatable.
    void Start(std::vector<Open> opens, std::vector<Ratio> ratios, uint32_t seed = 7) {
        gen->m_stepOpenDatas = std::move(opens);
        gen->m_stepRatioDatas = std::move(ratios);
        gen->SetRandomSeed(seed);
        gen->Initialize();
        gen->GameStart();
    }
};

// Two fruits are drawn at game start and one after every drop (as the drop controller does): with
// the second size opening at 10 drops, the first eleven fruits dropped are all of the first size.
TEST_F(Generator, SizeOpeningAtTenDropsFirstShowsInTheTwelfthFruit) {
    Start({{StepType::Step_0002, 0}, {StepType::Step_0008, 10}},
          {{StepType::Step_0002, 100}, {StepType::Step_0008, 100}});
    // Both fruits are drawn at a count of 0. Drop n then raises the count to n before fruit n + 2
    // is drawn, so the tenth drop unlocks the second size just in time for fruit 12, which is
    // index 11 here.
    std::vector<StepType> dropped{gen->GetGenerateType(), gen->GetGenerateType()};
    for (int drop = 1; drop <= 2000; ++drop) {
        gen->AddGenerateCount();
        dropped.push_back(gen->GetGenerateType());
    }
    for (int i = 0; i < 11; ++i) EXPECT_EQ(dropped[i], StepType::Step_0002) << "fruit " << i + 1;
    int late = 0;
    for (size_t i = 11; i < dropped.size(); ++i) late += dropped[i] == StepType::Step_0008;
    // Equal weights give each size half of the remaining 1991 draws. The standard deviation of
    // that share is about 0.011, so 0.04 allows for chance but not for a wrong weight.
    EXPECT_NEAR(late / double(dropped.size() - 11), 0.5, 0.04);
    // The sum of the weights of the unlocked sizes, 100 + 100, and not of all the sizes listed.
    EXPECT_EQ(gen->m_maxRatio, 200);
    EXPECT_EQ(gen->m_generateCount, 2000);

    gen->GameEnd();
    EXPECT_EQ(gen->m_generateCount, 0);
    EXPECT_EQ(gen->m_maxRatio, 0);
    // Step_0001 is in neither table of this test, so it can only come from the fallback for an
    // empty list.
    EXPECT_EQ(gen->GetGenerateType(), StepType::Step_0001) << "an ended generator has nothing unlocked";
}

TEST_F(Generator, EmptyOrWeightlessDataGivesTheSmallestFruit) {
    struct Case {
        const char* name;
        std::vector<Open> opens;
        std::vector<Ratio> ratios;
    };
    // Each case leaves nothing to draw from: no data, a size whose threshold of 3 is never
    // reached, a total weight of 0, and an open size without a weight. Step_0016 is used so that a
    // wrongly drawn fruit cannot be mistaken for the fallback.
    const Case cases[] = {
        {"Empty", {}, {}},
        {"NothingOpenYet", {{StepType::Step_0016, 3}}, {{StepType::Step_0016, 100}}},
        {"ZeroWeight", {{StepType::Step_0016, 0}}, {{StepType::Step_0016, 0}}},
        {"NoWeightListed", {{StepType::Step_0016, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new generator for each case, so no unlocked size or weight carries over from the one
        // before.
        auto* g = GameObject::Create(c.name)->AddComponent<StageController_Generate>();
        g->m_stepOpenDatas = c.opens;
        g->m_stepRatioDatas = c.ratios;
        g->GameStart();
        for (int i = 0; i < 50; ++i) EXPECT_EQ(g->GetGenerateType(), StepType::Step_0001);
    }
}

TEST_F(Generator, DrawsFollowTheWeightsAndReweightAsSizesOpen) {
    // The first three sizes weigh 100 + 50 + 25 = 175. The fourth adds 175 at five drops, which
    // doubles the total to 350: Step_0001 falls from about 0.57 to 0.29 and Step_0008 takes half.
    Start({{StepType::Step_0001, 0},
           {StepType::Step_0002, 0},
           {StepType::Step_0004, 0},
           {StepType::Step_0008, 5}},
          {{StepType::Step_0001, 100},
           {StepType::Step_0002, 50},
           {StepType::Step_0004, 25},
           {StepType::Step_0008, 175}});
    // Drawing does not advance the drop count, so a whole batch is taken under one set of unlocked
    // sizes.
    auto shares = [&](int draws) {
        std::map<StepType, int> n;
        for (int i = 0; i < draws; ++i) ++n[gen->GetGenerateType()];
        return n;
    };
    const int draws = 70000;
    auto before = shares(draws);
    // count() is used because operator[] would insert the missing size.
    EXPECT_EQ(before.count(StepType::Step_0008), 0u);
    EXPECT_NEAR(before[StepType::Step_0001] / double(draws), 100.0 / 175, 0.01);
    EXPECT_NEAR(before[StepType::Step_0002] / double(draws), 50.0 / 175, 0.01);
    EXPECT_NEAR(before[StepType::Step_0004] / double(draws), 25.0 / 175, 0.01);
    for (int i = 0; i < 5; ++i) gen->AddGenerateCount();
    auto after = shares(draws);
    EXPECT_NEAR(after[StepType::Step_0001] / double(draws), 100.0 / 350, 0.01);
    EXPECT_NEAR(after[StepType::Step_0008] / double(draws), 175.0 / 350, 0.01);
    // A size is appended when it opens, so the latest one stands at the back.
    EXPECT_EQ(gen->m_enableGenerateStepTypeList.back(), StepType::Step_0008);
}

TEST(Score, TriangularPointsSaturateAndNeverSitInMemoryAsPlainNumbers) {
    Runtime rt;
    auto* score = GameObject::Create("Score")->AddComponent<StageController_Score>();
    score->Initialize();
    int32_t want = 0;
    for (int n = 1; n <= 10; ++n) {
        // Adds 1, 3, 6 and so on up to 55, which makes 220; with the large addition below the
        // score is 987,870.
        score->AddScore(n * (n + 1) / 2);
        want += n * (n + 1) / 2;
    }
    // Distinctive totals, so that no unrelated field (an id, a slot, a flag) can match them by chance.
    score->AddScore(987'650);
    score->AddWatermelonCount(54'321);
    EXPECT_EQ(score->GetScore(), want + 987'650);
    EXPECT_EQ(score->GetWatermelonCount(), 54'321);
    // Neither value appears as a plain 32-bit number anywhere in the component.
    const auto* bytes = reinterpret_cast<const unsigned char*>(score);
    for (int32_t plain : {want + 987'650, 54'321}) {
        // Steps by single bytes, so a value at an unaligned position is found too; the bound keeps
        // each four-byte comparison inside the object.
        for (size_t i = 0; i + sizeof plain <= sizeof(StageController_Score); ++i)
            EXPECT_NE(std::memcmp(bytes + i, &plain, sizeof plain), 0) << "plain value at byte " << i;
    }
    // The score is already 987,870, so a plain addition would overflow a signed 32-bit integer,
    // which is undefined behaviour. The total has to stop at the maximum instead.
    score->AddScore(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(score->GetScore(), std::numeric_limits<int32_t>::max());
    // A new game starts from nothing.
    score->Initialize();
    EXPECT_EQ(score->GetScore(), 0);
    EXPECT_EQ(score->GetWatermelonCount(), 0);
}

struct StageLifecycle : StageKit {};

TEST_F(StageLifecycle, BoxHiddenUntilStartControllersInOrderAndClearWithdrawsAll) {
    Stage* s = backgrounds->GenerateStage(BGType::Kitchen);
    ASSERT_TRUE(s);
    // The generator comes first: the drop controller asks it for the first two fruits when it starts.
    ASSERT_GE(s->m_stageControllers.size(), 2u);
    EXPECT_TRUE(dynamic_cast<StageController_Generate*>(s->m_stageControllers[0].Get()));
    EXPECT_TRUE(std::any_of(s->m_stageControllers.begin(), s->m_stageControllers.end(), [](auto& c) {
        return dynamic_cast<StageController_Score*>(c.Get()) != nullptr;
    }));
    // Initialize publishes the stage and its controllers through their Instance() calls but leaves
    // the box hidden and play off; GameStart turns both on.
    s->Initialize();
    EXPECT_EQ(Stage::Instance(), s);
    ASSERT_TRUE(StageController_Generate::Instance());
    ASSERT_TRUE(StageController_Score::Instance());
    EXPECT_FALSE(s->BoxObject()->activeSelf());
    EXPECT_FALSE(s->IsPlay);
    EXPECT_TRUE(s->EnableRevive);
    EXPECT_EQ(s->BGType(), BGType::Kitchen);
    s->GameStart();
    EXPECT_TRUE(s->IsPlay);
    // activeInHierarchy also needs every parent to be active, so this asks for more than the box's
    // own flag.
    EXPECT_TRUE(s->BoxObject()->activeInHierarchy());
    EXPECT_FALSE(StageController_Generate::Instance()->m_enableGenerateStepTypeList.empty());
    int ended = 0;
    // Stands in for the game's own listener and counts the calls, so a stage that reported its end
    // twice would fail.
    StageLinks::Get().GameEnd = [&] { ++ended; };
    s->GameEnd();
    EXPECT_FALSE(s->IsPlay);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(StageController_Generate::Instance()->m_enableGenerateStepTypeList.empty());
    // Taken while the stage is alive. Clear withdraws the instances at once, but the object itself
    // goes during the next tick, and the reference turns false when it does.
    Ref<Stage> ref(s);
    s->Clear();
    EXPECT_FALSE(Stage::Instance());
    EXPECT_FALSE(StageController_Generate::Instance());
    EXPECT_FALSE(StageController_Score::Instance());
    rt.Tick(kFrame);
    EXPECT_FALSE(ref) << "the stage object is destroyed";
}

// Dropping counts toward the generator and moves the fruit under the stage.
TEST_F(StageLifecycle, DropParentsUnderTheStageAndCountsForTheGenerator) {
    ASSERT_TRUE(StartStage());
    ObjectStep* f = Fruit(StepType::Step_0001, {0, 2, 0}, Dim::D3, {0, -5, 0});
    EXPECT_EQ(f->transform().parent(), &stage->transform());
    // The count that opens new sizes rises with the drop itself, not when the next fruit is drawn.
    EXPECT_EQ(StageController_Generate::Instance()->m_generateCount, 1);
    // A dropped fruit may merge straight away, and it keeps the downward speed of 5 it was given.
    EXPECT_TRUE(f->EnableMerge);
    EXPECT_FALSE(f->IsDrop);
    EXPECT_NEAR(f->GetVelocity().y, -5, 1e-4);
    EXPECT_EQ(dropListAdds, 1);
}

}  // namespace
