#pragma once

#include "platform/core/Fields.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiComponent.h"

#include <cstdint>
#include <vector>

namespace Engine::UI
{

// Space kept free inside a layout group's rect, in canvas units.
struct Padding
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    bool operator==(const Padding&) const = default;
    static const Core::FieldList& Fields();
};

// Base of the layout groups: arranges the active children that do not ignore layout, anchoring them to its
// top-left. The canvas update rebuilds a group when anything it depends on changed (children added, removed,
// activated or resized, hints or properties set); Layout::RebuildNow does it at once.
class LayoutGroup : public UiComponent
{
  public:
    const UI::Padding& Padding() const { return _padding; }
    void SetPadding(const UI::Padding& padding) { _padding = padding; }
    TextAlignment ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAlignment alignment) { _childAlignment = alignment; }

    // Places the children now.
    virtual void Arrange() = 0;
    // What the group needs along an axis (0 = width, 1 = height) to show its children at their preferred size.
    virtual float PreferredSize(int axis) const = 0;
    virtual float MinSize(int axis) const { return PreferredSize(axis); }

    // The children a group arranges, in sibling order.
    std::vector<UiRect*> LayoutChildren() const;

    // Rebuilds, parents first, every active group below `root` (itself included) whose inputs changed.
    static void RebuildDirtyBelow(World::SceneObject& root);
    // The same without the change check.
    static void RebuildAllBelow(World::SceneObject& root);

    // A child's min, preferred and flexible size along an axis, from its hints, nested group or graphic.
    static float ChildMin(const UiRect& child, int axis);
    static float ChildPreferred(const UiRect& child, int axis);
    static float ChildFlexible(const UiRect& child, int axis);

    static const Core::FieldList& Fields();

  protected:
    // Where content of `required` size (without padding) starts along an axis, measured from the top-left.
    float StartOffset(int axis, float required) const;
    // Anchors the child to the top-left and places it `position` from that corner (y measured downwards); with a
    // size the child's size along the axis is set too.
    static void SetChildAlongAxis(UiRect& child, int axis, float position);
    static void SetChildAlongAxis(UiRect& child, int axis, float position, float size);
    // Mixes the group's own settings into the change check.
    virtual std::uint64_t SettingsHash() const = 0;

  private:
    std::uint64_t InputHash() const;
    // Both rebuild walks; `onlyDirty` skips groups whose inputs are unchanged since they were last arranged.
    static void RebuildBelow(World::SceneObject& root, bool onlyDirty);

    UI::Padding _padding;
    TextAlignment _childAlignment = TextAlignment::UpperLeft;
    std::uint64_t _builtHash = 0;
};

} // namespace Engine::UI
