/*
 * Turns the safe area reported by the engine's screen state into anchor fractions and writes them
 * to each listed rectangle. AnchorsFor does the arithmetic without touching any state, and
 * Initialize supplies the pixels and applies the result.
 */
#include "ui/SafeArea.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/ui/RectTransform.hpp"

std::optional<SafeArea::Anchors> SafeArea::AnchorsFor(float x, float y, float width, float height,
                                                      float screenWidth, float screenHeight) {
    if (!(screenWidth > 0) || !(screenHeight > 0)) return std::nullopt;
    // Each edge is clamped by itself, so an overhang on one side leaves the opposite edge alone.
    // With y = 60 and height = 1800 on a screen 1920 high, the vertical anchors are 0.03125 and
    // 0.96875.
    auto fraction = [](float v, float size) { return std::clamp(v / size, 0.0f, 1.0f); };
    return Anchors{{fraction(x, screenWidth), fraction(y, screenHeight)},
                   {fraction(x + width, screenWidth), fraction(y + height, screenHeight)}};
}

void SafeArea::Initialize() {
    const engine::ScreenState& s = engine::Runtime::Current().screen();
    const auto anchors = AnchorsFor(s.safeX, s.safeY, s.safeWidth, s.safeHeight, static_cast<float>(s.width),
                                    static_cast<float>(s.height));
    if (!anchors) {
        spdlog::warn("SafeArea: the screen has no size; the interface keeps its anchors");
        return;
    }
    for (auto& rect : m_safeAreaRects) {
        if (!rect) continue;
        rect->SetAnchorMin(anchors->min);
        rect->SetAnchorMax(anchors->max);
    }
}

static const bool kRegistered = engine::RegisterComponent<SafeArea>(
    "SafeArea", [](auto& t) { t.Field("m_safeAreaRects", &SafeArea::m_safeAreaRects); });
