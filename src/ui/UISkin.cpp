/*
 * Builds the page of skin and background cards, draws the previews of the looks in use and keeps
 * the scroll area fitted. OnLoad creates the cards once and fills the two lists that later
 * refreshes walk. The page stores no selection of its own: SetSkin and SetBG read it through the
 * managers, so they must run after a change has been recorded. Sizing happens on entry, and
 * LateUpdate then compares the real geometry with the last fit and repeats the work when it has
 * drifted. The slot reader at the end fills the preview slots from the template in two steps,
 * values first and image references later.
 */
#include "ui/UISkin.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "app/base/DataManager.hpp"
#include "app/base/FindManager.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "content/TablePrice.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Canvas.hpp"
#include "player/UserDataManager.hpp"
#include "ui/UIListFit.hpp"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

const TablePrice* Prices() {
    auto* data = FindManager<DataManager>();
    return data ? data->GetTable<TablePrice>() : nullptr;
}

}  // namespace

void UISkin::Initialize() {
    // Published ahead of the early return, so a repeated call makes this page the current one
    // again without adding its listeners twice.
    s_instance = this;
    if (m_initialized) return;
    m_initialized = true;
    engine::Ref<UISkin> self(this);
    if (m_skinButton)
        m_skinButton->onClick.AddListener([self] {
            if (self) self->OnClick_Skin();
        });
    if (m_bgButton)
        m_bgButton->onClick.AddListener([self] {
            if (self) self->OnClick_BG();
        });
}

void UISkin::OnDestroy() {
    // If another page has been published since, its pointer is left alone.
    if (s_instance.Get() == this) s_instance = nullptr;
}

template <class Item>
Item* UISkin::MakeItem(const std::string& templatePath, engine::ui::RectTransform* parent) {
    // Without a parent the result is a silent null; a template that fails to load or lacks the
    // card component is logged as well. Callers skip the look in each case.
    if (!parent) return nullptr;
    std::string error;
    engine::GameObject* card =
        engine::TemplateLibrary::Get().Instantiate(templatePath, &parent->transform(), &error);
    Item* item = card ? card->GetComponent<Item>() : nullptr;
    if (!item) {
        spdlog::error("UISkin: the card template {} cannot be used: {}", templatePath,
                      error.empty() ? "it has no card component" : error);
        // A card without the component is removed at once, or it would stay under the parent as a
        // dead entry in the grid.
        if (card) engine::DestroyImmediate(card);
        return nullptr;
    }
    // Puts each new card after the earlier ones, so the order on screen follows the order of the
    // sell lists.
    card->transform().SetAsLastSibling();
    return item;
}

void UISkin::OnLoad() {
    // A second pass would add another card for each look.
    if (m_loaded) return;  // cards live as long as the lobby
    m_loaded = true;
    const TablePrice* prices = Prices();
    auto* users = FindManager<UserDataManager>();
    for (::SkinType skin : m_sellSkinTypes) {
        // The filter needs the table: when no table is found, listed skins get their cards
        // regardless.
        if (prices && !prices->GetPriceData(skin)) continue;  // a look without a price is not offered
        if (auto* item = MakeItem<UISkin_Item_Skin>(m_skinItemObject, m_skinItemParent.Get())) {
            item->SkinType = skin;
            item->Bind(this);
            m_skinItemList.emplace_back(item);
        }
    }
    for (::BGType bg : m_sellBGTypes) {
        if (prices && !prices->GetPriceData(bg)) continue;
        // Ownership is tested here, while the cards are made, and missing player records count as
        // not owned. Because OnLoad runs its body once, gaining this background later does not add
        // a card to a page already built.
        if (bg == ::BGType::Kitchen && !(users && users->IsContainsBG(::BGType::Kitchen))) continue;
        if (auto* item = MakeItem<UISkin_Item_BG>(m_bgItemObject, m_bgItemParent.Get())) {
            item->BGType = bg;
            item->Bind(this);
            m_bgItemList.emplace_back(item);
        }
    }
    // No tab is current yet, so the first SetTab counts as a change and sets the selected looks of
    // both tab buttons.
    m_currentTab = Tab::None;
    LayoutLists();
}

