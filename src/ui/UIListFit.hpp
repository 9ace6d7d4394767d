// UIListFit: how the lobby's shop and skin pages lay out their scrolling lists.
//
// - FitBetweenAnchors places a list's view halfway between two anchor rectangles and makes it as
//   tall as their vertical distance (in the view's parent space), so the list fills whatever the
//   window leaves between the page's header and the tab bar. It answers false when it cannot measure.
// - StackRows hangs the active children of a list's content from its top edge, one under the other,
//   `spacing` apart, and makes the content as tall as they are.
// - GridCells does the same in rows of `columns` cells of the first cell's height, each cell
//   stretched to its share of the content's width.
#pragma once

#include "engine/ui/RectTransform.hpp"

namespace uilist {

bool FitBetweenAnchors(engine::ui::RectTransform* view, engine::ui::RectTransform* top,
                       engine::ui::RectTransform* bottom);
void StackRows(engine::ui::RectTransform* content, float spacing);
void GridCells(engine::ui::RectTransform* content, int columns, float spacing);

}  // namespace uilist
