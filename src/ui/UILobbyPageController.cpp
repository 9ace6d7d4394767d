/*
 * Moves the lobby between its pages and keeps the tab bar in step. Tab taps and finished swipes
 * both end in StartScroll, whose routine calls SetPagePosition until the strip and the tab widths
 * reach their goals. m_currentPageNo already names the target page when a scroll begins, so the
 * strip may lag behind it. m_isDrag is set while a gesture or a scroll owns the strip, and SetSize
 * then leaves the position alone. The widths computed by LayoutPages are the base of all other
 * positions, so it has to run first.
 */
#include "ui/UILobbyPageController.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "app/base/FindManager.hpp"
#include "app/base/TimeManager.hpp"
#include "content/BGManager.hpp"
#include "content/Haptics.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "player/UserDataManager.hpp"

namespace {

using engine::ui::RectAxis;

// Asks the root canvas, as the lobby may sit in a nested one. On null, LayoutPages keeps its
// default reference size.
engine::ui::CanvasScaler* ScalerOf(const engine::Component& c) {
    auto* canvas = c.gameObject().GetComponentInParent<engine::ui::Canvas>();
    if (canvas) canvas = canvas->rootCanvas();
    return canvas ? canvas->GetComponent<engine::ui::CanvasScaler>() : nullptr;
}

// The largest step one frame of a page scroll may take, so a stalled frame cannot make it jump.
constexpr float kMaxScrollStep = 0.1f;
// Seconds between two steps of ScrollPage. Progress is read from the clock and not counted in
// waits, so below kMaxScrollStep this value affects smoothness, not duration.
constexpr float kScrollWait = 0.01f;

}  // namespace

// ---- Page ----

void UILobbyPageController::Page::Initialize(int index, const std::function<void(MenuType)>& onSelectPage) {
    if (LobbyPage) LobbyPage->Initialize();
    // A page without a tab still works, but its ButtonRectTransform stays empty and the layout
    // loops pass over it.
    if (!UILobbyPageButton) return;
    // The position in m_lobbyPages is the page's identity, so the list has to follow the order of
    // MenuType.
    const MenuType page = static_cast<MenuType>(index);
    UILobbyPageButton->Initialize([onSelectPage, page] { onSelectPage(page); });
    ButtonRectTransform = UILobbyPageButton->GetComponent<engine::ui::RectTransform>();
}

// ---- start-up ----

void UILobbyPageController::Initialize(const Parameters& parameters) {
    UIRoot<UILobbyPageController>::Initialize(parameters);
    if (m_initialized) return;  // the callbacks below must be attached once
    m_initialized = true;

    // The inner max keeps the upper bound at 0 for an empty list; std::clamp is undefined when the
    // upper bound lies below the lower.
    m_currentPageNo = std::clamp(static_cast<int>(m_defaultPageType), 0, std::max(0, PageCount() - 1));

    engine::Ref<UILobbyPageController> self(this);
    if (m_hScrollHandlers)
        m_hScrollHandlers->SetCallback(
            [self](auto& e) {
                if (self) self->OnBeginDragHorizontal(e);
            },
            [self](auto& e) {
                if (self) self->OnDragHorizontal(e);
            },
            [self](auto& e) {
                if (self) self->OnEndDragHorizontal(e);
            });
    // Every list shares the same three callbacks, so the controller does not know which list was
    // touched and later treats them all alike.
    for (auto& handler : m_vScrollHandlers)
        if (handler)
            handler->SetCallback(
                [self](auto& e) {
                    if (self) self->OnBeginDragVertical(e);
                },
                [self](auto& e) {
                    if (self) self->OnDragVertical(e);
                },
                [self](auto& e) {
                    if (self) self->OnEndDragVertical(e);
                });

    const auto select = [self](MenuType page) {
        if (self) self->OnSelectPage(page);
    };
    for (int i = 0; i < PageCount(); ++i) m_lobbyPages[static_cast<size_t>(i)].Initialize(i, select);

    // Buttons are laid out by the lobby itself: each tab hangs from the bar's left edge.
    for (auto& page : m_lobbyPages)
        if (auto* rect = page.ButtonRectTransform.Get()) {
            // With anchors and pivot on the left, anchoredPosition.x is the tab's left edge, which
            // lets the layout simply add up widths.
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({0, 1});
            rect->SetPivot({0, 0.5f});
        }

    // Must come before the next steps, which use the page and tab widths it computes.
    LayoutPages();
    SetStripX(-m_pageWidth * static_cast<float>(m_currentPageNo));
    LayoutButtons();
    ActiveButtonIconTween();
}