void UISkin::OnEnter() {
    for (auto& item : m_skinItemList)
        if (item) item->SetContent();
    for (auto& item : m_bgItemList)
        if (item) item->SetContent();
    SetSkin();
    SetBG();
    // Entering goes back to the skin list, whichever tab was open before.
    SetTab(Tab::Skin);
    SetScrollViewSize();
}

void UISkin::SetTab(Tab tab) {
    // Done before the same-tab return, so list visibility is applied on each call. The index is
    // the Tab value: Skin shows entry 0, BG entry 1, and None, being -1, matches no entry and
    // hides them all.
    for (size_t i = 0; i < m_scrollViewObject.size(); ++i)
        Show(m_scrollViewObject[i], static_cast<int32_t>(i) == static_cast<int32_t>(tab));
    if (tab == m_currentTab) return;
    m_currentTab = tab;
    Show(m_skinButtonObject, tab == Tab::Skin);
    Show(m_bgButtonObject, tab == Tab::BG);
}

void UISkin::SetSkin() {
    auto* skins = FindManager<SkinManager>();
    for (UISkinData& slot : m_uiSkinDatas) {
        engine::SpritePtr body = skins ? skins->GetDefaultBody(slot.StepType) : nullptr;
        engine::SpritePtr face = skins ? skins->GetDefaultFace(slot.StepType, 1) : nullptr;
        if (slot.Body) {
            // The sprite is tested before it is moved into the image, since the pointer can't be
            // relied on afterwards. A slot without a sprite is hidden instead of showing an empty
            // image.
            slot.Body->gameObject().SetActive(static_cast<bool>(body));
            slot.Body->SetSprite(std::move(body));
        }
        if (slot.Face) {
            slot.Face->gameObject().SetActive(static_cast<bool>(face));
            slot.Face->SetSprite(std::move(face));
        }
    }
    for (auto& item : m_skinItemList)
        if (item) item->SetContent();
}

void UISkin::SetBG() {
    auto* users = FindManager<UserDataManager>();
    auto* looks = FindManager<BGManager>();
    if (m_bgImage) {
        // Missing records, a missing manager or a missing picture all end in null, which hides the
        // preview.
        engine::SpritePtr picture = users && looks ? looks->GetUIImage(users->GetBGType()) : nullptr;
        m_bgImage->gameObject().SetActive(static_cast<bool>(picture));
        m_bgImage->SetSprite(std::move(picture));
    }
    for (auto& item : m_bgItemList)
        if (item) item->SetContent();
}

void UISkin::LayoutLists() {
    uilist::GridCells(m_skinItemParent.Get(), m_columns, m_cellSpacing);
    uilist::GridCells(m_bgItemParent.Get(), m_columns, m_cellSpacing);
    // Both grids use the same columns and spacing, but the skin list's width is the one remembered
    // for LateUpdate to compare. It is -1 when that list has no parent.
    m_laidOutWidth = m_skinItemParent ? m_skinItemParent->rect().width : -1;
}

void UISkin::SetScrollViewSize() {
    // Pending layout has to be settled first, or the anchors would be measured at stale positions.
    engine::ui::Canvas::ForceUpdateCanvases();
    // The height is recorded when the fit succeeds. After a failed first fit it stays at -1, which
    // makes LateUpdate try again.
    if (uilist::FitBetweenAnchors(m_scrollViewRectTransform.Get(), m_scrollViewTopAnchor.Get(),
                                  m_scrollViewBotAnchor.Get()))
        m_fittedHeight = m_scrollViewRectTransform->sizeDelta().y;
    // The cells are laid out after the fit, so they use the width the lists have now.
    LayoutLists();
}

