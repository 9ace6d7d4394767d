// The Skin page's entries: one card per fruit skin (UISkin_Item_Skin) and per background
// (UISkin_Item_BG).
//
// Rules, for both kinds:
// - A card is in exactly one state: selected (owned and in use), owned (not in use) or not owned.
//   The gold price tag shows only for a look sold for gold, the advert tag only for one sold for an
//   advert; both sit on the not-owned state, so an owned card shows neither.
// - The card's picture is the skin's shop image or the background's interface image; a look whose
//   art is missing (no catalogue entry, no picture, or for a background no stage) is drawn greyed
//   with a stand-in picture and its name, and takes no taps: nothing can be bought that cannot be
//   shown.
// - A tap on a card not owned buys it (OnClick_Buy); on an owned card it selects it
//   (OnClick_Selected); on the card in use it does nothing.
// - Buying for gold spends the price or opens the common alert with NotEnoughGold and changes
//   nothing; buying for an advert grants only when the advert was watched to the end. A bought look
//   is selected at once. Design events: "Skin:Skin:<name>:Gold|Ads", "Skin:BG:<name>:Gold|Ads" and
//   "RewardAds:Click:Skin|BG:<name>".
// - Selecting a skin goes through the player records (which switch the skin's art and refresh the
//   page); selecting a background also re-tints the lobby and rebuilds the stage.
// Main thread only; advert results arrive on it.
#pragma once

#include "app/base/LookTypes.hpp"
#include "content/TablePrice.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

class UISkin;

// What both kinds of card share: the state objects, the tags and the tap.
class UISkin_Item : public engine::Component {
public:
    // ---- template settings ----
    engine::Ref<engine::GameObject> m_selectedObject;
    engine::Ref<engine::GameObject> m_unpurchasedObject;
    engine::Ref<engine::GameObject> m_purchaseObject;  // owned, not in use
    engine::Ref<engine::GameObject> m_missingObject;   // the greyed stand-in of missing art
    engine::Ref<engine::ui::Text> m_titleText;
    engine::Ref<engine::ui::Text> m_priceText;
    engine::Ref<engine::GameObject> m_priceObject;  // gold price tag
    engine::Ref<engine::GameObject> m_adsObject;    // advert tag
    engine::Ref<engine::ui::Button> m_button;       // the whole card

    void Bind(UISkin* owner);
    void SetContent();
    void OnClick();
    virtual void OnClick_Buy();
    virtual void OnClick_Selected() = 0;

    enum class State { Selected, Owned, NotOwned };
    State CurrentState() const;
    virtual bool IsOwned() const = 0;
    virtual bool IsSelected() const = 0;
    // The art is there: the look can be shown, bought and selected.
    virtual bool IsAvailable() const = 0;
    virtual const PriceData* Price() const = 0;

protected:
    virtual void SetPicture(bool available) = 0;
    virtual std::string Name() const = 0;
    virtual const char* Kind() const = 0;  // "Skin" or "BG", for the design events
    virtual void Grant() = 0;

    engine::Ref<UISkin> m_owner;
    bool m_listening = false;
};

class UISkin_Item_Skin : public UISkin_Item {
public:
    engine::Ref<engine::ui::Image> m_skinImage;
    ::SkinType SkinType = ::SkinType::Fruit;

    void OnClick_Selected() override;
    bool IsOwned() const override;
    bool IsSelected() const override;
    bool IsAvailable() const override;
    const PriceData* Price() const override;

protected:
    void SetPicture(bool available) override;
    std::string Name() const override { return engine::EnumName(SkinType); }
    const char* Kind() const override { return "Skin"; }
    void Grant() override;
};

class UISkin_Item_BG : public UISkin_Item {
public:
    engine::Ref<engine::ui::Image> m_bgImage;
    ::BGType BGType = ::BGType::Kitchen;

    void OnClick_Selected() override;
    bool IsOwned() const override;
    bool IsSelected() const override;
    bool IsAvailable() const override;
    const PriceData* Price() const override;

protected:
    void SetPicture(bool available) override;
    std::string Name() const override { return engine::EnumName(BGType); }
    const char* Kind() const override { return "BG"; }
    void Grant() override;
};