void UILobbyPageController::Clear(const Parameters& parameters) {
    StopScroll();
    UIRoot<UILobbyPageController>::Clear(parameters);
}

void UILobbyPageController::OnLoad() {
    // Controllers are initialised before the pages load.
    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<ISingletonObject*>(c.Get())) controller->Initialize();
    for (auto& page : m_lobbyPages)
        if (page.LobbyPage) page.LobbyPage->OnLoad();
}

void UILobbyPageController::OnEnter() {
    UIRoot<UILobbyPageController>::OnEnter();
    for (auto& page : m_lobbyPages)
        if (page.LobbyPage) page.LobbyPage->OnEnter();

    // Whatever was going on when the lobby was left, it opens on Home at once.
    StopScroll();
    // StopScroll clears m_isDrag only if a routine was running, so flags left by an unfinished
    // gesture are reset here.
    m_isDrag = m_scrollHorizontal = m_scrollVertical = false;
    // A vertical gesture switches the strip off; if its end never arrived, the strip would stay
    // dead.
    if (auto* strip = StripScrollRect()) strip->SetEnabled(true);
    // With fewer pages than Home's index, the last page is taken instead.
    m_currentPageNo = std::min(static_cast<int>(MenuType::Home), std::max(0, PageCount() - 1));
    LayoutPages();
    // A ratio of 1 places strip and tabs at their goals in one go and gives the page its OnFocus,
    // which therefore follows every page's OnEnter.
    SetPagePosition(1);
    RefreshSelectedButtonBG();
    ActiveButtonIconTween();

    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<IUIController*>(c.Get())) controller->OnEnter();
    SetUIColor();
    engine::ui::Canvas::ForceUpdateCanvases();
}

void UILobbyPageController::OnExit() {
    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<IUIController*>(c.Get())) controller->OnExit();
    // Leaving stops the scroll routine with the object; nothing may stay half-way.
    StopScroll();
    m_isDrag = m_scrollHorizontal = m_scrollVertical = false;
    UIRoot<UILobbyPageController>::OnExit();
}

// ---- pages ----

void UILobbyPageController::OnSelectPage(MenuType page) {
    const int index = static_cast<int>(page);
    // Refused before the haptic, so a tab without a page gives no feedback. Choosing the current
    // page is allowed and scrolls to it again.
    if (index < 0 || index >= PageCount()) return;
    haptics::Play(platform::HapticPattern::ButtonTouch);
    StartScroll(index);
}

void UILobbyPageController::SetUIColor() {
    auto* users = FindManager<UserDataManager>();
    auto* looks = FindManager<BGManager>();
    // Both the player's choice and the colour table are needed; if either is missing, the present
    // colours stay.
    if (!users || !looks) return;
    const ::BGType bg = users->GetBGType();
    for (auto& image : m_bgImages)
        if (image) image->SetColor(looks->GetUIColor(bg));
    if (m_botBGImage) m_botBGImage->SetColor(looks->GetUIBotTabColor(bg));
    if (m_selectedImage) m_selectedImage->SetColor(looks->GetUIBotTabSelectedColor(bg));
}

void UILobbyPageController::SetSize() {
    const float oldWidth = m_pageWidth;
    LayoutPages();
    // A new screen size moves the pages apart or together: an idle strip stays on its page.
    if (!m_isDrag && oldWidth != m_pageWidth) {
        SetStripX(-m_pageWidth * static_cast<float>(m_currentPageNo));
        LayoutButtons();
    }
    engine::ui::Canvas::ForceUpdateCanvases();
}

