// UISkin: the lobby's second page: the fruit skins and the backgrounds, each sold for gold or one
// rewarded advert, with a preview of the skin in use (one body of each size with its first face)
// and of the background in use.
//
// Rules:
// - OnLoad (start-up) makes one card per listed look that has a price, in list order; the Kitchen
//   background's card only for a player who owns it. Cards live as long as the lobby.
// - OnEnter refreshes every card and both previews and shows the skin tab. SetSkin (the player
//   records call it whenever the owned or selected skin changes) redraws the fruit preview from the
//   skin in use and refreshes the skin cards; SetBG does the same for the background.
// - The two lists share one area fitted between the page's header and the tab bar; one shows at a
//   time (SetTab).
// Initialize publishes the page (Instance) for the links that reach it; main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/base/LookTypes.hpp"
#include "app/base/StepType.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "ui/UILobbyPage.hpp"
#include "ui/UISkin_Item.hpp"

// One preview slot: the body and face images of one fruit size.
struct UISkinData {
    ::StepType StepType = ::StepType::Step_0001;
    engine::Ref<engine::ui::Image> Body;
    engine::Ref<engine::ui::Image> Face;
};

class UISkin : public UILobbyPage {
public:
    enum class Tab : int32_t { None = -1, Skin = 0, BG = 1 };

    // ---- template settings ----
    std::vector<::SkinType> m_sellSkinTypes;
    std::vector<::BGType> m_sellBGTypes;
    std::vector<UISkinData> m_uiSkinDatas;
    engine::Ref<engine::ui::Image> m_bgImage;
    engine::Ref<engine::GameObject> m_skinButtonObject;  // the Skin tab's selected look
    engine::Ref<engine::GameObject> m_bgButtonObject;    // the BG tab's selected look
    engine::Ref<engine::ui::Button> m_skinButton;
    engine::Ref<engine::ui::Button> m_bgButton;
    std::string m_skinItemObject;  // card templates
    std::string m_bgItemObject;
    engine::Ref<engine::ui::RectTransform> m_skinItemParent;
    engine::Ref<engine::ui::RectTransform> m_bgItemParent;
    std::vector<engine::Ref<engine::GameObject>> m_scrollViewObject;  // by Tab
    engine::Ref<engine::ui::RectTransform> m_scrollViewRectTransform;
    engine::Ref<engine::ui::RectTransform> m_scrollViewTopAnchor;
    engine::Ref<engine::ui::RectTransform> m_scrollViewBotAnchor;
    int m_columns = 2;
    float m_cellSpacing = 28;

    void Initialize() override;
    void OnLoad() override;
    void OnEnter() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetTab(Tab tab);
    void SetSkin();
    void SetBG();
    void SetScrollViewSize();
    void OnClick_Skin() { SetTab(Tab::Skin); }
    void OnClick_BG() { SetTab(Tab::BG); }

    Tab CurrentTab() const { return m_currentTab; }
    const std::vector<engine::Ref<UISkin_Item_Skin>>& SkinItems() const { return m_skinItemList; }
    const std::vector<engine::Ref<UISkin_Item_BG>>& BGItems() const { return m_bgItemList; }

    static UISkin* Instance() { return s_instance.Get(); }

private:
    template <class Item>
    Item* MakeItem(const std::string& templatePath, engine::ui::RectTransform* parent);
    void LayoutLists();

    Tab m_currentTab = Tab::None;
    std::vector<engine::Ref<UISkin_Item_Skin>> m_skinItemList;
    std::vector<engine::Ref<UISkin_Item_BG>> m_bgItemList;
    float m_fittedHeight = -1;
    float m_laidOutWidth = -1;
    bool m_initialized = false;
    bool m_loaded = false;

    static inline engine::Ref<UISkin> s_instance;
};

VDD_ENUM_NAMES(UISkin::Tab,
               {{"None", UISkin::Tab::None}, {"Skin", UISkin::Tab::Skin}, {"BG", UISkin::Tab::BG}});
