// Fruits: the merge rule, landing, faces, the growth after a merge and body switches, in both worlds.
#include <optional>

#include "StageKit.hpp"

using namespace stagekit;

namespace {

// Drops pairs of fruits in a live scene, steps it frame by frame and compares the recorded
// effects, counts and fruit state with the expected result. StageKit's Fruit() makes a fruit and
// drops it, while skins->Generate() alone leaves it held and without a body. The tests that expect
// a merge start a stage first; those for landing on a shelf and for body switches run without one.
// The physics world is the test parameter, so one test body covers 3D and 2D. Where the state just
// after a merge matters, a loop stops at the first frame that shows a Pop effect.
constexpr float kFloorTop = -6.1667f;  // the Kitchen box's floor

// One row of the rule. An empty `created` has two meanings, a pair that only lands and a
// watermelon pair that vanishes, so `merges` is needed to tell them apart.
struct MergeCase {
    const char* name;
    StepType lower, upper;
    std::optional<StepType> created;  // none: no new fruit
    int points;
    int watermelons;  // game and lifetime count change
    bool merges;
};

const MergeCase kMergeCases[] = {
    {"DifferentSizesOnlyLand", StepType::Step_0004, StepType::Step_0008, std::nullopt, 0, 0, false},
    {"SmallestPair", StepType::Step_0001, StepType::Step_0001, StepType::Step_0002, 1, 0, true},
    {"MelonPairMakesWatermelon", StepType::Step_0512, StepType::Step_0512, StepType::Step_1024, 55, 1, true},
    {"WatermelonPairVanishes", StepType::Step_1024, StepType::Step_1024, std::nullopt, 100, 0, true},
};

struct MergeTable : StageKit, ::testing::WithParamInterface<Dim> {};

TEST_P(MergeTable, MergeRule) {
    for (const MergeCase& c : kMergeCases) {
        SCOPED_TRACE(c.name);
        // All rows share one scene and one recorder, so the records are emptied for each row. This
        // happens before Clear(), so a save, vibration or removal made while clearing would count
        // towards the next row.
        effects.clear();
        saves = vibrations = dropListRemoves = 0;
        // `stage` is null only for the first row; StartStage sets it, and later rows must clear
        // the fruits the row before left behind.
        if (stage) {
            stage->Clear();
            Tick(kFrame);
        }
        ASSERT_TRUE(StartStage());
        // The lifetime count carries over from row to row, so it is compared as a difference.
        // Score and the game's own watermelon count are compared as they stand, which relies on a
        // new game starting them at 0.
        const int lifetimeBefore = users->GetCumulativeWatermelonCount();
        ObjectStep* lowerFruit = skins->Generate(c.lower);
        ObjectStep* upperFruit = skins->Generate(c.upper);
        ASSERT_TRUE(lowerFruit && upperFruit);
        const float rl = Radius(*lowerFruit), ru = Radius(*upperFruit);
        lowerFruit->transform().SetPosition({0, kFloorTop + rl + 0.01f, 0});
        // The lower fruit's top is at floor + 2 * rl + 0.01 and the upper one's underside at floor
        // + 2 * rl + 0.3, so the upper fruit falls through a gap of about 0.29. The 0.05 in x puts
        // it slightly off centre.
        upperFruit->transform().SetPosition({0.05f, kFloorTop + 2 * rl + ru + 0.3f, 0});
        for (ObjectStep* f : {lowerFruit, upperFruit}) {
            f->Drop({});
            // The switch to 2D comes after Drop() and before the first frame, so the pair never
            // moves in the 3D world.
            if (GetParam() == Dim::D2) f->SetRigidbody(false);
        }
        // A merge destroys both fruits, after which the raw pointers must not be used. A Ref tests
        // false once its object is gone.
        Ref<ObjectStep> lower(lowerFruit), upper(upperFruit);

        // Frame by frame until the pops (or 2 s).
        for (int i = 0; i < 100 && EffectsOf(EffectType::Pop).empty(); ++i) rt.Tick(kFrame);
        const auto pops = EffectsOf(EffectType::Pop);
        if (!c.merges) {
            // Without a merge the loop above has used its full 2 s. This gives the pair 3 s in all
            // to land, and the score and saves are read after it.
            Tick(1.0);
            EXPECT_TRUE(pops.empty());
            ASSERT_TRUE(lower && upper);
            EXPECT_TRUE(lower->IsDrop);
            EXPECT_TRUE(upper->IsDrop);
            EXPECT_EQ(Score(), 0);
            EXPECT_EQ(saves, 0);
            continue;
        }
        ASSERT_EQ(pops.size(), 2u);
        EXPECT_FALSE(lower) << "merged fruits are destroyed by the end of the frame";
        EXPECT_FALSE(upper);
        // The two pops mark where the fruits were when they merged, so their midpoint is the
        // expected place of whatever the merge produces.
        const Vector3 middle = (pops[0].position + pops[1].position) * 0.5f;
        // Each pop is drawn at its fruit's width.
        for (const auto& pop : pops) {
            ASSERT_EQ(pop.parameters.size(), 1u);
            EXPECT_NEAR(std::any_cast<float>(pop.parameters[0]), 2 * rl, 1e-4);
        }
        const auto live = LiveFruits();
        if (c.created) {
            ASSERT_EQ(live.size(), 1u);
            ObjectStep* made = live.front();
            EXPECT_EQ(made->StepType(), *c.created);
            EXPECT_NEAR(made->transform().position().x, middle.x, 1e-3);
            EXPECT_NEAR(made->transform().position().y, middle.y, 1e-3);
            // The new fruit may merge again at once, although it has not landed yet. It also stays
            // in the physics world of the pair it came from.
            EXPECT_TRUE(made->EnableMerge);
            EXPECT_FALSE(made->IsDrop);
            EXPECT_EQ(made->m_isRigidbody3D, GetParam() == Dim::D3);
            EXPECT_TRUE(EffectsOf(EffectType::WatermelonPop).empty());
        } else {
            EXPECT_TRUE(live.empty());
            const auto pop = EffectsOf(EffectType::WatermelonPop);
            ASSERT_EQ(pop.size(), 1u);
            EXPECT_NEAR(pop[0].position.x, middle.x, 1e-4);
            EXPECT_NEAR(pop[0].position.y, middle.y, 1e-4);
        }
        // Only making a watermelon counts: the Step_0512 pair gives 1, while the vanishing
        // Step_1024 pair gives 0 here and shows a WatermelonPop instead.
        EXPECT_EQ(EffectsOf(EffectType::WatermelonCreate).size(), static_cast<size_t>(c.watermelons));
        EXPECT_EQ(Score(), c.points);
        EXPECT_EQ(StageController_Score::Instance()->GetWatermelonCount(), c.watermelons);
        EXPECT_EQ(users->GetCumulativeWatermelonCount() - lifetimeBefore, c.watermelons);
        // Saving and vibrating happen once per merge and not once per fruit, while both merged
        // fruits leave the drop list, hence 1, 1 and 2.
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(vibrations, 1);
        EXPECT_EQ(dropListRemoves, 2);
    }
}

TEST_P(MergeTable, NoVibrationWhenHapticsAreOff) {
    users->SetHaptic(false);
    ASSERT_TRUE(StartStage());
    Fruit(StepType::Step_0001, {0, kFloorTop + 0.33f, 0}, GetParam());
    Fruit(StepType::Step_0001, {0.02f, kFloorTop + 1.2f, 0}, GetParam());
    Tick(1.0);
    // Two pops prove that the pair did merge, so the zero below comes from the setting and not
    // from a merge that failed to happen.
    EXPECT_EQ(EffectsOf(EffectType::Pop).size(), 2u);
    EXPECT_EQ(vibrations, 0);
}

// A fruit lands on the bare container only with its centre below y = 0; on another fruit always.
TEST_P(MergeTable, LandingNeedsTheCentreBelowZeroOrAnotherFruit) {
    struct Case {
        const char* name;
        float shelfTop;
        bool stacked;  // a second fruit of another size dropped on the first
        bool firstLands, secondLands;
    };
    const Case cases[] = {
        {"HighShelf", 2.0f, false, false, false},
        {"LowShelf", -3.0f, false, true, false},
        {"FruitOnFruitAboveZero", 2.0f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shelf takes the place of the container, which lets the landing height be chosen
        // freely.
        GameObject* shelf = GameObject::Create("Shelf");
        // The box is 1 high and placed by its centre, so its centre goes 0.5 below the wanted top.
        shelf->transform().localPosition = {0, c.shelfTop - 0.5f, 0};
        if (GetParam() == Dim::D3)
            shelf->AddComponent<BoxCollider>()->size = {6, 1, 2};
        else
            shelf->AddComponent<BoxCollider2D>()->size = {6, 1};
        // On the high shelf the fruit starts at y = 2.7 and comes to rest above 2, so its centre
        // never gets below 0. On the low shelf it starts at -2.3, already below. In the stacked
        // row the first fruit lands too, though the same fruit alone at that height does not.
        ObjectStep* first = Fruit(StepType::Step_0008, {0, c.shelfTop + 0.7f, 0}, GetParam());
        ObjectStep* second =
            c.stacked ? Fruit(StepType::Step_0001, {0.1f, c.shelfTop + 1.8f, 0}, GetParam()) : nullptr;
        Tick(1.5);
        EXPECT_EQ(first->IsDrop, c.firstLands);
        if (second) {
            EXPECT_EQ(second->IsDrop, c.secondLands);
        }
        EXPECT_FALSE(EffectsOf(EffectType::Pop).size());
        // Removed at once, not at the end of a frame, so the next row starts without the old shelf
        // and fruits.
        DestroyImmediate(&first->gameObject());
        if (second) DestroyImmediate(&second->gameObject());
        DestroyImmediate(shelf);
    }
}

TEST_P(MergeTable, AmazedForThreeSecondsThenIdleAndNoChangeOnceLanded) {
    ASSERT_TRUE(StartStage());
    ObjectStep* fruit = Fruit(StepType::Step_0004, {-2, kFloorTop + 0.9f, 0}, GetParam());
    FaceController* face = fruit->FaceController();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->FaceType, FaceType::Idle);
    EXPECT_EQ(fruit->m_faceRenderer->sprite->name(), "face_02_normal01");
    int frames = 0;
    while (face->FaceType != FaceType::Amazed && frames < 100) rt.Tick(kFrame), ++frames;
    ASSERT_EQ(face->FaceType, FaceType::Amazed) << "the first touch amazes";
    EXPECT_TRUE(fruit->IsDrop);
    EXPECT_EQ(fruit->m_faceRenderer->sprite->name(), "face_02_good");
    // The two ticks bracket the 3 s limit: still Amazed at 2.9 s, Idle again by 3.1 s.
    Tick(2.9);
    EXPECT_EQ(face->FaceType, FaceType::Amazed);
    Tick(0.2);
    EXPECT_EQ(face->FaceType, FaceType::Idle);
    EXPECT_EQ(fruit->m_faceRenderer->sprite->name(), "face_02_normal01");

    // Landed: a fruit of another size falling on it changes nothing.
    ObjectStep* other =
        Fruit(StepType::Step_0001, {-2, fruit->transform().position().y + 1.5f, 0}, GetParam());
    // The wait ends when the second fruit lands on the first, which is the touch that could
    // wrongly amaze the first one again.
    for (int i = 0; i < 100 && !other->IsDrop; ++i) rt.Tick(kFrame);
    ASSERT_TRUE(other->IsDrop);
    EXPECT_EQ(other->FaceController()->FaceType, FaceType::Amazed);
    EXPECT_EQ(face->FaceType, FaceType::Idle);

    fruit->End(TweenPlayType::Once);
    EXPECT_EQ(face->FaceType, FaceType::Sad);
    EXPECT_EQ(fruit->m_faceRenderer->sprite->name(), "face_02_bad");
    // Longer than the 3 s after which Amazed ends, so a timeout that also applied to Sad would
    // show.
    Tick(3.5);
    EXPECT_EQ(face->FaceType, FaceType::Sad) << "only Amazed times out";
}

TEST_P(MergeTable, MergedFruitGrowsFromNothingWhileHeavilyDamped) {
    ASSERT_TRUE(StartStage());
    Fruit(StepType::Step_0001, {1, kFloorTop + 0.33f, 0}, GetParam());
    Fruit(StepType::Step_0001, {1.02f, kFloorTop + 1.2f, 0}, GetParam());
    for (int i = 0; i < 100 && EffectsOf(EffectType::Pop).empty(); ++i) rt.Tick(kFrame);
    auto live = LiveFruits();
    ASSERT_EQ(live.size(), 1u);
    ObjectStep* made = live.front();
    const bool is3D = GetParam() == Dim::D3;
    // Read through lambdas because the values change with each tick; the m_cur members are the
    // fruit's live body and collider in its current world.
    auto radius = [&] { return is3D ? made->m_curCollider3D->radius : made->m_curCollider2D->radius; };
    auto drag = [&] { return is3D ? made->m_curRigidbody3D->drag : made->m_curRIgidbody2D->drag; };
    const float full = Radius(*made);
    const ScaleCollider& grow = *made->m_scaleCollider;
    ASSERT_TRUE(grow.enabled());
    // One frame of growth has run in the merge frame.
    EXPECT_NEAR(radius(), full * kFrame / grow.m_scaleTime, 1e-4);
    // Radius and drag both change linearly with time: the radius from 0 to full over m_scaleTime,
    // the drag from 20 down to kMergeDrag over m_dragTime. After one frame each has gone kFrame
    // divided by its own time of the way.
    EXPECT_NEAR(drag(), 20 + (ObjectStep::kMergeDrag - 20) * kFrame / grow.m_dragTime, 1e-3);
    float lastRadius = radius(), lastDrag = drag();
    // Starts at kFrame because the merge frame already ran one step, and runs 0.1 s past
    // m_dragTime so that the end values are reached. Equal neighbours are allowed, since a value
    // stays put once it has arrived.
    for (double t = kFrame; t < grow.m_dragTime + 0.1; t += kFrame) {
        rt.Tick(kFrame);
        EXPECT_GE(radius(), lastRadius);
        EXPECT_LE(drag(), lastDrag);
        lastRadius = radius();
        lastDrag = drag();
    }
    EXPECT_FLOAT_EQ(radius(), full);
    EXPECT_FLOAT_EQ(drag(), ObjectStep::kMergeDrag);
    EXPECT_FALSE(grow.enabled()) << "the growth switches itself off";
    Tick(3.0);
    // m_rigidbody3D and m_rigidbody2D hold the template's settings, to which the live body's drag
    // must return.
    const float templateDrag = is3D ? made->m_rigidbody3D->drag : made->m_rigidbody2D->drag;
    EXPECT_FLOAT_EQ(drag(), templateDrag) << "the merge drag lasts 3 seconds";

    // Started by hand: radius 0 and drag 20 at once.
    made->ActiveScaleCollider();
    EXPECT_EQ(radius(), 0.0f);
    EXPECT_EQ(drag(), 20.0f);
}

TEST_P(MergeTable, BodySwitchKeepsVelocitySpinAndMass) {
    ObjectStep* fruit = Fruit(StepType::Step_0016, {0, 3, 0}, GetParam(), {1.5f, -2.0f, 0});
    const bool is3D = GetParam() == Dim::D3;
    if (is3D)
        fruit->m_curRigidbody3D->SetAngularVelocity({0, 0, 90});
    else
        fruit->m_curRIgidbody2D->SetAngularVelocity(90);
    // Goes to the other world, back, and over again, so both directions are covered whichever
    // world the test starts in. No frame runs between switches, so gravity cannot change the
    // velocity being compared.
    for (bool to3D : {!is3D, is3D, !is3D}) {
        SCOPED_TRACE(to3D ? "to 3D" : "to 2D");
        fruit->SetRigidbody(to3D);
        EXPECT_EQ(fruit->m_isRigidbody3D, to3D);
        EXPECT_EQ(static_cast<bool>(fruit->m_curRigidbody3D), to3D);
        EXPECT_EQ(static_cast<bool>(fruit->m_curRIgidbody2D), !to3D);
        // The old body must be gone as soon as SetRigidbody returns, because two bodies would both
        // drive the fruit.
        EXPECT_EQ(fruit->gameObject().GetComponents<Rigidbody>().size() +
                      fruit->gameObject().GetComponents<Rigidbody2D>().size(),
                  1u);
        EXPECT_NEAR(fruit->GetVelocity().x, 1.5f, 1e-4);
        EXPECT_NEAR(fruit->GetVelocity().y, -2.0f, 1e-4);
        const float spin =
            to3D ? fruit->m_curRigidbody3D->angularVelocity().z : fruit->m_curRIgidbody2D->angularVelocity();
        EXPECT_NEAR(spin, 90, 1e-3);
        const float mass = to3D ? fruit->m_curRigidbody3D->mass : fruit->m_curRIgidbody2D->mass;
        // Step_0016 has size index 4, as 2 to the power 4 is 16, so a template mass of 1 gives 5.
        EXPECT_FLOAT_EQ(mass, 1 + 4) << "template mass plus the size index";
        const float radius = to3D ? fruit->m_curCollider3D->radius : fruit->m_curCollider2D->radius;
        EXPECT_FLOAT_EQ(radius, Radius(*fruit));
    }
    const float x0 = fruit->transform().position().x;
    rt.Tick(kFrame);
    // At 1.5 units a second, one frame of 0.02 s moves it 0.03. Only x is checked, since gravity
    // acts on y.
    EXPECT_NEAR(fruit->transform().position().x - x0, 1.5f * kFrame, 0.01f) << "it moves on as it moved";
}

TEST_P(MergeTable, HeldFruitHasNoBodyAndNeverMerges) {
    ASSERT_TRUE(StartStage());
    ObjectStep* held = skins->Generate(StepType::Step_0001);
    held->transform().SetPosition({0, kFloorTop + 0.33f, 0});
    // Same size and same column, starting 0.67 above the held fruit, so the two would meet and
    // merge if a held fruit could.
    Fruit(StepType::Step_0001, {0, kFloorTop + 1.0f, 0}, GetParam());
    Tick(1.0);
    EXPECT_FALSE(held->m_curRigidbody3D || held->m_curRIgidbody2D);
    EXPECT_FALSE(held->EnableMerge);
    EXPECT_FALSE(held->IsDrop);
    EXPECT_TRUE(EffectsOf(EffectType::Pop).empty());
}

INSTANTIATE_TEST_SUITE_P(Worlds, MergeTable, ::testing::Values(Dim::D3, Dim::D2), DimName);

}  // namespace
