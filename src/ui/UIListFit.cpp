/*
 * Positions and sizes list views and their contents by writing anchors, pivots and size deltas
 * directly. Every function first pins the vertical anchors of what it places to a single line,
 * because only then is sizeDelta.y the height itself and not an offset from the parent's height.
 * Each call computes from the current children and sizes, so it has to be repeated after rows are
 * added, hidden or resized.
 */
#include "ui/UIListFit.hpp"

#include <algorithm>
#include <vector>

namespace uilist {

namespace {

// Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre even if the rectangle
// is rotated. It is found in world space and then mapped into the parent's.
float CentreY(const engine::ui::RectTransform& rect, const engine::ui::Affine2& toParent) {
    engine::Vector3 corners[4];
    rect.GetWorldCorners(corners);
    return toParent.Apply({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2}).y;
}

std::vector<engine::ui::RectTransform*> ActiveChildren(engine::ui::RectTransform& content) {
    std::vector<engine::ui::RectTransform*> out;
    for (int i = 0; i < content.transform().childCount(); ++i) {
        engine::Transform* child = content.transform().GetChild(i);
        // A hidden child takes no row or cell, so the ones after it close up.
        if (!child || !child->gameObject().activeSelf()) continue;
        if (auto* rect = child->gameObject().GetComponent<engine::ui::RectTransform>()) out.push_back(rect);
    }
    return out;
}

}  // namespace

bool FitBetweenAnchors(engine::ui::RectTransform* view, engine::ui::RectTransform* top,
                       engine::ui::RectTransform* bottom) {
    engine::ui::RectTransform* parent = view ? view->parentRectTransform() : nullptr;
    if (!parent || !top || !bottom) return false;
    const auto inverse = parent->worldMatrix().Inverse();
    // A parent scaled to zero has no inverse; the view is then left as it was.
    if (!inverse) return false;
    const float topY = CentreY(*top, *inverse);
    const float bottomY = CentreY(*bottom, *inverse);
    const engine::Rect area = parent->rect();
    view->SetAnchorMin({view->anchorMin().x, 0.5f});
    view->SetAnchorMax({view->anchorMax().x, 0.5f});
    view->SetPivot({view->pivot().x, 0.5f});
    const float middle = area.y + area.height * 0.5f;
    // The position counts from the parent's middle. With a parent from -500 to 500, a top anchor
    // at 300 and a bottom one at -400, the view sits at -50 and is 700 tall.
    view->SetAnchoredPosition({view->anchoredPosition().x, (topY + bottomY) / 2 - middle});
    // If the anchors cross, the height stops at zero and does not turn negative.
    view->SetSizeDelta({view->sizeDelta().x, std::max(0.0f, topY - bottomY)});
    return true;
}

void StackRows(engine::ui::RectTransform* content, float spacing) {
    if (!content) return;
    // Starting at one spacing leaves a gap above the first row, and the loop adds one below each.
    // Rows of 100 and 50 with spacing 10 sit at -10 and -120, and the content becomes 180 tall.
    // Without rows it is just one spacing tall.
    float y = spacing;
    for (engine::ui::RectTransform* rect : ActiveChildren(*content)) {
        rect->SetAnchorMin({rect->anchorMin().x, 1});
        rect->SetAnchorMax({rect->anchorMax().x, 1});
        rect->SetPivot({rect->pivot().x, 1});
        rect->SetAnchoredPosition({rect->anchoredPosition().x, -y});
        y += rect->sizeDelta().y + spacing;
    }
    content->SetSizeDelta({content->sizeDelta().x, y});
}

void GridCells(engine::ui::RectTransform* content, int columns, float spacing) {
    if (!content || columns <= 0) return;
    const auto cells = ActiveChildren(*content);
    const float width = content->rect().width;
    // There is a gap on both sides of each column, so columns + 1 in all: a width of 1000 with 3
    // columns and spacing 10 gives cells of 320.
    const float cellWidth =
        std::max(0.0f, (width - spacing * static_cast<float>(columns + 1)) / static_cast<float>(columns));
    const float cellHeight = cells.empty() ? 0 : cells.front()->sizeDelta().y;
    for (size_t i = 0; i < cells.size(); ++i) {
        engine::ui::RectTransform* rect = cells[i];
        // Cells fill row by row: with 3 columns, index 4 lands in column 1 of row 1.
        const int column = static_cast<int>(i % static_cast<size_t>(columns));
        const int row = static_cast<int>(i / static_cast<size_t>(columns));
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({0, 1});
        rect->SetPivot({0, 1});
        rect->SetSizeDelta({cellWidth, cellHeight});
        rect->SetAnchoredPosition({spacing + static_cast<float>(column) * (cellWidth + spacing),
                                   -(spacing + static_cast<float>(row) * (cellHeight + spacing))});
    }
    // Integer division rounded up, so a part-filled last row counts: 7 cells in 3 columns make 3
    // rows.
    const size_t rows = (cells.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns);
    content->SetSizeDelta(
        {content->sizeDelta().x, spacing + static_cast<float>(rows) * (cellHeight + spacing)});
}

}  // namespace uilist
