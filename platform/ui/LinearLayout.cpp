/*
 * Arranges children in a row or a column. Each axis is handled separately: along the main axis the
 * children share the rect's length one after another, while on the cross axis each is fitted to
 * the rect alone. SizesOf supplies the min, preferred and flexible figures for both the arranging
 * and the totals, which a parent group reads in turn when layouts are nested.
 */
#include "platform/ui/LinearLayout.h"

#include "platform/core/Fields.h"
#include "platform/math/Scalar.h"

#include <algorithm>

namespace Engine::UI
{

// An axis that is not controlled uses the child's present size as both min and preferred, so it
// never shrinks in the sums. Expand gives a flexible share of at least 1.
LinearLayout::ChildSizes LinearLayout::SizesOf(const UiRect& child, int axis) const
{
    const bool control = axis == 0 ? _controlWidth : _controlHeight;
    const bool expand = axis == 0 ? _expandWidth : _expandHeight;
    ChildSizes sizes{};
    if (!control)
    {
        const float current = axis == 0 ? child.Size().x : child.Size().y;
        sizes = {current, current, 0.0f};
    }
    else
    {
        sizes = {ChildMin(child, axis), ChildPreferred(child, axis), ChildFlexible(child, axis)};
    }
    if (expand)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

float LinearLayout::Total(int axis, bool preferred) const
{
    const int mainAxis = _vertical ? 1 : 0;
    const auto children = LayoutChildren();
    float total = 0.0f;
    for (const UiRect* child : children)
    {
        const ChildSizes s = SizesOf(*child, axis);
        const float size = preferred ? std::max(s.min, s.preferred) : s.min;
        // Sizes add up along the main axis; across it the largest child decides.
        total = axis == mainAxis ? total + size : std::max(total, size);
    }
    // Three children of 50 with spacing 10 and padding 5 + 5 need 150 + 20 + 10 = 180. The empty
    // test matters because size() - 1 is unsigned and would wrap at zero.
    if (axis == mainAxis && !children.empty())
        total += _spacing * static_cast<float>(children.size() - 1);
    const auto& p = Padding();
    return total + static_cast<float>(axis == 0 ? p.Horizontal() : p.Vertical());
}

float LinearLayout::TotalFlexible(int axis) const
{
    const int mainAxis = _vertical ? 1 : 0;
    float total = 0.0f;
    for (const UiRect* child : LayoutChildren())
    {
        const float f = SizesOf(*child, axis).flexible;
        total = axis == mainAxis ? total + f : std::max(total, f);
    }
    return total;
}

float LinearLayout::PreferredSize(int axis) const
{
    return Total(axis, true);
}

float LinearLayout::MinSize(int axis) const
{
    return Total(axis, false);
}

void LinearLayout::Arrange()
{
    // Widths go first, so that heights depending on a child's width are measured with the new one.
    ArrangeAxis(0);
    ArrangeAxis(1);
}

void LinearLayout::ArrangeAxis(int axis)
{
    const auto children = LayoutChildren();
    const Math::Vector2 rectSize = Rect().Size();
    const float size = axis == 0 ? rectSize.x : rectSize.y;
    const bool control = axis == 0 ? _controlWidth : _controlHeight;
    const int index = static_cast<int>(ChildAlignment());
    const float alignment = axis == 0 ? static_cast<float>(index % 3) * 0.5f : static_cast<float>(index / 3) * 0.5f;
    const auto& p = Padding();
    const float padding = static_cast<float>(axis == 0 ? p.Horizontal() : p.Vertical());
    // True for width in a column and for height in a row.
    const bool crossAxis = _vertical != (axis == 1);

    if (crossAxis)
    {
        const float inner = size - padding;
        for (UiRect* child : children)
        {
            const ChildSizes s = SizesOf(*child, axis);
            // With inner 180, min 50 and preferred 100, a rigid child gets 100 and a flexible one
            // 180. The minimum wins even when it exceeds the inner space.
            const float required = Math::Clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
            const float start = StartOffset(axis, required);
            if (control)
            {
                SetChildAlongAxis(*child, axis, start, required);
            }
            else
            {
                const float current = axis == 0 ? child->Size().x : child->Size().y;
                // The child keeps its size and is only aligned within the slot it would have
                // filled.
                SetChildAlongAxis(*child, axis, start + (required - current) * alignment);
            }
        }
        return;
    }

    float position = static_cast<float>(axis == 0 ? p.left : p.top);
    const float totalMin = Total(axis, false);
    const float totalPreferred = Total(axis, true);
    const float totalFlexible = TotalFlexible(axis);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f)
    {
        // With nobody to take the surplus, the whole block is aligned instead. Padding is
        // subtracted because StartOffset adds it again.
        if (totalFlexible == 0.0f)
            position = StartOffset(axis, totalPreferred - padding);
        else
            flexibleMultiplier = surplus / totalFlexible;
    }
    float lerp = 0.0f;
    // Places the rect between the min and preferred totals: totals of 100 and 200 in a rect of 150
    // give 0.5, so a child with min 40 and preferred 80 gets 60. Equal totals are skipped to avoid
    // dividing by zero.
    if (totalMin != totalPreferred)
        lerp = Math::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    for (UiRect* child : children)
    {
        const ChildSizes s = SizesOf(*child, axis);
        float childSize = s.min + (std::max(s.min, s.preferred) - s.min) * lerp;
        childSize += s.flexible * flexibleMultiplier;
        if (control)
        {
            SetChildAlongAxis(*child, axis, position, childSize);
        }
        else
        {
            const float current = axis == 0 ? child->Size().x : child->Size().y;
            SetChildAlongAxis(*child, axis, position + (childSize - current) * alignment);
        }
        // Advances by the slot, not by the child's actual size, so uncontrolled children keep
        // their share of the space.
        position += childSize + _spacing;
    }
}

std::uint64_t LinearLayout::SettingsHash() const
{
    std::uint64_t hash = _vertical ? 1u : 2u;
    hash = hash * 31 + static_cast<std::uint64_t>(_spacing * 1000.0f);
    // The weights 1, 2, 4 and 8 give each combination of the four switches its own sum.
    hash = hash * 31 + (_controlWidth ? 1u : 0u) + (_controlHeight ? 2u : 0u) + (_expandWidth ? 4u : 0u) +
           (_expandHeight ? 8u : 0u);
    return hash;
}

// Include brings in the base group's padding and alignment, so they need no entries here.
const Core::FieldList& LinearLayout::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<LinearLayout>()
            .Include<LayoutGroup>()
            .Add("_spacing", &LinearLayout::_spacing, Core::FieldFlags::Authored)
            .Add("_controlWidth", &LinearLayout::_controlWidth, Core::FieldFlags::Authored)
            .Add("_controlHeight", &LinearLayout::_controlHeight, Core::FieldFlags::Authored)
            .Add("_expandWidth", &LinearLayout::_expandWidth, Core::FieldFlags::Authored)
            .Add("_expandHeight", &LinearLayout::_expandHeight, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