void UILobbyPageController::LayoutPages() {
    const engine::Vector2 screen = engine::ui::ScreenSize();
    engine::Vector2 reference{1080, 1920};
    auto matchMode = engine::ui::ScreenMatchMode::MatchWidthOrHeight;
    if (auto* scaler = ScalerOf(*this)) {
        reference = scaler->referenceResolution();
        if (scaler->uiScaleMode() == engine::ui::ScaleMode::ScaleWithScreenSize)
            matchMode = scaler->screenMatchMode();
    }
    // The negated tests also catch NaN. Returning early keeps the last good widths and avoids
    // dividing by zero below.
    if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return;

    // Page width in canvas units, with the larger ratio deciding. For a 1080 x 1920 reference, a
    // 1080 x 2400 screen gives 1080, while a 1536 x 2048 one gives 0.9375 * 1536 = 1440.
    m_pageWidth = std::max(reference.x / screen.x, reference.y / screen.y) * screen.x;

    const float aspect = screen.x / screen.y;
    const float referenceAspect = reference.x / reference.y;
    m_buttonWidth = reference.x;
    // In these two cases the canvas is scaled by height, so its width follows the screen's aspect:
    // Expand at 1536 x 2048 gives 1920 * 0.75 = 1440. Otherwise the bar keeps the reference width.
    if ((matchMode == engine::ui::ScreenMatchMode::Shrink && aspect < referenceAspect) ||
        (matchMode == engine::ui::ScreenMatchMode::Expand && aspect > referenceAspect))
        m_buttonWidth = reference.y * aspect;

    // The selected tab takes m_selectMenuBGWidthRatio units and each other tab one, together
    // filling the bar. For a bar of 1080, four pages and a ratio of 1.5, the unit is 1080 / 4.5 =
    // 240: one tab of 360 and three of 240.
    const float unit =
        m_buttonWidth / (m_selectMenuBGWidthRatio - 1 + static_cast<float>(std::max(1, PageCount())));
    m_selectMenuBGWidth = m_selectMenuBGWidthRatio * unit;
    m_unselectMenuBGWidth = unit;

    if (m_buttonParent) m_buttonParent->SetSizeWithCurrentAnchors(RectAxis::Horizontal, m_buttonWidth);
    if (m_selectedButtonBG)
        m_selectedButtonBG->SetSizeWithCurrentAnchors(RectAxis::Horizontal, m_selectMenuBGWidth);
    if (m_pageContents) {
        m_pageContents->SetSizeWithCurrentAnchors(RectAxis::Horizontal,
                                                  m_pageWidth * static_cast<float>(PageCount()));
        for (int i = 0; i < PageCount(); ++i) {
            auto& page = m_lobbyPages[static_cast<size_t>(i)];
            auto* rect = page.LobbyPage ? page.LobbyPage->GetComponent<engine::ui::RectTransform>() : nullptr;
            // A missing page leaves its slot empty, so the others stay at index times page width,
            // where the strip expects them.
            if (!rect) continue;
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({0, 1});
            rect->SetPivot({0, 0.5f});
            rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, m_pageWidth);
            rect->SetAnchoredPosition({m_pageWidth * static_cast<float>(i), 0});
        }
    }
}

// Tabs in a row from the bar's left edge, each at its current width; the selected one exactly at
// its width when idle.
void UILobbyPageController::LayoutButtons() {
    float x = 0;
    for (int i = 0; i < PageCount(); ++i) {
        auto* rect = m_lobbyPages[static_cast<size_t>(i)].ButtonRectTransform.Get();
        // Unlike a missing page, a missing tab leaves no gap: the next one moves up.
        if (!rect) continue;
        const float width = i == m_currentPageNo ? m_selectMenuBGWidth : m_unselectMenuBGWidth;
        rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, width);
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
        x += width;
    }
    RefreshSelectedButtonBG();
}

