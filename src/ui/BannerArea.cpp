/*
 * Once a second Update runs a chain: GetBannerTopPosition asks CurrentBanner for the banner state,
 * moves the marker and reads back where it landed, then SetUIRect applies that height to the area.
 * The state comes from a replaceable source shared by all instances, or from the ad manager when
 * none is set. Positions are measured through the root canvas, so nested canvases do not alter the
 * result.
 */
#include "ui/BannerArea.hpp"

#include <spdlog/spdlog.h>

#include "ads/AdManager.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "stage/Function.hpp"
#include "ui/UILobbyPageController.hpp"

namespace {
BannerArea::BannerSource& Source() {
    static BannerArea::BannerSource source;
    return source;
}

engine::ui::Canvas* RootCanvasOf(const engine::Component& c) {
    auto* canvas = c.gameObject().GetComponentInParent<engine::ui::Canvas>();
    return canvas ? canvas->rootCanvas() : nullptr;
}
}  // namespace

void BannerArea::SetBannerSource(BannerSource source) {
    Source() = std::move(source);
}

BannerArea::BannerState BannerArea::CurrentBanner() {
    if (Source()) return Source()();
    BannerState state;
    if (auto* ads = AdManager::Instance(); ads && ads->IsShowBanner()) {
        state.shown = true;
        state.adaptiveHeight = ads->GetAdaptiveBannerHeight();
        state.layoutWidth = ads->GetBannerLayout().width;
    }
    return state;
}

float BannerArea::BannerHeightPixels(float adaptiveHeight, float screenWidth, float layoutWidth) {
    if (!(layoutWidth > 0) || !(adaptiveHeight > 0)) return 0;
    // An adaptive height of 100 in a layout 360 wide on a 1080-pixel screen gives 100 * 3 = 300
    // pixels.
    return adaptiveHeight * (screenWidth / layoutWidth);
}

void BannerArea::Initialize() {
    engine::ui::Canvas* canvas = RootCanvasOf(*this);
    if (!canvas || !canvas->rectTransform()) return;
    // The point is measured from the canvas pivot, so subtracting yMin turns it into a height
    // above the bottom edge: y = -810 with yMin = -960 gives 150.
    const float bottom = GetBannerTopPosition().y - canvas->rectTransform()->rect().yMin();
    SetUIRect(bottom);
}

engine::Vector2 BannerArea::GetBannerTopPosition() {
    engine::ui::Canvas* canvas = RootCanvasOf(*this);
    if (!canvas || !m_bannerTop) return {};
    const BannerState banner = CurrentBanner();
    float above = 0;  // canvas units above the anchor
    if (banner.shown) {
        const float screenWidth = engine::ui::ScreenSize().x;
        const float scale = canvas->scaleFactor();
        // The height is in screen pixels; the rectangle is placed in canvas units.
        if (scale > 0)
            above = BannerHeightPixels(banner.adaptiveHeight, screenWidth, banner.layoutWidth) / scale;
    } else {
        spdlog::debug("Get Banner Top Position Fail");
    }
    m_bannerTop->SetAnchoredPosition({m_bannerTop->anchoredPosition().x, above});
    // The layout must be brought up to date before the matrix is read, or the marker's old
    // position could be measured.
    canvas->UpdateLayout();
    const engine::Vector2 screen = m_bannerTop->worldMatrix().Apply({0, 0});
    return Function::ScreenToUISpace(*canvas, screen);
}

void BannerArea::SetUIRect(float bottom) {
    const engine::Vector2 offset{0, bottom};
    if (offset == m_prevOffset) return;
    auto* area = GetComponent<engine::ui::RectTransform>();
    if (!area) return;
    area->SetOffsetMin({0, bottom});
    // Stored only once the area was found and moved, so a missing rectangle is tried again on the
    // next call.
    m_prevOffset = offset;
    if (auto* lobby = UILobbyPageController::Instance()) lobby->SetSize();
}

void BannerArea::Update() {
    m_curTime += engine::Time::unscaledDeltaTime();
    if (m_curTime <= 1) return;
    // Subtracting 1 rather than resetting to 0 keeps the remainder, so the checks do not drift.
    m_curTime -= 1;
    Initialize();
}

static const bool kRegistered = engine::RegisterComponent<BannerArea>(
    "BannerArea", [](auto& t) { t.Field("m_bannerTop", &BannerArea::m_bannerTop); });
