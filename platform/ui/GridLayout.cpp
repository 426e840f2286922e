/*
 * Places children in a grid of equal cells and works out the size such a grid would like to have.
 * Arrange gets columns and rows from CellCounts, trims them to the cells the children occupy, asks
 * the base class where that block starts, and then turns each child index into a cell.
 * PreferredSize does not look at the current rectangle, so in flexible mode it aims for a nearly
 * square grid instead.
 */
#include "platform/ui/GridLayout.h"

#include "platform/core/Fields.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI
{

namespace
{
int CeilDiv(int a, int b)
{
    // Rounds up for counts of zero or more: 7 children in rows of 3 give (7 + 2) / 3 = 3. A
    // divisor of zero or less returns a unchanged instead of dividing by zero.
    return b <= 0 ? a : (a + b - 1) / b;
}
} // namespace

void GridLayout::CellCounts(int childCount, int& columns, int& rows) const
{
    const auto& p = Padding();
    const Math::Vector2 size = Rect().Size();
    if (_constraint == GridConstraint::FixedColumnCount)
    {
        columns = _constraintCount;
        rows = std::max(1, CeilDiv(childCount, columns));
        return;
    }
    if (_constraint == GridConstraint::FixedRowCount)
    {
        rows = _constraintCount;
        columns = std::max(1, CeilDiv(childCount, rows));
        return;
    }
    const float stepX = _cellSize.x + _spacing.x;
    const float stepY = _cellSize.y + _spacing.y;
    // n cells take n * cell + (n - 1) * spacing, so one extra spacing makes the free width a
    // multiple of the step. A width of 320 without padding, cells of 100 and spacing 10 give
    // 330.001 / 110, floored to 3. The 0.001 keeps rounding error from costing a column on an
    // exact fit, and a rectangle too small for one cell still gets one.
    columns = stepX > 0.0f
                  ? std::max(1, static_cast<int>(std::floor(
                                    (size.x - static_cast<float>(p.Horizontal()) + _spacing.x + 0.001f) / stepX)))
                  : 1;
    rows = stepY > 0.0f ? std::max(1, static_cast<int>(std::floor(
                                          (size.y - static_cast<float>(p.Vertical()) + _spacing.y + 0.001f) / stepY)))
                        : 1;
}

void GridLayout::Arrange()
{
    const auto children = LayoutChildren();
    const int count = static_cast<int>(children.size());
    if (count == 0)
        return;
    int columns = 1;
    int rows = 1;
    CellCounts(count, columns, rows);
    // Splits the enum value into two flags: UpperRight (1) gives cornerX 1 and cornerY 0,
    // LowerLeft (2) gives 0 and 1.
    const int cornerX = static_cast<int>(_startCorner) % 2;
    const int cornerY = static_cast<int>(_startCorner) / 2;
    int perMainAxis = 1;
    int actualX = 1;
    int actualY = 1;
    if (_startAxis == GridAxis::Horizontal)
    {
        // Trims the grid to what the children need, so the block being aligned has no empty
        // columns or rows: 2 children with room for 5 columns and 4 rows give actualX 2 and
        // actualY 1.
        perMainAxis = columns;
        actualX = std::clamp(columns, 1, count);
        actualY = std::clamp(rows, 1, CeilDiv(count, perMainAxis));
    }
    else
    {
        perMainAxis = rows;
        actualY = std::clamp(rows, 1, count);
        actualX = std::clamp(columns, 1, CeilDiv(count, perMainAxis));
    }
    const float requiredX = static_cast<float>(actualX) * _cellSize.x + static_cast<float>(actualX - 1) * _spacing.x;
    const float requiredY = static_cast<float>(actualY) * _cellSize.y + static_cast<float>(actualY - 1) * _spacing.y;
    const float startX = StartOffset(0, requiredX);
    const float startY = StartOffset(1, requiredY);
    for (int i = 0; i < count; ++i)
    {
        int x = 0;
        int y = 0;
        if (_startAxis == GridAxis::Horizontal)
        {
            x = i % perMainAxis;
            y = i / perMainAxis;
        }
        else
        {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Starting from the right or the bottom mirrors the index within the trimmed block: with
        // actualX 3, column 0 becomes 2.
        if (cornerX == 1)
            x = actualX - 1 - x;
        if (cornerY == 1)
            y = actualY - 1 - y;
        UiRect& child = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, startX + (_cellSize.x + _spacing.x) * static_cast<float>(x), _cellSize.x);
        SetChildAlongAxis(child, 1, startY + (_cellSize.y + _spacing.y) * static_cast<float>(y), _cellSize.y);
    }
}

float GridLayout::PreferredSize(int axis) const
{
    const int count = static_cast<int>(LayoutChildren().size());
    const auto& p = Padding();
    int columns = 1;
    int rows = 1;
    if (_constraint == GridConstraint::FixedColumnCount)
    {
        columns = _constraintCount;
        rows = std::max(1, CeilDiv(count, columns));
    }
    else if (_constraint == GridConstraint::FixedRowCount)
    {
        rows = _constraintCount;
        columns = std::max(1, CeilDiv(count, rows));
    }
    else
    {
        // The rounded-up square root gives the near-square shape: 7 children make 3 columns and 3
        // rows. With no children the result is still one cell plus padding.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        rows = std::max(1, CeilDiv(count, columns));
    }
    if (axis == 0)
        return static_cast<float>(p.Horizontal()) + static_cast<float>(columns) * _cellSize.x +
               static_cast<float>(columns - 1) * _spacing.x;
    return static_cast<float>(p.Vertical()) + static_cast<float>(rows) * _cellSize.y +
           static_cast<float>(rows - 1) * _spacing.y;
}

std::uint64_t GridLayout::SettingsHash() const
{
    std::uint64_t hash = 3;
    // Values are compared in thousandths, so smaller changes can leave the hash as it was. The
    // signed step matters for negative spacing, because converting a negative float straight to an
    // unsigned integer is undefined.
    for (float v : {_cellSize.x, _cellSize.y, _spacing.x, _spacing.y})
        hash = hash * 1000003u + static_cast<std::uint64_t>(static_cast<std::int64_t>(v * 1000.0f));
    hash = hash * 31 + static_cast<std::uint64_t>(_startCorner);
    hash = hash * 31 + static_cast<std::uint64_t>(_startAxis);
    hash = hash * 31 + static_cast<std::uint64_t>(_constraint);
    hash = hash * 31 + static_cast<std::uint64_t>(_constraintCount);
    return hash;
}

const Core::FieldList& GridLayout::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<GridLayout>()
            .Include<LayoutGroup>()
            .Add("_cellSize", &GridLayout::_cellSize, Core::FieldFlags::Authored)
            .Add("_spacing", &GridLayout::_spacing, Core::FieldFlags::Authored)
            .Add("_startCorner", &GridLayout::_startCorner, Core::FieldFlags::Authored)
            .Add("_startAxis", &GridLayout::_startAxis, Core::FieldFlags::Authored)
            .Add("_constraint", &GridLayout::_constraint, Core::FieldFlags::Authored)
            .Add("_constraintCount", &GridLayout::_constraintCount, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
