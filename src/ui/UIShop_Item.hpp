// The Shop page's entries: UIShop_Item sells one in-game item for gold, UIShop_ItemGold gives coins
// for a rewarded advert a limited number of times a day.
//
// UIShop_Item:
// - SetContent shows the item's icon, its name (the ShopItemType member name), its price and
//   "x{n}" with the number the player owns.
// - OnClick spends the price; without enough gold nothing changes and the common alert opens with
//   NotEnoughGold. Otherwise the price table's Reward items are granted through the reward flow from
//   the buy button (they fly to the status bar) and "ItemBuy:<name>:Gold" is logged.
//
// UIShop_ItemGold (the free-coin offer):
// - The counter reads "{left}/{allowance}" with the claims left today and the daily allowance; the
//   sold-out block shows at 0 claims left, the advert button otherwise. A tap at 0 does nothing.
// - A watched advert spends one claim and only then grants Reward coins, which fly from the offer
//   to the coin counter and are credited as they land; an advert that is not watched to the end,
//   or a claim that cannot be spent, grants nothing.
// - The offer follows the daily-reset schedule while it exists: the reset refreshes it at once,
//   without the page being entered again.
// Main thread only; advert results arrive on it.
#pragma once

#include <string>

#include "content/TablePrice.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

class UIShop_Item : public engine::Component {
public:
    // ---- template settings ----
    engine::Ref<engine::ui::Text> m_itemNameText;
    engine::Ref<engine::ui::Text> m_itemDescText;
    engine::Ref<engine::ui::Text> m_itemVauleText;  // the price
    engine::Ref<engine::ui::Text> m_itemCountText;
    engine::Ref<engine::ui::Button> m_buyButton;
    engine::Ref<engine::ui::Image> m_itemImage;
    ShopItemType ItemType = ShopItemType::None;

    void Initialize(ShopItemType itemType);
    void SetContent();
    void OnClick();

private:
    bool m_listening = false;
};

class UIShop_ItemGold : public engine::Component {
public:
    // ---- template settings ----
    engine::Ref<engine::ui::Image> m_itemImage;
    engine::Ref<engine::ui::Text> m_itemDescText;
    engine::Ref<engine::GameObject> m_adsButtonObject;
    engine::Ref<engine::GameObject> m_priceButtonObject;  // hidden for the free-coin offer
    engine::Ref<engine::GameObject> m_soldOutObject;
    engine::Ref<engine::ui::Text> m_soldOutCountText;  // claims left
    engine::Ref<engine::ui::Text> m_payValueText;
    engine::Ref<engine::ui::Button> m_adsButton;  // the button on m_adsButtonObject
    ShopItemType ItemType = ShopItemType::None;

    void Initialize(ShopItemType itemType);
    void SetDesc();
    void SetSoldOut();
    void SetContent() {
        SetDesc();
        SetSoldOut();
    }
    void OnClick();
    // The daily-reset schedule's text: "Reset" when the reset has just happened.
    void GoldRefillReset(const std::string& text);

    void OnDestroy() override;

    // Claims left today (never below 0).
    static int32_t ClaimsLeft();

private:
    int m_resetSubscription = 0;
    bool m_listening = false;
};
