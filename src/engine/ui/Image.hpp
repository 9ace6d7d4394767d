// Image: a sprite (or a plain colour) drawn over the element's rectangle.
//
// Kinds (m_type):
// - Simple: the whole sprite stretched over the rectangle (with m_preserveAspect: the largest box of
//   the sprite's proportions, placed by the pivot).
// - Sliced: nine-slice. m_border (left, bottom, right, top, in sprite units) keeps the corners at
//   their designed size and stretches the edges and centre; the borders scale with
//   1 / m_pixelsPerUnitMultiplier and shrink together when the rectangle is smaller than they are.
// - Filled: only m_fillAmount (0..1) of the rectangle, from m_fillOrigin along m_fillMethod, showing
//   the same part of the sprite. With a non-zero m_border the filled part is nine-sliced instead
//   (a gauge keeps its rounded ends as it empties).
// An image without a sprite fills its quads with its colour. Sprites come from the renderer's atlases
// (templates name them "<atlas>/<sprite>", art/Atlas/<atlas>/<sprite>.svg) and are rasterised at the
// size they are drawn. A sprite's own size in canvas units is its pixel size x 100 / its
// pixelsPerUnit (1 : 1 at the default 100); the border is the sprite's (atlas.json) unless the image
// sets m_border.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine::ui {

enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1 };
// Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
enum class FillOrigin : int32_t { LeftOrBottom = 0, RightOrTop = 1 };

struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    constexpr bool operator==(const Border&) const = default;
};
void to_json(nlohmann::json& j, const Border& b);
void from_json(const nlohmann::json& j, Border& b);  // [left, bottom, right, top]

// One quad of an image in the element's own space; uv are fractions of the sprite, origin at its
// bottom left (y up, like the rectangle).
struct ImageQuad {
    Rect position;
    Rect uv;
    constexpr bool operator==(const ImageQuad&) const = default;
};

struct ImageGeometryInput {
    ImageType type = ImageType::Simple;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    Vector2 spriteSize{0, 0};  // sprite units; zero: the rectangle's size
    Border border;
    float pixelsPerUnitMultiplier = 1;
    bool fillCenter = true;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::LeftOrBottom;
    float fillAmount = 1;
};
// The quads an image draws, in drawing order; none when nothing shows (empty rectangle, fill 0).
std::vector<ImageQuad> BuildImageQuads(const ImageGeometryInput& in);

class Image final : public Graphic {
public:
    static constexpr float kReferencePixelsPerUnit = 100;

    const SpritePtr& sprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }
    ImageType type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m) { m_fillMethod = m; }
    FillOrigin fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(FillOrigin o) { m_fillOrigin = o; }
    const Border& border() const { return m_border; }
    void SetBorder(Border b) { m_border = b; }
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool fill) { m_fillCenter = fill; }
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool keep) { m_preserveAspect = keep; }
    float pixelsPerUnitMultiplier() const { return m_pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float m) { m_pixelsPerUnitMultiplier = m; }

    // The sprite's own size in canvas units, or none without a sprite.
    std::optional<Vector2> spriteSize() const;
    // The nine-slice border in use, canvas units at the sprite's own size.
    Border activeBorder() const;
    // Sizes the element to the sprite's own size.
    void SetNativeSize();

    // What BuildImageQuads needs to draw this image over `rect` (own space).
    ImageGeometryInput GeometryFor(const Rect& rect) const;
    ImageGeometryInput GeometryFor(const Rect& rect, Vector2 pivot) const;
    void Draw(DrawList& out, const ElementState& element) override;

    // Template fields: m_color, m_raycastTarget, m_sprite, m_type, m_fillAmount, m_fillMethod,
    // m_fillOrigin, m_border, m_fillCenter, m_preserveAspect, m_pixelsPerUnitMultiplier.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    SpritePtr m_sprite;
    ImageType m_type = ImageType::Simple;
    float m_fillAmount = 1;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::LeftOrBottom;
    Border m_border;
    bool m_fillCenter = true;
    bool m_preserveAspect = false;
    float m_pixelsPerUnitMultiplier = 1;
};

}  // namespace engine::ui

VDD_ENUM_NAMES(engine::ui::ImageType, {{"Simple", engine::ui::ImageType::Simple},
                                       {"Sliced", engine::ui::ImageType::Sliced},
                                       {"Filled", engine::ui::ImageType::Filled}});
VDD_ENUM_NAMES(engine::ui::FillMethod, {{"Horizontal", engine::ui::FillMethod::Horizontal},
                                        {"Vertical", engine::ui::FillMethod::Vertical}});
VDD_ENUM_NAMES(engine::ui::FillOrigin, {{"LeftOrBottom", engine::ui::FillOrigin::LeftOrBottom},
                                        {"RightOrTop", engine::ui::FillOrigin::RightOrTop},
                                        {"Left", engine::ui::FillOrigin::LeftOrBottom},
                                        {"Right", engine::ui::FillOrigin::RightOrTop},
                                        {"Bottom", engine::ui::FillOrigin::LeftOrBottom},
                                        {"Top", engine::ui::FillOrigin::RightOrTop}});
