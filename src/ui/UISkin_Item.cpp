/*
 * Runs the cards that sell and select skins and backgrounds. The shared part draws the card and
 * handles the tap, while the skin and background classes answer whether a look is owned, selected,
 * drawable and priced, and carry out the grant and the selection. None of these answers is cached:
 * each draw and tap asks the managers again. A tap on an owned look selects it; otherwise it is
 * paid for with gold or an advert, granted and then selected straight away. Selecting is also what
 * leads to the redraw, through the page for skins and directly for backgrounds.
 */
#include "ui/UISkin_Item.hpp"

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/base/DataManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/render/Sprite.hpp"
#include "player/UserDataManager.hpp"
#include "ui/UIPopup_CommonAlert.hpp"
#include "ui/UISkin.hpp"

namespace {

const TablePrice* Prices() {
    auto* data = FindManager<DataManager>();
    return data ? data->GetTable<TablePrice>() : nullptr;
}

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent(name);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Missing art is drawn in the stand-in picture, greyed.
constexpr engine::Color kGreyed{0.82f, 0.8f, 0.78f, 1};
constexpr engine::Color kMissingTitle{0.55f, 0.52f, 0.5f, 1};

void SetPictureOf(engine::ui::Image* image, engine::SpritePtr sprite, bool available) {
    if (!image) return;
    if (available && sprite) {
        image->SetSprite(std::move(sprite));
        image->SetColor(engine::Color::white());
    } else {
        image->SetSprite(engine::SpriteAtlas::LoadSprite("ShopUIAtlas/missing_art"));
        image->SetColor(kGreyed);
    }
}

}  // namespace

// ---- both kinds ----

