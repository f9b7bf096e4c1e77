/*
 * Lays children out in equal cells from the top left corner, line after line. Arrange counts the
 * children that take part, settles how many fit on a line, optionally resizes its own rect across
 * the lines, then places each child. The fit changes only the axis that the cells per line do not
 * depend on, so that number still holds afterwards.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
constexpr EnumName<GridLayout::Order> ORDER_NAMES[] = {{"RowsFirst", GridLayout::Order::RowsFirst},
                                                       {"ColumnsFirst", GridLayout::Order::ColumnsFirst}};

// Both passes of Arrange use this test, so the counted size and the placed cells agree. A child
// that fails it leaves no hole.
bool Counts(const SceneObject* child) {
    return child->activeSelf() && !child->isDestroyPending() && RectTransform::Of(child);
}

// The tolerance keeps rounding noise from triggering setters on a grid that is already arranged.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f; }
bool Near(Vec2 a, Vec2 b) { return Near(a.x, b.x) && Near(a.y, b.y); }
}  // namespace

void GridLayout::Arrange(RectTransform& self, const Rect& parentRect) {
    const SceneObject* o = sceneObject();
    size_t count = 0;
    for (size_t i = 0; i < o->childCount(); ++i)
        if (Counts(o->GetChild(i))) ++count;

    const bool rows = order == Order::RowsFirst;
    Rect r = self.RectIn(parentRect);
    const float available = rows ? r.w - paddingLeft - paddingRight : r.h - paddingTop - paddingBottom;
    const float along = rows ? gap.x : gap.y;
    const float step = (rows ? cell.x : cell.y) + along;
    size_t cellsPerLine = 1;
    // A line of n cells has n - 1 gaps, so one gap is added before dividing: 320 available, cells
    // of 100 and gaps of 10 give 330 / 110 = 3. The result is at least 1, as it divides below.
    if (perLine > 0) cellsPerLine = static_cast<size_t>(perLine);
    else if (step > 0 && available > 0) cellsPerLine = static_cast<size_t>(std::max(1.0f, std::floor((available + along) / step)));

    if (fitContent) {
        // Rounds up: 7 children at 3 per line need 3 lines. With no children only the padding
        // remains.
        const size_t lines = (count + cellsPerLine - 1) / cellsPerLine;
        const float n = static_cast<float>(lines);
        const float gaps = lines > 0 ? n - 1 : 0;
        const float size = rows ? paddingTop + paddingBottom + n * cell.y + gaps * gap.y
                                : paddingLeft + paddingRight + n * cell.x + gaps * gap.x;
        if (!Near(rows ? r.h : r.w, size)) {
            self.SetSizeKeepingAnchors(rows ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, size);
            r = self.RectIn(parentRect);
        }
    }

    const Vec2 topLeft{0, 1};
    size_t index = 0;
    for (size_t i = 0; i < o->childCount(); ++i) {
        SceneObject* child = o->GetChild(i);
        if (!Counts(child)) continue;
        const size_t line = index / cellsPerLine, place = index % cellsPerLine;
        ++index;
        const size_t column = rows ? place : line, row = rows ? line : place;
        RectTransform* rt = RectTransform::Of(child);
        if (rt->anchorMin() != topLeft || rt->anchorMax() != topLeft) rt->SetAnchors(topLeft, topLeft);
        if (!Near(rt->sizeDelta(), cell)) rt->SetSizeDelta(cell);
        const Vec2 pivot = rt->pivot();
        // Offsets run from the parent's top left with y up, so rows go negative, and the pivot
        // shifts the point inside the cell. With 100 by 40 cells, gaps of 10, no padding and a
        // centred pivot, column 1 of row 1 lands at (160, -70).
        const Vec2 at{paddingLeft + static_cast<float>(column) * (cell.x + gap.x) + pivot.x * cell.x,
                      -(paddingTop + static_cast<float>(row) * (cell.y + gap.y)) - (1 - pivot.y) * cell.y};
        // Only what changed is set: an arranged grid costs comparisons.
        if (!Near(rt->anchoredPosition(), at)) rt->SetAnchoredPosition(at);
    }
}

void GridLayout::BindFields(FieldVisitor& v) {
    v.Field("cell", cell);
    v.Field("gap", gap);
    v.Field("paddingLeft", paddingLeft);
    v.Field("paddingRight", paddingRight);
    v.Field("paddingTop", paddingTop);
    v.Field("paddingBottom", paddingBottom);
    v.Field("order", order, ORDER_NAMES);
    v.Field("perLine", perLine);
    v.Field("fitContent", fitContent);
}

}  // namespace Engine
