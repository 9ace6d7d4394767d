// The Skin page in the real lobby: the cards' states and tags, buying a look for an advert, the
// Kitchen card only for its owner, looks whose art is missing, and selecting a background (the
// stage rebuilt and the lobby re-tinted, or nothing at all for the one in use).
#include <gtest/gtest.h>

#include <algorithm>

#include "ShopFixture.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/render/Sprite.hpp"
#include "stage/Stage.hpp"

namespace shoptest {
namespace {

// Finds a card of the Skin page by its look and taps it, then checks the user record, the card's
// state and tag objects, and the art or stage in use. Skins and backgrounds sit in two separate
// lists that share one lookup. Tests that buy a skin first lend it the Fruit art, before the page
// is entered. Ownership, selection and logged events persist through a test, so later checks build
// on earlier taps and the order of steps matters.
struct SkinPage : ShopFixture {
    // Returns the first card whose look matches, skipping empty references, or nullptr when there
    // is none. The branch not taken by if constexpr is discarded, so a card class needs only the
    // type field that its own branch reads.
    template <class Item, class Type>
    static Item* Card(const std::vector<engine::Ref<Item>>& items, Type type) {
        for (auto& item : items)
            if constexpr (std::is_same_v<Item, UISkin_Item_Skin>) {
                if (item && item->SkinType == type) return item.Get();
            } else {
                if (item && item->BGType == type) return item.Get();
            }
        return nullptr;
    }
    UISkin_Item_Skin* SkinCard(SkinType type) { return Card(skin()->SkinItems(), type); }
    UISkin_Item_BG* BGCard(BGType type) { return Card(skin()->BGItems(), type); }
};

TEST_F(SkinPage, AnAdvertSkinShowsOnlyItsAdvertTagAndWatchingGrantsAndSelectsIt) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    LendFruitArt(SkinType::Fruit_US);
    GoTo(MenuType::Skin);
    skin()->OnEnter();
    UISkin_Item_Skin* card = SkinCard(SkinType::Fruit_US);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->m_titleText->text(), "Fruit_US");
    EXPECT_EQ(card->CurrentState(), UISkin_Item::State::NotOwned);
    EXPECT_TRUE(Shown(card->m_adsObject));
    EXPECT_FALSE(Shown(card->m_priceObject));
    EXPECT_TRUE(Shown(card->m_unpurchasedObject));