void UISkin_Item::Bind(UISkin* owner) {
    // Set ahead of the early return, so binding again changes the owner without adding a second
    // listener.
    m_owner = owner;
    // A button set by the template wins; otherwise the one on the card's own object is used. With
    // neither, m_listening stays false and a later Bind can try again.
    if (!m_button) m_button = GetComponent<engine::ui::Button>();
    if (m_listening || !m_button) return;
    m_listening = true;
    engine::Ref<UISkin_Item> self(this);
    m_button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

UISkin_Item::State UISkin_Item::CurrentState() const {
    // Ownership is asked first, so a look that is recorded as selected but not owned still reports
    // NotOwned.
    if (!IsOwned()) return State::NotOwned;
    return IsSelected() ? State::Selected : State::Owned;
}

void UISkin_Item::SetContent() {
    const bool available = IsAvailable();
    SetPicture(available);
    if (m_titleText) {
        m_titleText->SetText(Name());
        m_titleText->SetColor(available ? engine::Color{0.353f, 0.204f, 0.133f, 1} : kMissingTitle);
    }
    const PriceData* price = Price();
    // Without a price row the text is empty and both price tags are hidden. With one, at most one
    // tag shows, depending on the value type.
    if (m_priceText) m_priceText->SetText(price ? std::to_string(price->Price) : "");
    Show(m_priceObject, price && price->ValueType == ValueType::Gold);
    Show(m_adsObject, price && price->ValueType == ValueType::Ad);
    const State state = CurrentState();
    // Exactly one of these four objects is shown. Missing art outranks the state: a selected skin
    // without art shows m_missingObject and none of the other three.
    Show(m_missingObject, !available);
    Show(m_selectedObject, available && state == State::Selected);
    Show(m_purchaseObject, available && state == State::Owned);
    Show(m_unpurchasedObject, available && state == State::NotOwned);
    // A selected look stays tappable; OnClick_Selected ignores the tap.
    if (m_button) m_button->SetInteractable(available);
}

void UISkin_Item::OnClick() {
    // Repeats the button's own condition for calls that don't come through the button.
    if (!IsAvailable()) return;
    if (IsOwned())
        OnClick_Selected();
    else
        OnClick_Buy();
}

void UISkin_Item::OnClick_Buy() {
    auto* users = FindManager<UserDataManager>();
    const PriceData* price = Price();
    // Everything is checked before payment, so a look that is already owned can't be charged a
    // second time.
    if (!users || !price || IsOwned() || !IsAvailable()) return;
    // Both texts are copied for the advert callback, which logs them before it tests whether the
    // card still exists.
    const std::string name = Name();
    const std::string kind = Kind();
    // Gold is the case singled out, so any other value type is paid for with an advert.
    if (price->ValueType != ValueType::Gold) {
        // The advert tag is greyed while none is ready: like any covered advert button, it does nothing.
        if (auto* ads = AdManager::Instance(); !ads || !ads->ReadyRewardedAdVideo) return;
        engine::Ref<UISkin_Item> self(this);
        AdManager::RequestRewardVideo([](bool) {},
                                      [self, name, kind](bool watched) {
                                          // Counts each advert result, watched or not; the event
                                          // at the end of the callback marks a look actually
                                          // granted.
                                          LogDesignEvent("RewardAds:Click:" + kind + ":" + name);
                                          if (!watched || !self) return;
                                          // The grant must come first, because OnClick_Selected
                                          // returns at once for a look that isn't owned.
                                          self->Grant();
                                          self->OnClick_Selected();
                                          LogDesignEvent("Skin:" + kind + ":" + name + ":Ads");
                                      });
        return;
    }
    // Tests and pays in one step. On failure the alert opens and the method leaves before anything
    // is granted.
    if (!users->UseGold(price->Price)) {
        PopupGateway::Open("UIPopup_CommonAlert", {AlertType::NotEnoughGold});
        return;
    }
    // Same order as after an advert: own the look, then select it, then log the purchase.
    Grant();
    OnClick_Selected();
    LogDesignEvent("Skin:" + kind + ":" + name + ":Gold");
}

// ---- skins ----

bool UISkin_Item_Skin::IsOwned() const {
    // Missing player records read as not owned, so the card offers the look for sale, and
    // OnClick_Buy then stops for the same reason.
    auto* users = FindManager<UserDataManager>();
    return users && users->IsContainsSkin(SkinType);
}

bool UISkin_Item_Skin::IsSelected() const {
    auto* users = FindManager<UserDataManager>();
    return users && users->GetSkinType() == SkinType;
}

bool UISkin_Item_Skin::IsAvailable() const {
    // Without the manager the skin counts as having no art, which greys the card and disables its
    // button.
    auto* skins = FindManager<SkinManager>();
    return skins && skins->HasArt(SkinType);
}

const PriceData* UISkin_Item_Skin::Price() const {
    const TablePrice* prices = Prices();
    return prices ? prices->GetPriceData(SkinType) : nullptr;
}

void UISkin_Item_Skin::SetPicture(bool available) {
    auto* skins = FindManager<SkinManager>();
    SetPictureOf(m_skinImage.Get(), skins ? skins->GetShopImage(SkinType) : nullptr, available);
}

void UISkin_Item_Skin::Grant() {
    if (auto* users = FindManager<UserDataManager>()) users->AddSkinType(SkinType);
}

void UISkin_Item_Skin::OnClick_Selected() {
    auto* users = FindManager<UserDataManager>();
    // These checks make a tap on the skin in use do nothing, and they keep a skin without art from
    // being selected even right after a grant.
    if (!users || !IsOwned() || IsSelected() || !IsAvailable()) return;
    // The records switch the skin's art and call the page's SetSkin, which redraws every card.
    users->SetSkinType(SkinType);
    // A card with no page bound to it isn't reached by that redraw, so it draws itself.
    if (!m_owner) SetContent();
}

// ---- backgrounds ----

bool UISkin_Item_BG::IsOwned() const {
    auto* users = FindManager<UserDataManager>();
    return users && users->IsContainsBG(BGType);
}

bool UISkin_Item_BG::IsSelected() const {
    auto* users = FindManager<UserDataManager>();
    return users && users->GetBGType() == BGType;
}

bool UISkin_Item_BG::IsAvailable() const {
    auto* looks = FindManager<BGManager>();
    return looks && looks->HasArt(BGType);
}

const PriceData* UISkin_Item_BG::Price() const {
    const TablePrice* prices = Prices();
    return prices ? prices->GetPriceData(BGType) : nullptr;
}

void UISkin_Item_BG::SetPicture(bool available) {
    auto* looks = FindManager<BGManager>();
    SetPictureOf(m_bgImage.Get(), looks ? looks->GetUIImage(BGType) : nullptr, available);
}

void UISkin_Item_BG::Grant() {
    if (auto* users = FindManager<UserDataManager>()) users->AddBGType(BGType);
}

void UISkin_Item_BG::OnClick_Selected() {
    auto* users = FindManager<UserDataManager>();
    if (!users || !IsOwned() || IsSelected() || !IsAvailable()) return;
    // The record changes first because everything below reads it back: SetBG takes the preview and
    // the selected mark from it.
    users->SetBGType(BGType);  // re-tints the lobby
    if (m_owner) m_owner->SetBG();
    // SetBG has already redrawn the cards in the page's list; this call covers a card that has no
    // owner.
    SetContent();
    if (auto* game = FindManager<GameManager>()) game->SetStage();
}

// ---- template registrations ----

namespace {

template <class T>
void CardFields(engine::ComponentTypeBuilder<T>& t) {
    using Base = UISkin_Item;
    using ObjectRef = engine::Ref<engine::GameObject>;
    // A pointer to a base member has the base as its class, so it is cast to a member of T, and
    // the field type is spelled out instead of being deduced. That lets both card classes share
    // this one list.
    t.template Field<ObjectRef>("m_selectedObject", static_cast<ObjectRef T::*>(&Base::m_selectedObject));
    t.template Field<ObjectRef>("m_unpurchasedObject",
                                static_cast<ObjectRef T::*>(&Base::m_unpurchasedObject));
    t.template Field<ObjectRef>("m_purchaseObject", static_cast<ObjectRef T::*>(&Base::m_purchaseObject));
    t.template Field<ObjectRef>("m_missingObject", static_cast<ObjectRef T::*>(&Base::m_missingObject));
    t.template Field<ObjectRef>("m_priceObject", static_cast<ObjectRef T::*>(&Base::m_priceObject));
    t.template Field<ObjectRef>("m_adsObject", static_cast<ObjectRef T::*>(&Base::m_adsObject));
    t.template Field<engine::Ref<engine::ui::Text>>(
        "m_titleText", static_cast<engine::Ref<engine::ui::Text> T::*>(&Base::m_titleText));
    t.template Field<engine::Ref<engine::ui::Text>>(
        "m_priceText", static_cast<engine::Ref<engine::ui::Text> T::*>(&Base::m_priceText));
    t.template Field<engine::Ref<engine::ui::Button>>(
        "m_button", static_cast<engine::Ref<engine::ui::Button> T::*>(&Base::m_button));
}

// The lambda runs both registrations during static initialisation whatever they return. Each class
// adds the shared fields first and then its own picture and type.
const bool kRegistered = [] {
    engine::RegisterComponent<UISkin_Item_Skin>("UISkin_Item_Skin", [](auto& t) {
        CardFields(t);
        // The type can be set by a template, but UISkin::OnLoad overwrites it on the cards it
        // makes.
        t.Field("m_skinImage", &UISkin_Item_Skin::m_skinImage).Field("SkinType", &UISkin_Item_Skin::SkinType);
    });
    engine::RegisterComponent<UISkin_Item_BG>("UISkin_Item_BG", [](auto& t) {
        CardFields(t);
        t.Field("m_bgImage", &UISkin_Item_BG::m_bgImage).Field("BGType", &UISkin_Item_BG::BGType);
    });
    return true;
}();

}  // namespace