// Moves strip and tabs towards the current page by `ratio` of the distance still left, not of the
// whole way, which makes the motion ease out. Over 1000 units, a call with 0.5 covers 500 and a
// following one with 0.75 covers 375 of the remaining 500.
void UILobbyPageController::SetPagePosition(float ratio) {
    const float t = std::clamp(std::isnan(ratio) ? 1.0f : ratio, 0.0f, 1.0f);
    const float x = StripX();
    const float target = -m_pageWidth * static_cast<float>(m_currentPageNo);
    // The end is set exactly and not interpolated, because OnEndDragVertical compares the strip
    // with this same product to see whether it rests on its page.
    SetStripX(t >= 1 ? target : x + t * (target - x));

    float left = 0;
    UILobbyPage* focused = nullptr;
    for (int i = 0; i < PageCount(); ++i) {
        auto& page = m_lobbyPages[static_cast<size_t>(i)];
        const bool current = i == m_currentPageNo;
        if (auto* rect = page.ButtonRectTransform.Get()) {
            const float goal = current ? m_selectMenuBGWidth : m_unselectMenuBGWidth;
            const float w = rect->rect().width;
            const float width = t >= 1 ? goal : w + t * (goal - w);
            rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, width);
            rect->SetAnchoredPosition({left, rect->anchoredPosition().y});
            left += width;
        }
        if (current && ratio >= 1) focused = page.LobbyPage.Get();
    }
    RefreshSelectedButtonBG();
    // Called last, so the page finds strip, tabs and highlight already in place.
    if (focused) focused->OnFocus();
}

// Derives the highlight from the strip's position, so it follows a finger as well as a scroll.
// Progress runs from 0 on the first page to 1 on the last, and x is an offset from the bar's
// centre. With a bar of 1080, a highlight of 360 and four pages, page 1 gives 720 * (1/3 - 0.5) =
// -120, the centre of the tab spanning 240 to 600.
void UILobbyPageController::RefreshSelectedButtonBG() {
    if (!m_selectedButtonBG) return;
    const int spans = PageCount() - 1;
    const float progress =
        spans > 0 && m_pageWidth > 0 ? -StripX() / (m_pageWidth * static_cast<float>(spans)) : 0;
    const float x = (m_buttonWidth - m_selectMenuBGWidth) * (progress - 0.5f);
    m_selectedButtonBG->SetAnchoredPosition({x, m_selectedButtonBG->anchoredPosition().y});
}

void UILobbyPageController::ActiveButtonIconTween() {
    for (int i = 0; i < PageCount(); ++i)
        if (auto* button = m_lobbyPages[static_cast<size_t>(i)].UILobbyPageButton.Get())
            button->ActiveTween(i == m_currentPageNo);
}

// ---- scrolling ----

void UILobbyPageController::StartScroll(int page) {
    // Two routines at once would pull the strip to different pages.
    StopScroll();
    if (!gameObject().activeInHierarchy()) {
        // No routine can run on a hidden lobby: go there at once.
        m_currentPageNo = page;
        SetPagePosition(1);
        ActiveButtonIconTween();
        return;
    }
    m_scrollRoutine = StartRoutine(ScrollPage(page));
}

// Halts the strip where it stands. m_currentPageNo keeps the target of the broken scroll, and
// OnEndDragVertical relies on that to finish it.
void UILobbyPageController::StopScroll() {
    // With no routine, m_isDrag may belong to a gesture and must not be cleared.
    if (!m_scrollRoutine.IsRunning()) return;
    m_scrollRoutine.Stop();
    m_scrollRoutine = {};
    m_isDrag = false;
}

