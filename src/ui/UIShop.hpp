// UIShop: the lobby's first page: the three items for gold (Rotate, Burst, Change, in that order)
// and the free-coin offer, in one list fitted between the page's header and the tab bar.
//
// - Initialize (start-up) sets the entries to their goods and publishes the page (Instance) for the
//   reward flow, which calls RefreshItem once granted items have landed in the player's records.
// - OnEnter and RefreshItem redraw every entry from the player's records and the price table.
// Main thread only.
#pragma once

#include <vector>

#include "engine/ui/RectTransform.hpp"
#include "ui/UILobbyPage.hpp"
#include "ui/UIShop_Item.hpp"

class UIShop : public UILobbyPage {
public:
    // ---- template settings ----
    std::vector<engine::Ref<UIShop_Item>> m_itemShopItems;      // Rotate, Burst, Change
    std::vector<engine::Ref<UIShop_ItemGold>> m_goldShopItems;  // the coin offers (the free coins)
    engine::Ref<engine::ui::RectTransform> m_scrollViewRectTransform;
    engine::Ref<engine::ui::RectTransform> m_scrollViewTopAnchor;
    engine::Ref<engine::ui::RectTransform> m_scrollViewBotAnchor;
    engine::Ref<engine::ui::RectTransform> m_listContent;  // stacked top-down
    float m_listSpacing = 24;

    void Initialize() override;
    void OnEnter() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void RefreshItem();
    void SetScrollVIewSize();

    static UIShop* Instance() { return s_instance.Get(); }

private:
    static inline engine::Ref<UIShop> s_instance;
    float m_fittedHeight = -1;
    bool m_initialized = false;
};