    // No advert ready yet: the tag is greyed and a tap asks for none.
    Frames(1);
    auto* cover = card->m_adsObject->transform().Find("Cover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->gameObject().activeSelf());
    card->m_button->onClick.Invoke();
    EXPECT_EQ(AdvertsShown(), 0);

    // Closed early: nothing is granted.
    AdvertReady();
    // AdvertReady runs one frame after the load, and that is enough for the cover to go.
    EXPECT_FALSE(cover->gameObject().activeSelf());
    card->m_button->onClick.Invoke();
    ASSERT_EQ(AdvertsShown(), 1);
    // The advert closes without a reward, so the click is logged but the skin stays unowned.
    FinishAdvert(false);
    EXPECT_FALSE(users()->IsContainsSkin(SkinType::Fruit_US));
    EXPECT_EQ(Logged("RewardAds:Click:Skin:Fruit_US"), 1);

    // The first advert has been shown and closed, so another load has to finish before the next
    // tap.
    AdvertReady();
    card->m_button->onClick.Invoke();
    FinishAdvert(true);
    // One watched advert does three things without a second tap: the skin is owned, selected, and
    // its art loaded.
    EXPECT_TRUE(users()->IsContainsSkin(SkinType::Fruit_US));
    EXPECT_EQ(users()->GetSkinType(), SkinType::Fruit_US);
    EXPECT_EQ(SkinManager::Instance()->LoadedSkinType(), SkinType::Fruit_US);
    EXPECT_EQ(card->CurrentState(), UISkin_Item::State::Selected);
    EXPECT_TRUE(Shown(card->m_selectedObject));
    EXPECT_FALSE(Shown(card->m_adsObject)) << "an owned look wears no price";
    // Only the selection moves: the skin worn before stays owned.
    EXPECT_EQ(SkinCard(SkinType::Fruit)->CurrentState(), UISkin_Item::State::Owned);
    EXPECT_TRUE(Shown(SkinCard(SkinType::Fruit)->m_purchaseObject));
    EXPECT_EQ(Logged("Skin:Skin:Fruit_US:Ads"), 1);
    // The preview shows the skin in use: every size's body, face number 1.
    for (const UISkinData& slot : skin()->m_uiSkinDatas) {
        // Asserted first because the comparison below reads through both the body and its sprite.
        ASSERT_TRUE(slot.Body && slot.Body->sprite());
        EXPECT_EQ(slot.Body->sprite()->name(),
                  SkinManager::Instance()->GetDefaultBody(slot.StepType)->name());
    }
}

TEST_F(SkinPage, AGoldSkinCostsExactlyItsPriceOrOpensTheAlert) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    LendFruitArt(SkinType::Animal);
    GoTo(MenuType::Skin);
    skin()->OnEnter();
    UISkin_Item_Skin* card = SkinCard(SkinType::Animal);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->m_priceText->text(), "3000");
    EXPECT_TRUE(Shown(card->m_priceObject));
    EXPECT_FALSE(Shown(card->m_adsObject));
    struct Case {
        int32_t gold, goldAfter;
        bool bought;
    } cases[] = {{2999, 2999, false}, {3000, 0, true}};
    // The case one gold short runs first: 2999 buys nothing and opens the alert, while 3000 leaves
    // 0. The other way round, the skin would already be owned and its purchase already in the log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        SetGold(c.gold);
        popups.clear();
        card->m_button->onClick.Invoke();
        EXPECT_EQ(users()->GetGold(), c.goldAfter);
        EXPECT_EQ(users()->IsContainsSkin(SkinType::Animal), c.bought);
        // Buying also puts the skin on; a refused purchase leaves Fruit in use.
        EXPECT_EQ(users()->GetSkinType(), c.bought ? SkinType::Animal : SkinType::Fruit);
        EXPECT_EQ(popups.size(), c.bought ? 0u : 1u);
        EXPECT_EQ(Logged("Skin:Skin:Animal:Gold"), c.bought ? 1 : 0);
    }
    card->m_button->onClick.Invoke();  // the card in use: nothing more is spent
    EXPECT_EQ(users()->GetGold(), 0);
    // The gold is down to 0, so a second attempt to buy would have opened the alert as it did at
    // 2999.
    EXPECT_TRUE(popups.empty());
}

TEST_F(SkinPage, ALookWithoutArtIsGreyedAndTakesNoTaps) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    GoTo(MenuType::Skin);
    skin()->OnEnter();
    // Plenty of gold, so a refusal cannot be put down to the price.
    SetGold(100000);
    // Fruit and Kitchen must be available. For Animal and Mountain the expectation is asked of the
    // managers, so the test holds whether or not their art is present.
    struct Case {
        UISkin_Item* card;
        UISkin::Tab tab;
        bool available;
    } cases[] = {
        {SkinCard(SkinType::Fruit), UISkin::Tab::Skin, true},
        {SkinCard(SkinType::Animal), UISkin::Tab::Skin, SkinManager::Instance()->HasArt(SkinType::Animal)},
        {BGCard(BGType::Kitchen), UISkin::Tab::BG, true},
        {BGCard(BGType::Mountain), UISkin::Tab::BG, BGManager::Instance()->HasArt(BGType::Mountain)}};
    for (const Case& c : cases) {
        ASSERT_NE(c.card, nullptr);
        SCOPED_TRACE(c.card->m_titleText->text());
        // Shown needs every parent to be active, so the card's own tab is opened first; otherwise
        // its objects would count as hidden whatever their state.
        skin()->SetTab(c.tab);
        EXPECT_EQ(c.card->IsAvailable(), c.available);
        EXPECT_EQ(Shown(c.card->m_missingObject), !c.available);
        if (c.available) continue;
        EXPECT_FALSE(c.card->m_titleText->text().empty()) << "its name still shows";
        EXPECT_FALSE(Shown(c.card->m_unpurchasedObject) || Shown(c.card->m_purchaseObject) ||
                     Shown(c.card->m_selectedObject));
        // Both ways in are tried, the buy handler itself and the button's click event.
        c.card->OnClick_Buy();
        c.card->m_button->onClick.Invoke();
        EXPECT_EQ(users()->GetGold(), 100000) << "nothing bought that cannot be shown";
        EXPECT_TRUE(popups.empty());
    }
}

