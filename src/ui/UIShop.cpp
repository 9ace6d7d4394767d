/*
 * Runs the shop page: Initialize binds the entries to their goods and stacks them once, OnEnter
 * redraws them and fits the list, and LateUpdate fits it again when its height no longer matches
 * the anchors. Unset entries are skipped.
 */
#include "ui/UIShop.hpp"

#include <cmath>

#include "engine/ui/Canvas.hpp"
#include "ui/UIListFit.hpp"

namespace {
constexpr ShopItemType kItemGoods[] = {ShopItemType::Rotate, ShopItemType::Burst, ShopItemType::Change};
}  // namespace

void UIShop::Initialize() {
    // Set ahead of the guard, so a repeated call publishes this page again without binding or
    // stacking the entries twice.
    s_instance = this;
    if (m_initialized) return;
    m_initialized = true;
    // Stops at the shorter of the two lists: a template with two entries gets Rotate and Burst.
    for (size_t i = 0; i < m_itemShopItems.size() && i < std::size(kItemGoods); ++i)
        if (m_itemShopItems[i]) m_itemShopItems[i]->Initialize(kItemGoods[i]);
    for (auto& offer : m_goldShopItems)
        if (offer) offer->Initialize(ShopItemType::FreeCoin);
    uilist::StackRows(m_listContent.Get(), m_listSpacing);
}

void UIShop::OnDestroy() {
    // Clears the link only if it still points here, so a page destroyed late can't unpublish its
    // successor.
    if (s_instance.Get() == this) s_instance = nullptr;
}

void UIShop::OnEnter() {
    RefreshItem();
    SetScrollVIewSize();
}

void UIShop::RefreshItem() {
    for (auto& item : m_itemShopItems)
        if (item) item->SetContent();
    for (auto& offer : m_goldShopItems)
        if (offer) offer->SetContent();
}

void UIShop::SetScrollVIewSize() {
    // The layout must be current before the anchors are measured.
    engine::ui::Canvas::ForceUpdateCanvases();
    if (uilist::FitBetweenAnchors(m_scrollViewRectTransform.Get(), m_scrollViewTopAnchor.Get(),
                                  m_scrollViewBotAnchor.Get()))
        m_fittedHeight = m_scrollViewRectTransform->sizeDelta().y;
}

void UIShop::LateUpdate() {
    // A resized window or banner moves the anchors: fit again when they have moved apart.
    if (!m_scrollViewRectTransform || !m_scrollViewTopAnchor || !m_scrollViewBotAnchor) return;
    engine::Vector3 top[4], bottom[4];
    m_scrollViewTopAnchor->GetWorldCorners(top);
    m_scrollViewBotAnchor->GetWorldCorners(bottom);
    engine::Vector3 view[4];
    m_scrollViewRectTransform->GetWorldCorners(view);
    // From the top anchor's lower edge to the bottom anchor's lower edge: 900 and 100 want 800. A
    // view 800.3 high is then left alone, one of 801 is fitted again.
    const float wanted = top[0].y - bottom[0].y;
    const float shown = view[1].y - view[0].y;
    // m_fittedHeight starts at -1, so a fit is tried each frame until one succeeds, even if the
    // heights already agree.
    if (std::abs(wanted - shown) > 0.5f || m_fittedHeight < 0)
        if (uilist::FitBetweenAnchors(m_scrollViewRectTransform.Get(), m_scrollViewTopAnchor.Get(),
                                      m_scrollViewBotAnchor.Get()))
            m_fittedHeight = m_scrollViewRectTransform->sizeDelta().y;
}

static const bool kRegistered = engine::RegisterComponent<UIShop>("UIShop", [](auto& t) {
    t.Field("m_itemShopItems", &UIShop::m_itemShopItems);
    t.Field("m_goldShopItems", &UIShop::m_goldShopItems);
    t.Field("m_scrollViewRectTransform", &UIShop::m_scrollViewRectTransform);
    t.Field("m_scrollViewTopAnchor", &UIShop::m_scrollViewTopAnchor);
    t.Field("m_scrollViewBotAnchor", &UIShop::m_scrollViewBotAnchor);
    t.Field("m_listContent", &UIShop::m_listContent);
    t.Field("m_listSpacing", &UIShop::m_listSpacing);
});
