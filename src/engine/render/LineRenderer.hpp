// Draws a polyline through `positions` (world points, or local ones when useWorldSpace is false)
// as a flat band in the plane of the points, width and colour running from start to end along its
// length. Corners are mitred (capped at twice the width). With dashLength > 0 the band is cut into
// dashes of that length separated by gapLength, measured along the line from its first point.
#pragma once

#include <vector>

#include "engine/render/Renderer.hpp"

namespace engine {

class LineRenderer final : public Renderer {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    bool loop = false;  // joins the last point back to the first
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    float dashLength = 0;
    float gapLength = 0;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color c) { startColor = endColor = c; }

    void BuildGeometry(render::GeometrySink& sink) override;

private:
    std::vector<Vector3> m_world;  // scratch, kept between frames
    std::vector<float> m_along;
};

}  // namespace engine