TEST_F(SkinPage, TheKitchenCardIsMadeOnlyForAPlayerWhoOwnsIt) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    EXPECT_NE(BGCard(BGType::Kitchen), nullptr) << "every player owns Kitchen from the start";
    // The owning pass comes first because the other one removes Kitchen from the record for the
    // rest of the test.
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        if (!owned) {
            // A record that lost Kitchen (the records put it back when they load).
            auto& list = const_cast<UserShopData&>(users()->GetUserShopData()).BGList;
            // The list is edited in place, so the page built below reads the changed record.
            list.erase(std::remove(list.begin(), list.end(), BGType::Kitchen), list.end());
        }
        // The lobby's page already made its cards, so a second page is built by hand to run OnLoad
        // against the current record. The sell list, the card object and the parent must be set
        // before that call, which makes the cards.
        auto* page = engine::GameObject::Create("SkinPage")->AddComponent<UISkin>();
        page->m_sellBGTypes = {BGType::Kitchen, BGType::Mountain, BGType::KitchenAds};
        page->m_bgItemObject = skin()->m_bgItemObject;
        page->m_bgItemParent = skin()->m_bgItemParent;  // cards need a parent; these are removed below
        page->OnLoad();
        std::vector<BGType> listed;
        for (auto& card : page->BGItems()) listed.push_back(card->BGType);
        std::vector<BGType> expected{BGType::Mountain, BGType::KitchenAds};
        // Cards follow the order of the sell list, where Kitchen stands first.
        if (owned) expected.insert(expected.begin(), BGType::Kitchen);
        EXPECT_EQ(listed, expected);
        // The cards hang under the real page's parent, so destroying this page's object would not
        // take them along. They go first, while the page's list can still be read.
        for (auto& card : page->BGItems()) engine::DestroyImmediate(&card->gameObject());
        engine::DestroyImmediate(&page->gameObject());
    }
}

TEST_F(SkinPage, SelectingAnotherBackgroundRebuildsTheStageAndRetintsTheLobbyTheOneInUseDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    GoTo(MenuType::Skin);
    skin()->OnEnter();
    skin()->OnClick_BG();
    // Ownership is given directly, so the tap below selects the background and has nothing to buy.
    users()->AddBGType(BGType::KitchenAds);
    skin()->SetBG();
    const engine::Color marked{1, 0, 1, 1};  // a colour no background has, to see a re-tint
    struct Case {
        BGType tapped;
        bool rebuilt;
    } cases[] = {{BGType::Kitchen, false}, {BGType::KitchenAds, true}};
    // Kitchen is in use at the start, so its tap must leave the stage and the marked images alone.
    // KitchenAds then has to replace both.
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.tapped));
        Stage* before = Stage::Instance();
        ASSERT_NE(before, nullptr);
        // The id is kept because the old stage may be destroyed by the tap, and a new one could
        // even be given the same address.
        const int stageId = before->gameObject().GetInstanceID();
        for (auto& image : lobby()->m_bgImages) image->SetColor(marked);
        BGCard(c.tapped)->m_button->onClick.Invoke();
        Frames(2);
        EXPECT_EQ(users()->GetBGType(), c.tapped);
        ASSERT_NE(Stage::Instance(), nullptr);
        EXPECT_EQ(Stage::Instance()->gameObject().GetInstanceID() != stageId, c.rebuilt);
        const engine::Color shown = lobby()->m_bgImages.front()->color();
        // Without a rebuild the marker colour must survive, which shows that nothing was tinted
        // again.
        const engine::Color wanted = c.rebuilt ? BGManager::Instance()->GetUIColor(c.tapped) : marked;
        EXPECT_TRUE(shown.r == wanted.r && shown.g == wanted.g && shown.b == wanted.b);
        EXPECT_EQ(BGCard(c.tapped)->CurrentState(), UISkin_Item::State::Selected);
    }
    EXPECT_EQ(BGCard(BGType::Kitchen)->CurrentState(), UISkin_Item::State::Owned);
    EXPECT_TRUE(Shown(BGCard(BGType::Kitchen)->m_purchaseObject));
}

}  // namespace
}  // namespace shoptest
