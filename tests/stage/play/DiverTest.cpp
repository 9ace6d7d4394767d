// The diver variant: the diver of the held size carries the fruit, and it is released only on the
// diver's "Drop" animation event.
#include "PlayKit.hpp"
#include "engine/render/Animation.hpp"
#include "stage/StageController_Drop_Ads.hpp"
#include "stage/StageController_Generate.hpp"

using namespace playkit;

namespace {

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
        ads->m_dropPower = 7;
        ads->m_firstParent = &GameObject::Create("FirstParent", &root->transform())->transform();
        ads->m_secondParent = &GameObject::Create("SecondParent", &root->transform())->transform();
        ads->m_generate = &GameObject::Create("Generator", &root->transform())->transform();
        ads->m_divingBoard = GameObject::Create("Board", &root->transform());
        for (int i = 0; i < 11; ++i) {
            GameObject* diver = GameObject::Create("Diver" + std::to_string(i), &root->transform());
            receivers.push_back(diver->AddComponent<AnimatorReceiver>());
            ads->m_divers.emplace_back(diver);
        }
        stage->m_stageControllers = {Ref<Component>(generate), Ref<Component>(ads)};
        stage->Initialize();
        stage->GameStart();
    }
};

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
    EXPECT_EQ(StageController_Drop_Ads::ClipName("Diving", index), "Diving0001");

    receivers[index]->Receive("Drop");  // before any dive: ignored
    EXPECT_EQ(ads->DropCount(), 0);

    ads->Drop();
    EXPECT_TRUE(ads->IsDivePending());
    EXPECT_FALSE(ads->m_divingBoard->activeSelf());
    EXPECT_EQ(ads->DropCount(), 0) << "not released before the event";
    EXPECT_EQ(ads->FirstObject(), held);

    receivers[index]->Receive("Splash");  // other events do not count
    EXPECT_EQ(ads->DropCount(), 0);
    receivers[index]->Receive("Drop");
    ASSERT_EQ(ads->DropCount(), 1);
    EXPECT_EQ(ads->DropList()[0], held);
    EXPECT_TRUE(held->gameObject().activeSelf());
    EXPECT_TRUE(ads->m_divingBoard->activeSelf());
    EXPECT_FLOAT_EQ(held->GetVelocity().y, -7.0f);
    EXPECT_NE(ads->FirstObject(), held);

    receivers[index]->Receive("Drop");  // a repeated event must not release the next fruit
    EXPECT_EQ(ads->DropCount(), 1);
    stage->Clear();
    Tick(kFrame);
}

}  // namespace
