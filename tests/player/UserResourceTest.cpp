// Coins, hearts, items and rewards, with the coin fly-in effects played by a fake effect system that
// the test lands one coin at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.hpp"

namespace {

using playertest::PlayerFixture;

// Records every coin effect and lands it when told, as the pooled effects would.
struct FakeEffects {
    // One effect in the air: the id reported to the game, the parameters it was started with, and
    // the callback to run when it lands.
    struct Flight {
        int32_t id;
        CoinFly fly;
        std::function<void(const Parameters&)> onEnd;
    };
    std::vector<Flight> flights;
    std::vector<ItemType> items;
    int32_t nextId = 1000;

    // The hooks that record flights and items capture this object, so it must outlive them or the
    // hook table must be cleared first.
    void Install(UserDataManager* users) {
        PlayerLinks::Get().MoneyTarget = [] {
            return std::optional<engine::Vector3>(engine::Vector3{4, 9, 0});
        };
        PlayerLinks::Get().ProfileTarget = [] {
            return std::optional<engine::Vector3>(engine::Vector3{-4, 9, 0});
        };
        PlayerLinks::Get().PlayCoinFly = [this](const CoinFly& fly,
                                                std::function<void(const Parameters&)> onEnd) {
            // The id stored here and the one returned on the next line are the same, because the
            // increment happens after the return value is taken.
            flights.push_back({nextId, fly, std::move(onEnd)});
            return std::optional<int32_t>(nextId++);
        };
        PlayerLinks::Get().PlayItemFly = [this](ItemType item, engine::Vector3, engine::Vector3) {
            items.push_back(item);
        };
    }
    // Landing reports the effect's own id, by which the game finds the coins that belong to it.
    // The flight stays in the list, so a test can land it twice, and at() throws for an index that
    // does not exist.
    void Land(size_t i) { flights.at(i).onEnd(Parameters{flights.at(i).id}); }
};

TEST_F(PlayerFixture, UseGoldSpendsOnlyWhatIsThere) {
    Launch();
    struct Case {
        int32_t gold, price;
        bool ok;
        int32_t left;
    };
    for (const Case& c :
         {Case{50, 50, true, 0}, Case{50, 51, false, 50}, Case{50, 0, true, 50}, Case{0, 1, false, 0}}) {
        // Spending the whole balance first makes each case start from 0, whatever the case before
        // it left.
        users->UseGold(users->GetGold());
        users->AddGold(c.gold);
        int refreshed = 0;
        // The hook is set after the preparation, so it counts the refresh of the tested purchase
        // alone.
        PlayerLinks::Get().SetGoldCount = [&] { ++refreshed; };
        EXPECT_EQ(users->UseGold(c.price), c.ok) << c.gold << " - " << c.price;
        EXPECT_EQ(users->GetGold(), c.left);
        // A refused purchase changes nothing and therefore does not refresh the display.
        EXPECT_EQ(refreshed, c.ok ? 1 : 0);
        // The hook refers to a local variable of this round and must be gone before the next round
        // spends and adds gold.
        PlayerLinks::Get().SetGoldCount = nullptr;
    }
}

TEST_F(PlayerFixture, AddedGoldCountsTowardTheLifetimeTotalAndSaturates) {
    Launch();
    users->AddGold(30);
    users->UseGold(10);
    users->AddGold(5);
    // The balance is 30 - 10 + 5 = 25, while the lifetime total ignores spending and is 30 + 5 =
    // 35.
    EXPECT_EQ(users->GetGold(), 25);
    EXPECT_EQ(users->GetCumulativeGoldCount(), 35);
    // 25 more than INT32_MAX does not fit into 32 bits, so the sum has to be limited before it is
    // stored.
    users->AddGold(INT32_MAX);
    EXPECT_EQ(users->GetGold(), INT32_MAX) << "no wrap to a negative balance";
}

TEST_F(PlayerFixture, TheRefillPeriodStartsWhenTheFirstHeartOfAFullStockIsSpent) {
    Launch();
    ASSERT_EQ(users->GetHeart(), 5);
    const int32_t first = Now();
    // The step down from the full stock of 5 is what stamps the start time.
    users->SetHeart(4);
    EXPECT_EQ(users->GetHeartRefillStartTime(), first);
    // The clock moves on so that a wrongly restarted period would show a different time below.
    Run(60);
    users->SetHeart(3);
    EXPECT_EQ(users->GetHeartRefillStartTime(), first) << "a second heart does not restart it";
}

TEST_F(PlayerFixture, HeartsAreClampedBothWays) {
    Launch();
    int shown = 0;
    PlayerLinks::Get().SetHeartCount = [&] { ++shown; };
    struct Case {
        int32_t write, stored;
    };
    // A write of 10 is cut to the maximum of 5 and one of -1 is raised to 0; the two extreme
    // integers check that the limits hold without overflow.
    for (const Case& c : {Case{5 + 5, 5}, Case{-1, 0}, Case{3, 3}, Case{INT32_MIN, 0}, Case{INT32_MAX, 5}}) {
        users->SetHeart(c.write);
        EXPECT_EQ(users->GetHeart(), c.stored) << c.write;
    }
    // Each of the five writes updates the display, even the first one, which leaves the heart
    // count at 5.
    EXPECT_EQ(shown, 5);
}

TEST_F(PlayerFixture, SpreadSharesAddUpExactlyOverAtMostTenEffects) {
    struct Case {
        int32_t count;
        std::vector<int32_t> shares;
    };
    // From ten coins up, ten effects each get a tenth rounded down and the last also takes the
    // remainder: 25 gives nine shares of 2 and one of 25 - 18 = 7. Below ten there is one effect
    // per coin, and zero or less gives none.
    const std::vector<Case> cases = {
        {25, {2, 2, 2, 2, 2, 2, 2, 2, 2, 7}},
        {3, {1, 1, 1}},
        {10, std::vector<int32_t>(10, 1)},
        {1, {1}},
        {0, {}},
        {-4, {}},
        {109, {10, 10, 10, 10, 10, 10, 10, 10, 10, 19}},
    };
    for (const auto& c : cases) EXPECT_EQ(UserResourceManager::SpreadShares(c.count), c.shares) << c.count;
}

TEST_F(PlayerFixture, AGoldRewardOfThreePlaysThreeOneCoinEffectsCreditedAsEachArrives) {
    Launch();
    FakeEffects effects;
    effects.Install(users);
    auto* chest = engine::GameObject::Create("Chest");
    chest->transform().localPosition = {1, 2, 0};

    resources->ReceiveReward(&chest->transform(), RewardType::Gold_02, 3);
    ASSERT_EQ(effects.flights.size(), 3u);
    for (const auto& f : effects.flights) {
        EXPECT_EQ(f.fly.Coins, 1);
        EXPECT_EQ(f.fly.EffectType, CoinFly::kResource_SpreadFly);
        EXPECT_FLOAT_EQ(f.fly.Start.x, 1);
        // The flight starts at the chest and ends at the position supplied by the MoneyTarget
        // hook, whose x is 4.
        EXPECT_FLOAT_EQ(f.fly.Target.x, 4);
        EXPECT_FLOAT_EQ(f.fly.Range.x, CoinFly::kBurstNear);
        EXPECT_FLOAT_EQ(f.fly.Range.y, CoinFly::kBurstFar);
    }
    EXPECT_EQ(users->GetGold(), 0);
    // Until they land, the coins count as delayed gold, which is saved with the record. The
    // balance rises by one as each effect ends.
    EXPECT_EQ(users->GetDelayedGold(), 3);
    for (size_t i = 0; i < 3; ++i) {
        effects.Land(i);
        EXPECT_EQ(users->GetGold(), static_cast<int32_t>(i) + 1);
    }
    EXPECT_EQ(users->GetDelayedGold(), 0);
    effects.Land(1);  // a second end notice for the same effect credits nothing
    EXPECT_EQ(users->GetGold(), 3);
}

TEST_F(PlayerFixture, CoinsStillInFlightWhenTheGameClosesAreCreditedAtTheNextLobbyEntry) {
    Launch();
    {
        FakeEffects effects;
        effects.Install(users);
        resources->ReceiveReward(nullptr, RewardType::Gold_04, 25);
        ASSERT_EQ(effects.flights.size(), 10u);
        // The shares of 25 are nine times 2 and once 7, so landing the first and the last credits
        // 2 + 7 = 9 and leaves eight effects of 2, or 16 coins.
        effects.Land(0);
        effects.Land(9);  // the 7-coin one
        EXPECT_EQ(users->GetGold(), 9);
        Tick(kFrame);
        // The hooks point into the local fake, which is destroyed at the end of this block, so
        // they are removed while it still exists.
        PlayerLinks::Get() = PlayerLinks{};
    }
    rt.reset();  // closed with eight effects in the air
    Launch();
    EXPECT_EQ(users->GetGold(), 9);
    // The pending coins were stored with the record and survive the restart, although the effects
    // that carried them are gone.
    EXPECT_EQ(users->GetDelayedGold(), 16);
    users->SyncDelayedGold();  // what the lobby entry does
    EXPECT_EQ(users->GetGold(), 25);
    EXPECT_EQ(users->GetDelayedGold(), 0);
    // Each coin is counted once in the lifetime total, whether it arrived by effect or by the
    // lobby sync.
    EXPECT_EQ(users->GetCumulativeGoldCount(), 25);
}

TEST_F(PlayerFixture, AnEffectLandingAfterTheLobbySyncCreditsNothingTwice) {
    Launch();
    FakeEffects effects;
    effects.Install(users);
    resources->ReceiveReward(nullptr, RewardType::Gold_01, 4);
    // The sync credits the pending coins and removes their entries, so the effects that land
    // afterwards find nothing left to pay out.
    users->SyncDelayedGold();
    EXPECT_EQ(users->GetGold(), 4);
    for (size_t i = 0; i < effects.flights.size(); ++i) effects.Land(i);
    EXPECT_EQ(users->GetGold(), 4);
}

TEST_F(PlayerFixture, WithoutAnEffectSystemOrStatusBarCoinsAreCreditedAtOnce) {
    Launch();
    // No hooks are installed yet, so nothing could report a landing. Coins left waiting for one
    // would stay out of the balance until the next sync.
    resources->ReceiveReward(nullptr, RewardType::Gold_03, 25);
    EXPECT_EQ(users->GetGold(), 25);

    FakeEffects effects;
    effects.Install(users);
    PlayerLinks::Get().MoneyTarget = [] { return std::optional<engine::Vector3>(); };  // no status bar shown
    resources->ReceiveReward(nullptr, RewardType::Gold_03, 5);
    EXPECT_TRUE(effects.flights.empty());
    EXPECT_EQ(users->GetGold(), 30);

    // An effect system that cannot make the effect, or lands it inside the call.
    PlayerLinks::Get().MoneyTarget = [] { return std::optional<engine::Vector3>(engine::Vector3{}); };
    // No id comes back, which means that no effect was made and no end notice will follow, so the
    // share is credited directly.
    PlayerLinks::Get().PlayCoinFly = [](const CoinFly&, std::function<void(const Parameters&)>) {
        return std::optional<int32_t>();
    };
    resources->ReceiveReward(nullptr, RewardType::Gold_03, 2);
    EXPECT_EQ(users->GetGold(), 32);
    // The end notice arrives before the id has been returned, so the caller cannot have recorded a
    // pending entry under that id yet. The coin must still be credited once, and no entry may be
    // left behind: 32 + 2 = 34 with nothing delayed.
    PlayerLinks::Get().PlayCoinFly = [](const CoinFly&, std::function<void(const Parameters&)> onEnd) {
        onEnd(Parameters{int32_t{7}});
        return std::optional<int32_t>(7);
    };
    resources->ReceiveReward(nullptr, RewardType::Gold_03, 2);
    EXPECT_EQ(users->GetGold(), 34);
    EXPECT_EQ(users->GetDelayedGold(), 0);
}

TEST_F(PlayerFixture, DecorativeCoinsAreLeftToTheCaller) {
    Launch();
    FakeEffects effects;
    effects.Install(users);
    // The false marks the coins as decoration: the effects play, but neither the balance nor the
    // delayed gold changes. Twelve coins share the maximum of ten effects.
    resources->GenerateEffect_Spread(CoinFly::kResource_SpreadFly, {}, 12, false);
    EXPECT_EQ(effects.flights.size(), 10u);
    for (size_t i = 0; i < effects.flights.size(); ++i) effects.Land(i);
    EXPECT_EQ(users->GetGold(), 0);
    EXPECT_EQ(users->GetDelayedGold(), 0);
}

// Coins that only burst out play where no counter is shown (the status bar hidden); flying ones need
// the counter to fly to and play nothing without it.
TEST_F(PlayerFixture, BurstingCoinsPlayWithoutACounterFlyingOnesDoNot) {
    Launch();
    FakeEffects effects;
    effects.Install(users);
    PlayerLinks::Get().MoneyTarget = [] { return std::optional<engine::Vector3>(); };
    resources->GenerateEffect_Spread(CoinFly::kResource_SpreadFly, {1, 2, 0}, 5, false);
    EXPECT_TRUE(effects.flights.empty());
    resources->GenerateEffect_Spread(CoinFly::kResource_Spread, {1, 2, 0}, 5, false);
    ASSERT_EQ(effects.flights.size(), 5u);
    // With no counter to aim at, the burst uses its own start as the target.
    EXPECT_EQ(effects.flights[0].fly.Target, (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(users->GetGold(), 0);  // decoration only: the caller credits them
}

TEST_F(PlayerFixture, ItemAndSkinRewardsChangeTheRecordAndTellTheirPages) {
    Launch();
    FakeEffects effects;
    effects.Install(users);
    int shop = 0, skin = 0;
    PlayerLinks::Get().ShopRefreshItem = [&] { ++shop; };
    PlayerLinks::Get().SkinSetSkin = [&] { ++skin; };

    resources->ReceiveReward(nullptr, RewardType::Burst, 2);
    // For a skin reward the count argument carries the number of the skin, not an amount.
    resources->ReceiveReward(nullptr, RewardType::Skin, static_cast<int32_t>(SkinType::Winter));
    resources->ReceiveReward(nullptr, RewardType::None, 100);
    // 42 is not a known reward type. It is ignored just like None, and the 100 is not taken for
    // gold.
    resources->ReceiveReward(nullptr, static_cast<RewardType>(42), 100);
    // A new player has 3 of Burst, so the reward of 2 makes 5.
    EXPECT_EQ(users->GetItemCount(ItemType::Burst), 5);
    EXPECT_EQ(effects.items, std::vector<ItemType>{ItemType::Burst});
    EXPECT_TRUE(users->IsContainsSkin(SkinType::Winter));
    EXPECT_EQ(shop, 1);
    EXPECT_EQ(skin, 1);
    EXPECT_EQ(users->GetGold(), 0);
    EXPECT_TRUE(effects.flights.empty());
}

TEST_F(PlayerFixture, AMissingItemEntryCountsAsZeroAndIsRecreated) {
    Put("UserResourceData", {{"Gold", 1}, {"ItemCountDictionary", {{"Rotate", 1}}}});
    Launch();
    EXPECT_EQ(users->GetItemCount(ItemType::NicknameChange), 0);
    // Using an item that has no entry is refused in the same way as using one whose count is 0.
    EXPECT_FALSE(users->UseItem(ItemType::NicknameChange));
    // Adding has to create the missing entry and count from 0, not from the new player's value of
    // 1.
    users->AddItemCount(ItemType::NicknameChange, 1);
    EXPECT_EQ(users->GetItemCount(ItemType::NicknameChange), 1);
    EXPECT_TRUE(users->UseItem(ItemType::NicknameChange));
    EXPECT_FALSE(users->UseItem(ItemType::NicknameChange));
    EXPECT_EQ(users->GetItemCount(ItemType::NicknameChange), 0);
}

TEST_F(PlayerFixture, FreeCoinGiftsRunOutAndComeBackWithTheDailyReset) {
    Launch();
    const int32_t gifts = users->GetGoldRefillCount();
    ASSERT_EQ(gifts, 3);
    // The count is copied before the loop, because every successful use lowers the stored one.
    for (int i = 0; i < gifts; ++i) EXPECT_TRUE(users->UseGoldRefill());
    EXPECT_FALSE(users->UseGoldRefill());
    users->DailyReset();
    EXPECT_EQ(users->GetGoldRefillCount(), 3);
    // The next reset is set to the following day number, so the gifts return once per day.
    EXPECT_EQ(users->GetDailyResetNextTime(), time->GetCurrentDay() + 1);
}

}  // namespace