engine::Routine UILobbyPageController::ScrollPage(int page) {
    m_isDrag = true;
    // The new tab's icon starts to move at the beginning of the scroll, not on arrival. Scrolling
    // back to the same page leaves the icons alone.
    if (page != m_currentPageNo) {
        m_currentPageNo = page;
        ActiveButtonIconTween();
    }
    // One lookup per scroll: the clock is read every step.
    TimeManager* clock = FindManager<TimeManager>();
    engine::Ref<TimeManager> clockRef(clock);
    auto now = [clock, clockRef]() -> double {
        // The manager may go away while the routine waits, so the reference is tested at each
        // reading before the pointer is used. Both clocks are unscaled, so a paused game does not
        // hold up the scroll.
        return clockRef ? static_cast<double>(clock->UnscaledGameTime) : engine::Time::unscaledTime();
    };
    const engine::WaitForSeconds step =
        clock ? clock->GetYield(kScrollWait) : engine::WaitForSeconds{kScrollWait};
    const float duration = m_scrollSnapTime;
    float elapsed = 0;
    double last = now();
    float ratio = 0;
    // The body runs at least once, so a scroll always reaches SetPagePosition with a ratio of 1 or
    // more, even with a duration of zero.
    do {
        co_await step;
        const double at = now();
        // With a duration of 0.3, a frame that stalls for a whole second advances the scroll by
        // 0.1, a third of its time.
        elapsed += std::min(static_cast<float>(at - last), kMaxScrollStep);
        last = at;
        ratio = duration > 0 ? elapsed / duration : 1.0f;
        SetPagePosition(ratio);
    } while (ratio < 1);
    m_scrollRoutine = {};
    m_isDrag = false;
}

void UILobbyPageController::LateUpdate() {
    // While a finger drags the strip, its own scroll rect moves it without telling this class, so
    // the highlight is refreshed every frame.
    if (m_isDrag) RefreshSelectedButtonBG();
}

// ---- gestures ----

float UILobbyPageController::ScreenWidthPixels() {
    return engine::ui::ScreenSize().x;
}

void UILobbyPageController::BeginGesture(const engine::ui::PointerEventData& eventData) {
    // Has to come before m_isDrag is set, because stopping a routine clears that flag.
    StopScroll();
    m_touchStartPosition = eventData.position;
    m_touchStartTime = engine::Time::unscaledTime();
    m_isDrag = true;
}

// Picks the page where a released strip settles. stripX is in canvas units, while travelX is in
// screen pixels like the width it is compared with.
int UILobbyPageController::SwipeTargetPage(float stripX, float duration, float travelX) const {
    const int last = PageCount() - 1;
    if (last < 0) return 0;
    // A short gesture counts as a flick and moves one page if it went far enough: with a ratio of
    // 0.1 on a screen 1080 wide, more than 108 pixels. A finger moving left leads to the next
    // page. A flick past either end falls through to the nearest page.
    if (duration < m_swipeCheckMinTime) {
        const float minTravel = m_swipeCheckWidthRatio * ScreenWidthPixels();
        if (travelX < -minTravel && m_currentPageNo + 1 <= last) return m_currentPageNo + 1;
        if (travelX > minTravel && m_currentPageNo - 1 >= 0) return m_currentPageNo - 1;
    }
    // Before any layout there is no width to divide by, so the current page is kept.
    if (!(m_pageWidth > 0)) return std::clamp(m_currentPageNo, 0, last);
    // Halves go to the even page, as banker's rounding does.
    const float nearest = std::nearbyint(-stripX / m_pageWidth);
    // For a page width of 1000, a strip at -1400 settles on page 1 and one at -1600 on page 2. The
    // clamp covers a strip pulled beyond its ends.
    return std::clamp(static_cast<int>(nearest), 0, last);
}

void UILobbyPageController::FinishSwipe(const engine::ui::PointerEventData& eventData) {
    const float duration = static_cast<float>(engine::Time::unscaledTime() - m_touchStartTime);
    const float travelX = eventData.position.x - m_touchStartPosition.x;
    // Scrolls even when the target is the current page, which brings a slightly moved strip back.
    StartScroll(SwipeTargetPage(StripX(), duration, travelX));
}

void UILobbyPageController::OnBeginDragHorizontal(engine::ui::PointerEventData& eventData) {
    BeginGesture(eventData);
    m_scrollHorizontal = true;
    m_scrollVertical = false;
}

void UILobbyPageController::OnDragHorizontal(engine::ui::PointerEventData&) {
    // The strip's own list moves the strip.
}