void UISkin::LateUpdate() {
    if (!m_scrollViewRectTransform || !m_scrollViewTopAnchor || !m_scrollViewBotAnchor) return;
    engine::Vector3 top[4], bottom[4], view[4];
    m_scrollViewTopAnchor->GetWorldCorners(top);
    m_scrollViewBotAnchor->GetWorldCorners(bottom);
    m_scrollViewRectTransform->GetWorldCorners(view);
    // Corner 0 lies on the lower edge and corner 1 on the upper. With the top anchor's lower edge
    // at 1500 and the bottom anchor's at 200, 1300 is wanted: a view of 1299.8 is left alone, one
    // of 1290 is refitted. The half-unit tolerance keeps rounding from causing a refit each frame.
    const float wanted = top[0].y - bottom[0].y;
    const float shown = view[1].y - view[0].y;
    if (std::abs(wanted - shown) > 0.5f || m_fittedHeight < 0) SetScrollViewSize();
    // A change of width alone needs new cells but no new fit.
    if (m_skinItemParent && std::abs(m_skinItemParent->rect().width - m_laidOutWidth) > 0.5f) LayoutLists();
}

// ---- template ----

namespace {

// m_uiSkinDatas: [ { "StepType": "Step_0001", "Body": "<path>#Image", "Face": "<path>#Image" }, ... ]
void ReadSlots(UISkin& self, const nlohmann::json& j, engine::LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("field 'm_uiSkinDatas' must be an array of slots");
    // All slots are created up front, so each index is valid when the references are resolved, and
    // fields the template leaves out keep their defaults. Earlier contents are replaced.
    self.m_uiSkinDatas.assign(j.size(), {});
    engine::Ref<UISkin> owner(&self);
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& entry = j[i];
        if (!entry.is_object()) return ctx.Error("field 'm_uiSkinDatas': every slot must be an object");
        if (auto it = entry.find("StepType"); it != entry.end())
            engine::detail::ReadValue(*it, self.m_uiSkinDatas[i].StepType);
        const std::string body = entry.value("Body", "");
        const std::string face = entry.value("Face", "");
        // The images are looked up later through the resolver. The callback keeps the page and an
        // index rather than a slot pointer, which would dangle if the vector were reassigned, and
        // checks both again. It holds ctx by reference, so it must run while ctx is alive.
        ctx.pendingRefs.emplace_back([owner, i, body, face, &ctx](const engine::ReferenceResolver& r) {
            if (!owner || i >= owner->m_uiSkinDatas.size()) return;
            auto& slot = owner->m_uiSkinDatas[i];
            // An empty path is allowed and leaves the image unset. A path that can't be resolved
            // is reported, and the face is still tried after a failed body.
            if (!body.empty() && !engine::detail::ResolveOne(r, body, slot.Body))
                ctx.Error("field 'm_uiSkinDatas': no image at '" + body + "'");
            if (!face.empty() && !engine::detail::ResolveOne(r, face, slot.Face))
                ctx.Error("field 'm_uiSkinDatas': no image at '" + face + "'");
        });
    }
}

}  // namespace

static const bool kRegistered = engine::RegisterComponent<UISkin>("UISkin", [](auto& t) {
    t.Field("m_sellSkinTypes", &UISkin::m_sellSkinTypes);
    t.Field("m_sellBGTypes", &UISkin::m_sellBGTypes);
    // Takes a reader of its own because the image references sit inside the array's entries.
    t.Custom("m_uiSkinDatas", ReadSlots);
    t.Field("m_bgImage", &UISkin::m_bgImage);
    t.Field("m_skinButtonObject", &UISkin::m_skinButtonObject);
    t.Field("m_bgButtonObject", &UISkin::m_bgButtonObject);
    t.Field("m_skinButton", &UISkin::m_skinButton);
    t.Field("m_bgButton", &UISkin::m_bgButton);
    t.Field("m_skinItemObject", &UISkin::m_skinItemObject);
    t.Field("m_bgItemObject", &UISkin::m_bgItemObject);
    t.Field("m_skinItemParent", &UISkin::m_skinItemParent);
    t.Field("m_bgItemParent", &UISkin::m_bgItemParent);
    t.Field("m_scrollViewObject", &UISkin::m_scrollViewObject);
    t.Field("m_scrollViewRectTransform", &UISkin::m_scrollViewRectTransform);
    t.Field("m_scrollViewTopAnchor", &UISkin::m_scrollViewTopAnchor);
    t.Field("m_scrollViewBotAnchor", &UISkin::m_scrollViewBotAnchor);
    t.Field("m_columns", &UISkin::m_columns);
    t.Field("m_cellSpacing", &UISkin::m_cellSpacing);
});
