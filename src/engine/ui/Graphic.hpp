// Graphic: the base of everything an interface element draws (Image, Text), and what hit tests find.
//
// A graphic fills its object's RectTransform. Its drawn colour is m_color multiplied by a tint that a
// Button sets for its pressed and disabled looks. Hit tests (the event system's raycast, the
// over-interface test) consider only active, enabled graphics with m_raycastTarget; a graphic's
// transparency does not matter to them. m_raycastTarget is on by default, so a label or decoration
// over the play field must switch it off or it keeps touches from the game. A graphic on an object
// without a RectTransform draws nothing and takes no hits.
#pragma once

#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DrawList.hpp"

namespace engine::ui {

class Graphic : public Component {
public:
    Color color() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }
    // Multiplies the colour at once (a Button's pressed look); white leaves it as it is.
    void CrossFadeColor(Color tint) { m_tint = tint; }
    Color tint() const { return m_tint; }
    // The colour drawn: colour times tint.
    Color drawColor() const;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // The root canvas this graphic is drawn by, or none.
    Canvas* canvas() const;

    // Appends the graphic's quads for the element as laid out now.
    virtual void Draw(DrawList& out, const ElementState& element) = 0;
    // Whether a point in the element's own space hits it (the rectangle, by default).
    virtual bool HitTest(Vector2 local, const Rect& rect) const { return rect.Contains(local); }

protected:
    Graphic() = default;
    // Registers m_color and m_raycastTarget for a derived type.
    template <class T>
    static void GraphicFields(ComponentTypeBuilder<T>& t) {
        t.template Field<Color>("m_color", static_cast<Color T::*>(&Graphic::m_color));
        t.template Field<bool>("m_raycastTarget", static_cast<bool T::*>(&Graphic::m_raycastTarget));
    }

    Color m_color = Color::white();
    bool m_raycastTarget = true;
    Color m_tint = Color::white();
};

// How far one unit of an element's own space reaches on the screen, along its x and y axes.
Vector2 PixelScale(const Affine2& world);
Color Multiply(Color a, Color b);

}  // namespace engine::ui