void UILobbyPageController::OnEndDragHorizontal(engine::ui::PointerEventData& eventData) {
    m_scrollHorizontal = false;
    FinishSwipe(eventData);
}

void UILobbyPageController::OnBeginDragVertical(engine::ui::PointerEventData& eventData) {
    BeginGesture(eventData);
    // The direction is still unknown. The strip stays off until OnDragVertical decides, so that
    // list and page do not move together.
    if (auto* strip = StripScrollRect()) strip->SetEnabled(false);
    for (auto& handler : m_vScrollHandlers)
        if (auto* list = handler ? handler->scrollRect() : nullptr) {
            list->SetEnabled(true);
            list->OnBeginDrag(eventData);
        }
    m_scrollHorizontal = false;
    m_scrollVertical = false;
}

void UILobbyPageController::OnDragVertical(engine::ui::PointerEventData& eventData) {
    auto* strip = StripScrollRect();
    // The direction is decided once per gesture; after that, a finger that wanders does not switch
    // between list and pages.
    if (!m_scrollHorizontal && !m_scrollVertical) {
        const float dx = eventData.position.x - m_touchStartPosition.x;
        const float dy = eventData.position.y - m_touchStartPosition.y;
        const float width = ScreenWidthPixels();
        // Sideways needs more than twice the vertical travel as well as the minimum distance: 60
        // across and 20 down can qualify, 60 across and 40 down cannot. Both minimum distances are
        // shares of the screen's width, the vertical one too.
        if (std::abs(dx) > 2 * std::abs(dy) && std::abs(dx) > m_scrollHorizontalMinWidthRatio * width) {
            m_scrollHorizontal = true;
            if (strip) {
                strip->SetEnabled(true);
                // The strip was off when the gesture began, so it gets its begin event now, before
                // the first OnDrag below.
                strip->OnBeginDrag(eventData);
            }
            for (auto& handler : m_vScrollHandlers)
                if (auto* list = handler ? handler->scrollRect() : nullptr) list->SetEnabled(false);
        } else if (std::abs(dy) > m_scrollVerticalMinWidthRatio * width) {
            m_scrollVertical = true;
        }
    }
    if (m_scrollHorizontal && strip) strip->OnDrag(eventData);
}

void UILobbyPageController::OnEndDragVertical(engine::ui::PointerEventData& eventData) {
    auto* strip = StripScrollRect();
    if (strip) {
        // Strip and lists are all switched on again whichever direction was chosen, since each
        // branch of the gesture left something off.
        strip->SetEnabled(true);
        strip->OnEndDrag(eventData);
    }
    for (auto& handler : m_vScrollHandlers)
        if (auto* list = handler ? handler->scrollRect() : nullptr) {
            list->SetEnabled(true);
            list->OnEndDrag(eventData);
        }
    // Kept in a local, because the flags are reset before the decision below.
    const bool horizontal = m_scrollHorizontal;
    m_scrollHorizontal = m_scrollVertical = false;
    if (horizontal) {
        // Here m_isDrag stays set and is cleared by the scroll when it arrives.
        FinishSwipe(eventData);
    } else if (StripX() != -m_pageWidth * static_cast<float>(m_currentPageNo)) {
        // The gesture stopped a page scroll and then went to the list: finish the scroll rather
        // than leave the strip between two pages.
        StartScroll(m_currentPageNo);
    } else {
        m_isDrag = false;
    }
}

// ---- strip ----

float UILobbyPageController::StripX() const {
    // Page n rests at minus n page widths; without contents the strip counts as standing on page
    // 0.
    return m_pageContents ? m_pageContents->anchoredPosition().x : 0.0f;
}

void UILobbyPageController::SetStripX(float x) {
    if (!m_pageContents) return;
    m_pageContents->SetAnchoredPosition({x, m_pageContents->anchoredPosition().y});
}

engine::ui::ScrollRect* UILobbyPageController::StripScrollRect() const {
    return m_hScrollHandlers ? m_hScrollHandlers->scrollRect() : nullptr;
}

