// Reward coins flying to the status bar through the real effect pool: each coin is credited as it
// arrives, exactly once, and coins whose effects are cleared mid-flight stay pending.
#include <gtest/gtest.h>

#include "EffectFixture.hpp"
#include "player/PlayerFixture.hpp"

namespace {

using namespace effecttest;

// Gives rewards through `resources` and follows the gold from pending to credited while the
// effects fly. ReceiveReward puts the coins into the delayed gold and starts the effects, and an
// arriving effect moves its share into the gold. The tests step frames and compare both amounts
// with the number of effects still in use. SetUp supplies fixed target points where the status bar
// and profile corner would be, and a test may replace them before giving a reward.
struct CoinFly : playertest::PlayerFixture {
    EffectManager* effects = nullptr;
    // The gold held after launch, which need not be 0, so totals are measured from here.
    int32_t start = 0;

    void SetUp() override {
        Launch();
        effects = MakeEffects();
        // The interface effect layer: view pixels outside, 100 pixels per unit inside.
        auto* layer = engine::GameObject::Create("InterfaceEffects");
        layer->transform().localScale = {100, 100, 1};
        effects->SetInterfaceLayer(&layer->transform());
        PlayerLinks::Get().MoneyTarget = [] {
            return std::optional<engine::Vector3>(engine::Vector3{900, 1800, 0});
        };
        PlayerLinks::Get().ProfileTarget = [] {
            return std::optional<engine::Vector3>(engine::Vector3{120, 1800, 0});
        };
        start = users->GetGold();
    }
    size_t Flying() const { return effects->GetUseEffects(EffectType::Resource_SpreadFly).size(); }
    // Credited plus pending coins since SetUp. An arrival moves coins from one part to the other,
    // so this total must not change while they fly.
    int32_t Owed() const { return users->GetGold() + users->GetDelayedGold() - start; }
    engine::Transform* Giver() {
        auto* t = &engine::GameObject::Create("RewardButton")->transform();
        t->localPosition = {540, 700, 0};
        return t;
    }
};

TEST_F(CoinFly, EachCoinIsCreditedOnceWhenItArrives) {
    struct Case {
        int32_t coins;
        size_t effects;
    };
    // 25 coins share 10 effects, so an effect can carry more than one coin, and as 25 is not a
    // multiple of 10 the shares cannot all be equal.
    for (const Case& c : {Case{3, 3}, Case{25, 10}, Case{1, 1}}) {
        SCOPED_TRACE(c.coins);
        // Read again for each case, because the gold of earlier cases stays in the account.
        const int32_t before = users->GetGold();
        resources->ReceiveReward(Giver(), RewardType::Gold_02, c.coins);
        ASSERT_EQ(Flying(), c.effects);
        EXPECT_EQ(users->GetGold(), before) << "nothing is credited before a coin arrives";
        EXPECT_EQ(users->GetDelayedGold(), c.coins);
        for (Effect* e : effects->GetUseEffects(EffectType::Resource_SpreadFly))
            EXPECT_EQ(e->transform().parent(), effects->InterfaceLayer());

        // Gold rises exactly as effects land, never ahead of them.
        int32_t credited = 0;
        // The frame limit ends the loop if an effect never arrives; the check for 0 flying after
        // it then fails.
        for (int frame = 0; frame < 600 && Flying() > 0; ++frame) {
            const size_t flyingBefore = Flying();
            rt->Tick(kFrame);
            const int32_t now = users->GetGold() - before;
            // A frame in which the number of effects did not drop must leave the gold unchanged.
            // The amount per arrival is left open here, and the total is checked after the loop.
            if (Flying() == flyingBefore) EXPECT_EQ(now, credited) << "credit without an arrival";
            credited = now;
        }
        EXPECT_EQ(Flying(), 0u);
        EXPECT_EQ(users->GetGold(), before + c.coins);
        EXPECT_EQ(users->GetDelayedGold(), 0);
        // Time for a late or repeated arrival report to show up as extra gold.
        Tick(2);
        EXPECT_EQ(users->GetGold(), before + c.coins) << "no second credit";
    }
}

TEST_F(CoinFly, CoinsClearedMidFlightStayPendingAndAreNeverCountedTwice) {
    resources->ReceiveReward(Giver(), RewardType::Gold_04, 25);
    Tick(0.2);  // still bursting out
    ASSERT_EQ(Flying(), 10u);
    effects->Clear();  // a game starts: every effect goes back
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(users->GetGold(), start);
    EXPECT_EQ(users->GetDelayedGold(), 25) << "the coins in flight are kept";
    Tick(3);
    EXPECT_EQ(users->GetGold(), start) << "a cleared effect never reports an arrival";

    // New coins reuse the cleared effects (and their ids) before the lobby settles the old ones.
    resources->ReceiveReward(Giver(), RewardType::Gold_01, 5);
    // 25 coins still pending from the cleared effects plus the 5 new ones. If a reused effect also
    // reported its old load, coins would be credited that it no longer carries.
    EXPECT_EQ(Owed(), 30);
    for (int frame = 0; frame < 600 && Flying() > 0; ++frame) {
        rt->Tick(kFrame);
        EXPECT_EQ(Owed(), 30) << "coins move from pending to gold, none made or lost";
    }
    // Once the new coins have landed, gold is start + 5 with 25 pending; settling moves those 25
    // over and leaves nothing pending.
    users->SyncDelayedGold();  // the lobby
    EXPECT_EQ(users->GetGold(), start + 30);
    EXPECT_EQ(users->GetDelayedGold(), 0);
}

TEST_F(CoinFly, CoinsWithoutAStatusBarAreCreditedAtOnce) {
    // Replaces the target set in SetUp with an empty one, meaning there is nowhere to fly to. The
    // coins must then skip the pending stage.
    PlayerLinks::Get().MoneyTarget = [] { return std::optional<engine::Vector3>(); };
    resources->ReceiveReward(Giver(), RewardType::Gold_03, 7);
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(users->GetGold(), start + 7);
    EXPECT_EQ(users->GetDelayedGold(), 0);
}

TEST_F(CoinFly, ItemRewardsFlyTheirIconToTheProfileCorner) {
    resources->ReceiveReward(Giver(), RewardType::Change, 2);
    auto flying = effects->GetUseEffects(EffectType::Resource_ItemFly);
    // Two items still fly as a single icon.
    ASSERT_EQ(flying.size(), 1u);
    Effect* icon = flying[0];
    // RunUntil gives -1 if the time runs out, which the next check catches. The position is read
    // after the effect has gone out of use, when it must still be where it arrived.
    const double took = RunUntil(*rt, 10, [&] { return !InUse(icon); });
    EXPECT_GT(took, 0);
    EXPECT_LE(engine::Vector3::Distance(icon->transform().position(), {120, 1800, 0}), 1.0f);
    EXPECT_EQ(icon->transform().parent(), &effects->transform()) << "back under the pool when done";
}

}  // namespace
