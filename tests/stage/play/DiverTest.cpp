// The diver variant: the diver of the held size carries the fruit, and it is released only on the
// diver's "Drop" animation event.
#include "PlayKit.hpp"
#include "engine/render/Animation.hpp"
#include "stage/DiverFruit.hpp"
#include "stage/StageController_Drop_Ads.hpp"
#include "stage/StageController_Generate.hpp"

using namespace playkit;

namespace {

// Offers two ways to a diver stage: BuildDiverStage makes one by hand, where the test sends the
// animation events itself, and the inherited StartReady loads a real one, where the clips send
// them.
struct DiverPlay : PlayKit {
    StageController_Drop_Ads* ads = nullptr;
    std::vector<AnimatorReceiver*> receivers;

    // A bare stage: a generator that always gives the smallest size, the diver drop controller, a
    // diver per size and no grow-in tween (the hand is ready as soon as a fruit is in it).
    void BuildDiverStage() {
        GameObject* root = GameObject::Create("DiverStage");
        stage = root->AddComponent<Stage>();
        auto* generate = root->AddComponent<StageController_Generate>();
        ads = root->AddComponent<StageController_Drop_Ads>();
        // The release speed the first test expects back as a y velocity of -7.
        ads->m_dropPower = 7;
        ads->m_firstParent = &GameObject::Create("FirstParent", &root->transform())->transform();
        ads->m_secondParent = &GameObject::Create("SecondParent", &root->transform())->transform();
        ads->m_generate = &GameObject::Create("Generator", &root->transform())->transform();
        ads->m_divingBoard = GameObject::Create("Board", &root->transform());
        // One diver per size, in size order: receivers[i] sits on m_divers[i], and both are
        // indexed by the held fruit's StepType.
        for (int i = 0; i < 11; ++i) {
            GameObject* diver = GameObject::Create("Diver" + std::to_string(i), &root->transform());
            receivers.push_back(diver->AddComponent<AnimatorReceiver>());
            ads->m_divers.emplace_back(diver);
        }
        stage->m_stageControllers = {Ref<Component>(generate), Ref<Component>(ads)};
        // Everything is wired before these two calls. The test expects a fruit ready in the hand
        // straight after them, without a tick.
        stage->Initialize();
        stage->GameStart();
    }
};

// No frame runs until the final cleanup, so each change seen here comes directly from Drop or
// Receive and not from elapsed time.
TEST_F(DiverPlay, FruitLeavesOnlyOnTheDiversDropEvent) {
    BuildDiverStage();
    ASSERT_EQ(StageController_Drop::Instance(), ads);
    ASSERT_TRUE(ads->EnableDrop());
    ObjectStep* held = ads->FirstObject();
    ASSERT_TRUE(held);
    const size_t index = static_cast<size_t>(held->StepType());
    EXPECT_FALSE(held->gameObject().activeSelf()) << "the diver carries the fruit";
    for (size_t i = 0; i < ads->m_divers.size(); ++i)
        EXPECT_EQ(ads->m_divers[i]->activeSelf(), i == index) << i;
    // The literal holds only for the smallest size, so this also relies on the generator having
    // given it.
    EXPECT_EQ(StageController_Drop_Ads::ClipName("Diving", index), "Diving0001");

    receivers[index]->Receive("Drop");  // before any dive: ignored
    EXPECT_EQ(ads->DropCount(), 0);

    // Drop only starts the dive: the board disappears and the dive is pending, but the fruit stays
    // in the hand and out of the drop list.
    ads->Drop();
    EXPECT_TRUE(ads->IsDivePending());
    EXPECT_FALSE(ads->m_divingBoard->activeSelf());
    EXPECT_EQ(ads->DropCount(), 0) << "not released before the event";
    EXPECT_EQ(ads->FirstObject(), held);

    receivers[index]->Receive("Splash");  // other events do not count
    EXPECT_EQ(ads->DropCount(), 0);
    // The release happens inside this call: the fruit joins the list, is shown again, and the
    // board returns.
    receivers[index]->Receive("Drop");
    ASSERT_EQ(ads->DropCount(), 1);
    EXPECT_EQ(ads->DropList()[0], held);
    EXPECT_TRUE(held->gameObject().activeSelf());
    EXPECT_TRUE(ads->m_divingBoard->activeSelf());
    // Exact equality works because no tick has passed in which gravity could change the speed.
    EXPECT_FLOAT_EQ(held->GetVelocity().y, -7.0f);
    EXPECT_NE(ads->FirstObject(), held);

    // The next fruit has the same size, so this receiver belongs to its diver too. Only the lack
    // of a pending dive holds the fruit back.
    receivers[index]->Receive("Drop");  // a repeated event must not release the next fruit
    EXPECT_EQ(ads->DropCount(), 1);
    // Clear stops the stage, and the tick lets the end of the frame destroy it.
    stage->Clear();
    Tick(kFrame);
}

// The KitchenAds stage as shipped: its diver's own dive clip lets the fruit go, at the hand slot,
// before the drop controller's half-second wait brings the next fruit in.
TEST_F(DiverPlay, KitchenAdsDropsTheFruitThroughItsDiversDive) {
    // Without a saved game the stage starts fresh instead of restoring fruits.
    users->ClearStageData();
    StartReady(BGType::KitchenAds);
    ads = dynamic_cast<StageController_Drop_Ads*>(Drop());
    ASSERT_TRUE(ads) << "KitchenAds plays with the diver drop controller";
    ASSERT_EQ(ads->m_divers.size(), 11u);
    ASSERT_EQ(ads->m_diverTweens.size(), 11u);
    ASSERT_TRUE(ads->m_divingBoard);

    // Held fruit, diver and clip names are looked up anew in each round, since the next fruit may
    // have another size.
    for (int drop = 0; drop < 3; ++drop) {
        SCOPED_TRACE(drop);
        ObjectStep* held = ads->FirstObject();
        ASSERT_TRUE(held);
        const size_t index = static_cast<size_t>(held->StepType());
        GameObject& diver = *ads->m_divers[index];
        EXPECT_TRUE(diver.activeInHierarchy());
        auto* animation = diver.GetComponent<Animation>();
        ASSERT_TRUE(animation);
        EXPECT_TRUE(animation->IsPlaying(StageController_Drop_Ads::ClipName("Idle", index)));
        auto* carried = diver.GetComponentInChildren<DiverFruit>(true);
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->m_stepType, held->StepType());
        EXPECT_EQ(carried->m_bodyRenderer->sprite, skins->GetDefaultBody(held->StepType()))
            << "the diver carries the skin's fruit of the held size";

        // Copied before the drop, as the point the released fruit is compared with.
        const Vector3 hand = ads->m_firstParent->position();
        // Read again for each drop, because merging can shrink the list between rounds.
        const int before = ads->DropCount();
        ads->Drop();
        EXPECT_TRUE(animation->IsPlaying(StageController_Drop_Ads::ClipName("Diving", index)));
        EXPECT_FALSE(ads->m_divingBoard->activeSelf());
        double t = 0;
        // Stops on the first frame that shows the release. The 2 second cap turns a missing event
        // into a failed assertion rather than an endless loop.
        while (ads->DropCount() == before && t < 2) {
            rt.Tick(kFrame);
            t += kFrame;
        }
        ASSERT_EQ(ads->DropCount(), before + 1) << "the dive's Drop event never came";
        EXPECT_LT(t, 0.5) << "released after the next fruit was already brought in";
        EXPECT_TRUE(held->gameObject().activeSelf());
        EXPECT_TRUE(ads->m_divingBoard->activeSelf());
        EXPECT_NEAR(held->transform().position().x, hand.x, 0.05);
        // Looser than the x check, since the fruit is already moving down when the loop notices
        // it.
        EXPECT_NEAR(held->transform().position().y, hand.y, 0.3) << "let go where the hand holds the fruit";
        EXPECT_LT(held->GetVelocity().y, 0);
        // The next round needs a ready hand; -1 means it did not become ready in time.
        ASSERT_GE(TicksUntilReady(), 0);
    }
    // Gives the last fruit time to fall before the positions are checked.
    Tick(2);
    // These are the positions of the wall transforms, not the inner faces that the collider bounds
    // would give.
    const float left = ads->m_leftWallCollider->transform().position().x;
    const float right = ads->m_rightWallCollider->transform().position().x;
    // Checks whichever fruits remain, without expecting three, as some may have merged.
    for (ObjectStep* f : ads->DropList()) {
        EXPECT_GT(f->transform().position().x, left);
        EXPECT_LT(f->transform().position().x, right);
        EXPECT_LT(f->transform().position().y, ads->m_firstParent->position().y) << "fell into the box";
    }
    LeaveStage();
}

}  // namespace
