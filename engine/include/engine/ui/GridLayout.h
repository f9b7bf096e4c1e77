#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/render/DrawTypes.h"
#include "engine/ui/LayoutController.h"

namespace Engine {

class RectTransform;

// Places the active children of its object (those with rectangle transforms)
// in the cells of a grid, in sibling order, from the top-left corner of its
// rectangle: along a row first (order RowsFirst) or down a column first
// (ColumnsFirst). A line holds perLine cells, or as many as fit in the
// rectangle when perLine is 0. Each child is anchored at the top-left corner,
// sized to the cell and placed by its pivot. With fitContent the rectangle
// grows or shrinks across the lines to hold them all (its height for
// RowsFirst, its width for ColumnsFirst), which is what a scrolling tray needs:
//   a tray that wraps:        RowsFirst, perLine 0, fitContent
//   one row that scrolls:     ColumnsFirst, perLine 1, fitContent
// Runs in the layout pass.
//
// Authored fields: "cell", "gap" ([x, y]), "paddingLeft", "paddingRight",
// "paddingTop", "paddingBottom", "order", "perLine", "fitContent".
class GridLayout : public LayoutController {
    ENGINE_COMPONENT(Engine.GridLayout)

    enum class Order { RowsFirst, ColumnsFirst };

    GridLayout() = default;

    Vec2 cell{100, 100};
    Vec2 gap;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Order order = Order::RowsFirst;
    int perLine = 0;
    bool fitContent = false;

    // Arranges the children of `self` (this object's rectangle transform)
    // with its parent's rectangle given.
    void Arrange(RectTransform& self, const Rect& parentRect);
    void BeforePlacing(RectTransform& self, const Rect& parentRect) override { Arrange(self, parentRect); }

    void BindFields(FieldVisitor& v) override;
};

}  // namespace Engine