// ---- template ----

namespace {

// m_lobbyPages: [ { "LobbyPage": "<path>", "UILobbyPageButton": "<path>" }, ... ]
void ReadPages(UILobbyPageController& self, const nlohmann::json& j, engine::LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("field 'm_lobbyPages' must be an array of pages");
    // Sized before the paths are resolved, so that each deferred step below finds its slot by
    // index.
    self.m_lobbyPages.assign(j.size(), {});
    engine::Ref<UILobbyPageController> owner(&self);
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& entry = j[i];
        if (!entry.is_object()) return ctx.Error("field 'm_lobbyPages': every page must be an object");
        // Unknown keys are errors, so a misspelt one is reported and does not silently leave a
        // page without its tab.
        for (auto& [key, value] : entry.items())
            if (key != "LobbyPage" && key != "UILobbyPageButton")
                return ctx.Error("field 'm_lobbyPages': unknown key '" + key + "'");
        const std::string pagePath = entry.value("LobbyPage", "");
        const std::string buttonPath = entry.value("UILobbyPageButton", "");
        // Resolved later, through the load context's pending references. The step keeps an index
        // and not a pointer, as assigning the list again would leave a pointer dangling.
        ctx.pendingRefs.emplace_back(
            [owner, i, pagePath, buttonPath, &ctx](const engine::ReferenceResolver& r) {
                if (!owner || i >= owner->m_lobbyPages.size()) return;
                auto& page = owner->m_lobbyPages[i];
                // An empty path is allowed and leaves the reference null, which the controller
                // copes with; a path that leads nowhere is an error.
                if (!pagePath.empty() && !engine::detail::ResolveOne(r, pagePath, page.LobbyPage))
                    ctx.Error("field 'm_lobbyPages': no lobby page at '" + pagePath + "'");
                if (!buttonPath.empty() && !engine::detail::ResolveOne(r, buttonPath, page.UILobbyPageButton))
                    ctx.Error("field 'm_lobbyPages': no tab at '" + buttonPath + "'");
            });
    }
}

}  // namespace

static const bool kRegistered =
    engine::ui::Image::RegisterType() && engine::ui::RectTransform::RegisterType() &&
    engine::RegisterComponent<UILobbyPageController>("UILobbyPageController", [](auto& t) {
        // Each entry is a pair of paths rather than a single value, so this field has its own
        // reader.
        t.Custom("m_lobbyPages", ReadPages);
        t.Field("m_uiControllers", &UILobbyPageController::m_uiControllers);
        t.Field("m_buttonParent", &UILobbyPageController::m_buttonParent);
        t.Field("m_pageContents", &UILobbyPageController::m_pageContents);
        t.Field("m_selectedButtonBG", &UILobbyPageController::m_selectedButtonBG);
        t.Field("m_hScrollHandlers", &UILobbyPageController::m_hScrollHandlers);
        t.Field("m_vScrollHandlers", &UILobbyPageController::m_vScrollHandlers);
        t.Field("m_defaultPageType", &UILobbyPageController::m_defaultPageType);
        t.Field("m_scrollSnapTime", &UILobbyPageController::m_scrollSnapTime);
        t.Field("m_selectMenuBGWidthRatio", &UILobbyPageController::m_selectMenuBGWidthRatio);
        t.Field("m_swipeCheckMinTime", &UILobbyPageController::m_swipeCheckMinTime);
        t.Field("m_swipeCheckWidthRatio", &UILobbyPageController::m_swipeCheckWidthRatio);
        t.Field("m_scrollHorizontalMinWidthRatio", &UILobbyPageController::m_scrollHorizontalMinWidthRatio);
        t.Field("m_scrollVerticalMinWidthRatio", &UILobbyPageController::m_scrollVerticalMinWidthRatio);
        t.Field("m_bgImages", &UILobbyPageController::m_bgImages);
        t.Field("m_selectedImage", &UILobbyPageController::m_selectedImage);
        t.Field("m_botBGImage", &UILobbyPageController::m_botBGImage);
    });
