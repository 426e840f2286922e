/*
 * Declares a layout group that puts children into equal cells, along with the settings that steer
 * it. The setters just store values; positions are worked out in Arrange, and SettingsHash
 * condenses the settings into one number that changes with them.
 */
#pragma once

#include "platform/math/Vector2.h"
#include "platform/ui/LayoutGroup.h"

namespace Engine::UI
{

// The order carries meaning: Arrange reads value % 2 as right and value / 2 as lower, so
// reordering the entries would move the start corner.
enum class GridCorner
{
    UpperLeft,
    UpperRight,
    LowerLeft,
    LowerRight,
};

enum class GridAxis
{
    Horizontal,
    Vertical,
};

// Flexible derives both counts from the rectangle when arranging; the fixed modes take one count
// from the constraint count and the other from the number of children.
enum class GridConstraint
{
    Flexible,
    FixedColumnCount,
    FixedRowCount,
};

// Children in cells of one size, filled from the start corner along the start axis; every child gets the cell size.
class GridLayout : public LayoutGroup
{
  public:
    Math::Vector2 CellSize() const { return _cellSize; }
    void SetCellSize(Math::Vector2 size) { _cellSize = size; }
    Math::Vector2 Spacing() const { return _spacing; }
    void SetSpacing(Math::Vector2 spacing) { _spacing = spacing; }
    GridCorner StartCorner() const { return _startCorner; }
    void SetStartCorner(GridCorner corner) { _startCorner = corner; }
    GridAxis StartAxis() const { return _startAxis; }
    void SetStartAxis(GridAxis axis) { _startAxis = axis; }
    GridConstraint Constraint() const { return _constraint; }
    void SetConstraint(GridConstraint constraint) { _constraint = constraint; }
    int ConstraintCount() const { return _constraintCount; }
    // At least 1.
    void SetConstraintCount(int count) { _constraintCount = count < 1 ? 1 : count; }

    void Arrange() override;
    float PreferredSize(int axis) const override;

    static const Core::FieldList& Fields();

  protected:
    std::uint64_t SettingsHash() const override;

  private:
    // Both results are at least 1 when the constraint count is.
    void CellCounts(int childCount, int& columns, int& rows) const;

    Math::Vector2 _cellSize{100.0f, 100.0f};
    Math::Vector2 _spacing{0.0f, 0.0f};
    GridCorner _startCorner = GridCorner::UpperLeft;
    GridAxis _startAxis = GridAxis::Horizontal;
    GridConstraint _constraint = GridConstraint::Flexible;
    int _constraintCount = 2;
};

} // namespace Engine::UI
