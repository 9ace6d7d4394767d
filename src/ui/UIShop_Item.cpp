/*
 * Drives two kinds of shop card: one takes gold for an item, the other trades a watched advert for
 * coins. Managers are looked up at each use instead of being kept, and a missing one is handled as
 * missing data. Initialize comes first because it sets ItemType, the key for the later price and
 * sprite look-ups; SetContent then draws the texts. A tap changes the player's records through the
 * managers and ends by redrawing the card from them. The coin offer also holds a daily-reset
 * subscription, taken in Initialize and given back in OnDestroy.
 */
#include "ui/UIShop_Item.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/base/DataManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "content/SpriteManager.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "ui/UIPopup_CommonAlert.hpp"

namespace {

// Null stands for a missing data manager, a missing table or a missing row alike, so callers test
// one pointer.
const PriceData* PriceOf(ShopItemType itemType) {
    auto* data = FindManager<DataManager>();
    auto* prices = data ? data->GetTable<TablePrice>() : nullptr;
    return prices ? prices->GetPriceData(itemType) : nullptr;
}

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent(name);
}

void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// ---- UIShop_Item ----

void UIShop_Item::Initialize(ShopItemType itemType) {
    // Stored ahead of the early return, so a repeated call can retarget the card. The listener
    // added the first time still fits, because OnClick reads ItemType at the moment of the tap.
    ItemType = itemType;
    if (m_listening || !m_buyButton) return;
    m_listening = true;
    engine::Ref<UIShop_Item> self(this);
    m_buyButton->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void UIShop_Item::SetContent() {
    if (m_itemImage)
        if (auto* sprites = FindManager<SpriteManager>())
            m_itemImage->SetSprite(sprites->GetSprite(ItemType));
    SetText(m_itemNameText, engine::EnumName(ItemType));
    const PriceData* price = PriceOf(ItemType);
    // A missing price shows as "-", which keeps it apart from a real price of 0.
    SetText(m_itemVauleText, price ? std::to_string(price->Price) : "-");
    auto* users = FindManager<UserDataManager>();
    // The shop type is turned into an inventory type by number, so the two enums must agree on the
    // value of each item sold. None and FreeCoin skip the look-up and count as 0. Owning 3 gives
    // "x3".
    const int32_t owned = users && ItemType != ShopItemType::None && ItemType != ShopItemType::FreeCoin
                              ? users->GetItemCount(static_cast<::ItemType>(static_cast<int32_t>(ItemType)))
                              : 0;
    std::string count = "x";
    count += std::to_string(owned);
    SetText(m_itemCountText, std::move(count));
}

void UIShop_Item::OnClick() {
    const PriceData* price = PriceOf(ItemType);
    auto* users = FindManager<UserDataManager>();
    // Both are needed before any gold moves: the row gives the cost and the reward, the records do
    // the paying.
    if (!price || !users) return;
    // UseGold is the balance test and the payment in one call, so whatever follows this block runs
    // on gold already spent.
    if (!users->UseGold(price->Price)) {
        PopupGateway::Open("UIPopup_CommonAlert", {AlertType::NotEnoughGold});
        return;
    }
    // The reward starts from the button, or from the card itself when no button is set. RewardType
    // is reached by number, so its values must match ShopItemType too.
    if (auto* resources = FindManager<UserResourceManager>())
        resources->ReceiveReward(m_buyButton ? &m_buyButton->transform() : &transform(),
                                 static_cast<RewardType>(static_cast<int32_t>(ItemType)), price->Reward);
    LogDesignEvent("ItemBuy:" + engine::EnumName(ItemType) + ":Gold");
    // Redraws from the records after the purchase, so the owned count is read afresh.
    SetContent();
}

// ---- UIShop_ItemGold ----

int32_t UIShop_ItemGold::ClaimsLeft() {
    // Without player records the answer is 0, which makes the offer look sold out and blocks the
    // tap.
    auto* users = FindManager<UserDataManager>();
    return users ? std::max(0, users->GetGoldRefillCount()) : 0;
}

void UIShop_ItemGold::Initialize(ShopItemType itemType) {
    ItemType = itemType;
    Show(m_soldOutObject, false);
    if (m_soldOutCountText) m_soldOutCountText->gameObject().SetActive(true);
    if (m_itemImage)
        if (auto* sprites = FindManager<SpriteManager>())
            m_itemImage->SetSprite(sprites->GetSprite(ItemType));
    // This is a starting look with the advert button on; SetSoldOut later replaces it with one
    // based on the claims left.
    Show(m_adsButtonObject, true);
    Show(m_priceButtonObject, false);

    engine::Ref<UIShop_ItemGold> self(this);
    // The flag guards the click listener alone. The schedule below is renewed on each call, so the
    // two are handled separately.
    if (!m_listening && m_adsButton) {
        m_listening = true;
        m_adsButton->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
    }
    if (auto* schedules = FindManager<UserScheduleManager>()) {
        using S = UserScheduleManager::SchedulerType;
        // The old subscription goes first: overwriting its id would leave that callback registered
        // with nothing left to remove it by. An id of 0 means there is none.
        if (m_resetSubscription) schedules->Deregist(S::DailyReset, m_resetSubscription);
        m_resetSubscription =
            schedules->Regist(S::DailyReset, UserScheduleManager::TimerText([self](const std::string& text) {
                                  if (self) self->GoldRefillReset(text);
                              }));
    }
}

void UIShop_ItemGold::OnDestroy() {
    if (!m_resetSubscription) return;
    if (auto* schedules = FindManager<UserScheduleManager>())
        schedules->Deregist(UserScheduleManager::SchedulerType::DailyReset, m_resetSubscription);
    // Cleared even when the schedule manager is gone, so a second call returns at the top.
    m_resetSubscription = 0;
}

// Without a price row the texts become "Gold 0" and "-".
void UIShop_ItemGold::SetDesc() {
    const PriceData* price = PriceOf(ItemType);
    SetText(m_itemDescText, "Gold " + std::to_string(price ? price->Reward : 0));
    SetText(m_payValueText, price ? std::to_string(price->Price) : "-");
}

void UIShop_ItemGold::SetSoldOut() {
    // Read once so that the block, the button and the counter agree. With an allowance of 5, 2
    // left gives "2/5" and the button; 0 left gives "0/5" and the sold-out block.
    const int32_t left = ClaimsLeft();
    Show(m_soldOutObject, left <= 0);
    Show(m_adsButtonObject, left > 0);
    auto* vars = FindManager<VariableManager>();
    SetText(m_soldOutCountText,
            std::to_string(left) + "/" + std::to_string(vars ? vars->GoldRefillCount : 0));
}

void UIShop_ItemGold::OnClick() {
    // Tested before the request, so no advert is played for a claim that is already known to be
    // used up.
    if (ClaimsLeft() <= 0) return;
    engine::Ref<UIShop_ItemGold> self(this);
    AdManager::RequestRewardVideo(
        [](bool) {},
        [self](bool watched) {
            // Logged before the result is tested, so adverts that were not watched to the end are
            // counted here as well. The second event below is for those that got past the claim.
            LogDesignEvent("RewardAds:Click:FreeCoin");
            if (!watched || !self) return;
            // Looked up anew because the result arrives some time after the tap.
            auto* users = FindManager<UserDataManager>();
            // The allowance is the price: no claim spent, no coins.
            if (!users || !users->UseGoldRefill()) {
                // The claim may have gone since the tap, so the card is redrawn to show what is
                // really left.
                self->SetSoldOut();
                return;
            }
            const PriceData* price = PriceOf(self->ItemType);
            if (auto* resources = FindManager<UserResourceManager>(); resources && price)
                resources->GenerateEffect_Spread(CoinFly::kResource_SpreadFly, self->transform().position(),
                                                 price->Reward, true);
            LogDesignEvent("RewardAds:FreeCoin");
            self->SetSoldOut();
        });
}

void UIShop_ItemGold::GoldRefillReset(const std::string& text) {
    // Other texts from the schedule are ignored; this one redraws the counter and brings the
    // advert button back if claims are available.
    if (text == "Reset") SetSoldOut();
}

// Runs during static initialisation. The && lets one constant carry both registrations, the second
// following once the first returns true. The strings are the keys templates use, so renaming one
// means changing the templates as well.
static const bool kRegistered =
    engine::RegisterComponent<UIShop_Item>("UIShop_Item",
                                           [](auto& t) {
                                               t.Field("m_itemNameText", &UIShop_Item::m_itemNameText);
                                               t.Field("m_itemDescText", &UIShop_Item::m_itemDescText);
                                               t.Field("m_itemVauleText", &UIShop_Item::m_itemVauleText);
                                               t.Field("m_itemCountText", &UIShop_Item::m_itemCountText);
                                               t.Field("m_buyButton", &UIShop_Item::m_buyButton);
                                               t.Field("m_itemImage", &UIShop_Item::m_itemImage);
                                               t.Field("ItemType", &UIShop_Item::ItemType);
                                           }) &&
    engine::RegisterComponent<UIShop_ItemGold>("UIShop_ItemGold", [](auto& t) {
        t.Field("m_itemImage", &UIShop_ItemGold::m_itemImage);
        t.Field("m_itemDescText", &UIShop_ItemGold::m_itemDescText);
        t.Field("m_adsButtonObject", &UIShop_ItemGold::m_adsButtonObject);
        t.Field("m_priceButtonObject", &UIShop_ItemGold::m_priceButtonObject);
        t.Field("m_soldOutObject", &UIShop_ItemGold::m_soldOutObject);
        t.Field("m_soldOutCountText", &UIShop_ItemGold::m_soldOutCountText);
        t.Field("m_payValueText", &UIShop_ItemGold::m_payValueText);
        t.Field("m_adsButton", &UIShop_ItemGold::m_adsButton);
        t.Field("ItemType", &UIShop_ItemGold::ItemType);
    });
