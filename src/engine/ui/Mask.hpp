// Mask: clips the element's children to its rectangle, for drawing and for hit tests alike.
//
// The clip is the bounding box of the mask's rectangle on the screen (a rotated mask clips to the
// box around it). Masks nest: a child of two masks is clipped to both. The mask's own graphic is drawn
// only with m_showMaskGraphic (it still takes hits either way, so a list can be dragged by its empty
// background); the mask itself is clipped only by the masks above it.
#pragma once

#include "engine/Object.hpp"

namespace engine::ui {

class Mask final : public Component {
public:
    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool show) { m_showMaskGraphic = show; }

    // Template fields: m_showMaskGraphic.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    bool m_showMaskGraphic = true;
};

}  // namespace engine::ui
