// The lobby: a strip of four pages (Shop, Skin, Home, Rank) that the player swipes or picks from the
// bottom tab bar, with the status bar on top. It is drawn in front of the idle stage.
//
// Strip and tabs:
// - The strip (m_pageContents) holds the pages side by side, one page width apart; its anchored x
//   is -page width x the page shown. A page scroll (ScrollPage) moves it from wherever it is towards
//   the target by a growing fraction of the remaining distance, so it eases out and lands exactly,
//   in m_scrollSnapTime seconds; its step is capped at 0.1 s so a stalled frame cannot make it jump.
// - The tab of the selected page is m_selectMenuBGWidthRatio times as wide as the others; tab widths
//   follow the scroll, and the highlight behind the tabs slides linearly from the left end (first
//   page) to the right end (last page) with the strip.
// - A new tap or drag stops a running scroll and starts from where the strip is.
//
// Gestures (thresholds are fractions of the screen width in pixels, travel is counted from where the
// finger went down):
// - On the strip: a drag shorter than m_swipeCheckMinTime with more than m_swipeCheckWidthRatio of
//   travel is a swipe to the next or previous page; anything else settles on the nearest page
//   (halves to even). There is never a page beyond either end.
// - On a page's vertical list: nobody owns the gesture until either the strip claims it (|dx| more
//   than twice |dy| and more than m_scrollHorizontalMinWidthRatio of the width) or the list does
//   (|dy| more than m_scrollVerticalMinWidthRatio of the width); a gesture the list has claimed never
//   moves the strip.
//
// Entering the lobby always shows Home at once, without a scroll. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Routine.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "ui/IUIRoot.hpp"
#include "ui/UIController.hpp"
#include "ui/UILobbyPage.hpp"
#include "ui/UILobbyPageButton.hpp"
#include "ui/UIScrollRectEventHandler.hpp"

// The lobby pages; the value is also the page's index in the strip, left to right.
enum class MenuType : int32_t { Shop = 0, Skin = 1, Home = 2, Rank = 3 };

VDD_ENUM_NAMES(MenuType, {{"Shop", MenuType::Shop},
                          {"Skin", MenuType::Skin},
                          {"Home", MenuType::Home},
                          {"Rank", MenuType::Rank}});

class UILobbyPageController : public UIRoot<UILobbyPageController> {
public:
    struct Page {
        engine::Ref<UILobbyPage> LobbyPage;
        engine::Ref<::UILobbyPageButton> UILobbyPageButton;
        engine::Ref<engine::ui::RectTransform> ButtonRectTransform;  // filled by Initialize

        // Runs the page's Initialize, makes its tab select page `index` and remembers the tab's
        // rectangle.
        void Initialize(int index, const std::function<void(MenuType)>& onSelectPage);
    };

    // ---- template settings ----
    std::vector<Page> m_lobbyPages;                               // the four pages in MenuType order
    std::vector<engine::Ref<engine::Component>> m_uiControllers;  // lobby controllers (the status bar)
    engine::Ref<engine::ui::RectTransform> m_buttonParent;        // the tab bar
    engine::Ref<engine::ui::RectTransform> m_pageContents;        // the strip
    engine::Ref<engine::ui::RectTransform> m_selectedButtonBG;    // highlight behind the selected tab
    engine::Ref<UIScrollRectEventHandler> m_hScrollHandlers;      // the strip's scroll list
    std::vector<engine::Ref<UIScrollRectEventHandler>> m_vScrollHandlers;  // the pages' vertical lists
    MenuType m_defaultPageType = MenuType::Home;
    float m_scrollSnapTime = 0.3f;
    float m_selectMenuBGWidthRatio = 1.5f;
    float m_swipeCheckMinTime = 0.3f;
    float m_swipeCheckWidthRatio = 0.05f;
    float m_scrollHorizontalMinWidthRatio = 0.02f;
    float m_scrollVerticalMinWidthRatio = 0.05f;
    std::vector<engine::Ref<engine::ui::Image>> m_bgImages;  // tinted with the theme colour
    engine::Ref<engine::ui::Image> m_selectedImage;          // tinted with the selected-tab colour
    engine::Ref<engine::ui::Image> m_botBGImage;             // tinted with the tab colour

    // ---- screen root ----
    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void OnLoad() override;
    void OnEnter() override;
    void OnExit() override;
    std::optional<GameStep> ScreenStep() const override { return GameStep::Main; }

    // Scrolls to `page` (bound to the tabs; the status bar's gold counter asks for the Shop).
    void OnSelectPage(MenuType page);
    // The first page whose component is a T, or none.
    template <class T>
    T* GetPage() const {
        for (auto& page : m_lobbyPages)
            if (auto* typed = dynamic_cast<T*>(page.LobbyPage.Get())) return typed;
        return nullptr;
    }
    // Re-tints the lobby for the player's background.
    void SetUIColor();
    // Lays the pages out again for the current interface area (the banner area calls it when the
    // area changes).
    void SetSize();

    void OnBeginDragHorizontal(engine::ui::PointerEventData& eventData);
    void OnDragHorizontal(engine::ui::PointerEventData& eventData);
    void OnEndDragHorizontal(engine::ui::PointerEventData& eventData);
    void OnBeginDragVertical(engine::ui::PointerEventData& eventData);
    void OnDragVertical(engine::ui::PointerEventData& eventData);
    void OnEndDragVertical(engine::ui::PointerEventData& eventData);

    void LateUpdate() override;

    // ---- state, for the screens and tests that follow the lobby ----
    int CurrentPageNo() const { return m_currentPageNo; }
    bool IsDrag() const { return m_isDrag; }
    bool IsScrolling() const { return m_scrollRoutine.IsRunning(); }
    bool ScrollHorizontal() const { return m_scrollHorizontal; }
    bool ScrollVertical() const { return m_scrollVertical; }
    float PageWidth() const { return m_pageWidth; }
    float ButtonWidth() const { return m_buttonWidth; }
    float SelectMenuBGWidth() const { return m_selectMenuBGWidth; }
    float UnselectMenuBGWidth() const { return m_unselectMenuBGWidth; }
    int PageCount() const { return static_cast<int>(m_lobbyPages.size()); }

    // The page a finished strip drag settles on, from the page shown, the strip's x, the drag's
    // duration (seconds) and its horizontal travel in screen pixels (negative: leftwards).
    int SwipeTargetPage(float stripX, float duration, float travelX) const;

private:
    engine::Routine ScrollPage(int page);
    void StartScroll(int page);
    void StopScroll();
    void SetPagePosition(float ratio);
    void LayoutPages();
    void LayoutButtons();
    void RefreshSelectedButtonBG();
    void ActiveButtonIconTween();
    void BeginGesture(const engine::ui::PointerEventData& eventData);
    void FinishSwipe(const engine::ui::PointerEventData& eventData);
    float StripX() const;
    void SetStripX(float x);
    engine::ui::ScrollRect* StripScrollRect() const;
    static float ScreenWidthPixels();

    engine::RoutineHandle m_scrollRoutine;
    engine::Vector2 m_touchStartPosition{};
    double m_touchStartTime = 0;
    int m_currentPageNo = 0;
    bool m_isDrag = false;
    bool m_scrollHorizontal = false;
    bool m_scrollVertical = false;
    float m_pageWidth = 0;
    float m_buttonWidth = 0;
    float m_selectMenuBGWidth = 0;
    float m_unselectMenuBGWidth = 0;
    bool m_initialized = false;
};
