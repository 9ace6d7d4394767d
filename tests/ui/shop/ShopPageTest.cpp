// The Shop page in the real lobby: items for gold (exact prices, the not-enough-gold alert) and the
// free-coin offer's daily allowance (the counter, the sold-out block, the daily reset while the page
// is up, and coins only for a claim actually spent).
#include <gtest/gtest.h>

#include "ShopFixture.hpp"

namespace shoptest {
namespace {

// Each test starts the game up to the lobby, opens the Shop page and works its real widgets, then
// compares the user record, the widget texts and the logged design events. The cases of one test
// share a single running game, so gold, item counts, claims and the log carry over from one case
// to the next. Item counts, and in the advert test also gold and event counts, are therefore read
// just before the tap and compared as differences.
TEST_F(ShopFixture, AnItemCostsExactlyItsPriceAndWithTooLittleGoldNothingChanges) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    GoTo(MenuType::Shop);
    UIShop_Item* burst = shop()->m_itemShopItems[1].Get();
    ASSERT_EQ(burst->ItemType, ShopItemType::Burst);
    ASSERT_EQ(burst->m_itemVauleText->text(), "300");
    struct Case {
        int32_t gold;
        int32_t goldAfter;
        int32_t bursts;  // added
        bool alert;
    } cases[] = {{299, 299, 0, true}, {300, 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        SetGold(c.gold);
        popups.clear();
        const int32_t before = users()->GetItemCount(ItemType::Burst);
        burst->m_buyButton->onClick.Invoke();
        Land();
        EXPECT_EQ(users()->GetGold(), c.goldAfter);
        EXPECT_EQ(users()->GetItemCount(ItemType::Burst), before + c.bursts);
        EXPECT_EQ(burst->m_itemCountText->text(), "x" + std::to_string(before + c.bursts));
        EXPECT_EQ(popups,
                  c.alert ? std::vector<std::string>{"UIPopup_CommonAlert"} : std::vector<std::string>{});
        EXPECT_EQ(Logged("ItemBuy:Burst:Gold"), c.alert ? 0 : 1);  // 299 goes first
    }
}

TEST_F(ShopFixture, TheFreeCoinOfferSellsOutAndComesBackWithTheDailyResetWhileShown) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    // A fixed allowance makes the counter texts known. The loop spends claims until UseGoldRefill
    // returns false, which leaves 0/5.
    VariableManager::Instance()->GoldRefillCount = 5;
    while (users()->UseGoldRefill()) {
    }
    GoTo(MenuType::Shop);
    shop()->OnEnter();
    UIShop_ItemGold* offer = shop()->m_goldShopItems[0].Get();
    EXPECT_EQ(offer->m_soldOutCountText->text(), "0/5");
    EXPECT_TRUE(Shown(offer->m_soldOutObject));
    EXPECT_FALSE(Shown(offer->m_adsButtonObject));
    EXPECT_FALSE(Shown(offer->m_priceButtonObject)) << "the free coins have no price";

    // With an advert ready, the missing show can only come from the offer being sold out.
    AdvertReady();
    const int32_t gold = users()->GetGold();
    offer->OnClick();
    EXPECT_EQ(AdvertsShown(), 0) << "a sold-out offer asks for no advert";
    EXPECT_EQ(users()->GetGold(), gold);

    NextDay();  // the page is not entered again
    EXPECT_EQ(offer->m_soldOutCountText->text(), "5/5");
    EXPECT_FALSE(Shown(offer->m_soldOutObject));
    EXPECT_TRUE(Shown(offer->m_adsButtonObject));
}

TEST_F(ShopFixture, FreeCoinsComeOnlyForAWatchedAdvertWhoseClaimWasSpent) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    GoTo(MenuType::Shop);
    UIShop_ItemGold* offer = shop()->m_goldShopItems[0].Get();
    const int32_t reward = 100;  // the price table's free coins
    ASSERT_EQ(offer->m_itemDescText->text(), "Gold 100");
    struct Case {
        const char* what;
        bool watched;
        bool claimGoneMeanwhile;  // the day's last claim was taken while the advert played
        int32_t gold;
    } cases[] = {{"watched", true, false, reward},
                 {"closed early", false, false, 0},
                 {"no claim left when the advert ends", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (users()->GetGoldRefillCount() > 1) users()->UseGoldRefill();
        // After a case that spent the last claim the count is 0, so a day passes to refill it and
        // the second loop trims it back to 1. After "closed early" the claim is still there and no
        // day passes.
        if (users()->GetGoldRefillCount() < 1) NextDay();
        while (users()->GetGoldRefillCount() > 1) users()->UseGoldRefill();
        ASSERT_EQ(users()->GetGoldRefillCount(), 1);
        const int clicks = Logged("RewardAds:Click:FreeCoin"), grants = Logged("RewardAds:FreeCoin");
        // The loops spent claims on the user record directly, behind the page's back.
        shop()->RefreshItem();
        const int32_t gold = users()->GetGold();
        AdvertReady();
        offer->m_adsButton->onClick.Invoke();
        ASSERT_EQ(AdvertsShown(), 1);
        services.ads.shows.clear();
        // The last claim goes after the tap but before the reward, so the advert ends with nothing
        // left to spend.
        if (c.claimGoneMeanwhile) users()->UseGoldRefill();
        FinishAdvert(c.watched);
        Land();
        EXPECT_EQ(users()->GetGold() - gold, c.gold);
        EXPECT_EQ(users()->GetDelayedGold(), 0);
        // Both watched cases end at 0, one through the reward and one through the claim taken
        // meanwhile; closing early keeps the 1.
        EXPECT_EQ(users()->GetGoldRefillCount(), c.watched ? 0 : 1);
        EXPECT_EQ(offer->m_soldOutCountText->text(),
                  std::string(c.watched ? "0" : "1") + "/" +
                      std::to_string(VariableManager::Instance()->GoldRefillCount));
        EXPECT_EQ(Logged("RewardAds:Click:FreeCoin"), clicks + 1);
        // The click is logged for every tap, the grant only when coins were paid.
        EXPECT_EQ(Logged("RewardAds:FreeCoin"), grants + (c.gold > 0 ? 1 : 0));
    }
}

}  // namespace
}  // namespace shoptest
