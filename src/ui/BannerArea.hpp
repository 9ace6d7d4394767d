// BannerArea: keeps the interface area (the rectangle it sits on) clear of the banner advert at the
// bottom of the screen.
//
// Initialize measures where the banner's top edge is and moves the area's bottom edge there:
// - shown banner: its height on the screen is the SDK's adaptive height × (screen width in pixels ÷
//   the banner layout's width); m_bannerTop (anchored to the bottom edge of the canvas, pivot at its
//   bottom) is placed that many screen pixels above its anchor, i.e. at the banner's top edge;
// - no banner: "Get Banner Top Position Fail" is logged and m_bannerTop sits at its anchor, so the
//   area reaches the bottom of the screen.
// The area's bottom offset becomes the height of that point above the canvas's bottom edge, in canvas
// units. The layout is touched (and the lobby told to lay out again) only when the offset changes.
// Initialize runs when the game step changes, when the banner is shown or loads, and once a second
// (real time) by itself.
#pragma once

#include <functional>

#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class RectTransform;
}

class BannerArea : public engine::Component {
public:
    // What the banner looks like now: shown, the SDK's adaptive height and the layout's width.
    struct BannerState {
        bool shown = false;
        float adaptiveHeight = 0;
        float layoutWidth = 0;
    };
    using BannerSource = std::function<BannerState()>;
    // Where the banner state comes from; none restores the ad manager.
    static void SetBannerSource(BannerSource source);
    static BannerState CurrentBanner();
    // The banner's height in screen pixels; 0 without a usable layout width.
    static float BannerHeightPixels(float adaptiveHeight, float screenWidth, float layoutWidth);

    void Initialize();
    // The banner's top edge in the interface canvas's own coordinates (origin at its pivot).
    engine::Vector2 GetBannerTopPosition();
    // Sets the area's bottom offset (canvas units above its parent's bottom edge) when it changed.
    void SetUIRect(float bottom);

    void Update() override;

    engine::Ref<engine::ui::RectTransform> m_bannerTop;

    engine::Vector2 prevOffset() const { return m_prevOffset; }

private:
    float m_curTime = 0;
    engine::Vector2 m_prevOffset{0, -1};  // never a real offset, so the first evaluation applies
};
