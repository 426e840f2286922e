/*
 * Decides which layout groups need arranging and supplies the measuring and placing helpers that
 * concrete groups build on. A rebuild walks the tree from parent to child, compares a hash of each
 * group's inputs with the one stored after its last Arrange, and arranges those that differ. Child
 * sizes come from enabled LayoutHints first, then a nested group, then graphics, and the same
 * queries feed both the arranging and the hash.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutHints.h"

#include <algorithm>
#include <cstring>

namespace Engine::UI
{

namespace
{
// The shifted old hash is folded in, so the result depends on order and two children swapping
// places change it.
void Mix(std::uint64_t& hash, std::uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
}

// Hashes the bit pattern, because converting to an integer would make 0.25 and 0.5 both 0.
void MixFloat(std::uint64_t& hash, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Mix(hash, bits);
}

// Disabled hints count as absent, so sizes fall back to the nested group or graphics.
const LayoutHints* HintsOf(const UiRect& rect)
{
    const LayoutHints* hints = rect.Object().GetComponent<LayoutHints>();
    return hints != nullptr && hints->Enabled() ? hints : nullptr;
}

const LayoutGroup* GroupOf(const UiRect& rect)
{
    const LayoutGroup* group = rect.Object().GetComponent<LayoutGroup>();
    return group != nullptr && group->Enabled() ? group : nullptr;
}

// The graphics' largest preference along an axis (negative = none).
float GraphicPreferred(const UiRect& rect, int axis)
{
    float best = -1.0f;
    for (const Graphic* graphic : rect.Object().GetComponents<Graphic>())
        if (graphic->Enabled())
            best = std::max(best, axis == 0 ? graphic->PreferredWidth() : graphic->PreferredHeight());
    return best;
}
} // namespace

const Core::FieldList& Padding::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<Padding>()
                                            .Add("left", &Padding::left, Core::FieldFlags::Authored)
                                            .Add("right", &Padding::right, Core::FieldFlags::Authored)
                                            .Add("top", &Padding::top, Core::FieldFlags::Authored)
                                            .Add("bottom", &Padding::bottom, Core::FieldFlags::Authored);
    return list;
}

// Filters on the child's own active flag, so the result does not depend on whether an ancestor is
// switched off. Children without a UiRect are skipped.
std::vector<UiRect*> LayoutGroup::LayoutChildren() const
{
    std::vector<UiRect*> children;
    const World::Transform& t = Transform();
    for (int i = 0; i < t.ChildCount(); ++i)
    {
        auto* child = dynamic_cast<UiRect*>(&t.GetChild(i));
        if (child == nullptr || !child->Object().ActiveSelf())
            continue;
        if (const LayoutHints* hints = HintsOf(*child); hints != nullptr && hints->IgnoreLayout())
            continue;
        children.push_back(child);
    }
    return children;
}

// A hint of 0 counts as set and overrides a nested group's minimum; only a negative one falls
// through.
float LayoutGroup::ChildMin(const UiRect& child, int axis)
{
    if (const LayoutHints* hints = HintsOf(child))
    {
        const float v = axis == 0 ? hints->MinWidth() : hints->MinHeight();
        if (v >= 0.0f)
            return v;
    }
    if (const LayoutGroup* group = GroupOf(child))
        return group->MinSize(axis);
    return 0.0f;
}

// Takes the first source that gives a non-negative value, then raises it to the minimum: a
// preferred hint of 30 with a minimum of 50 yields 50.
float LayoutGroup::ChildPreferred(const UiRect& child, int axis)
{
    float preferred = -1.0f;
    if (const LayoutHints* hints = HintsOf(child))
        preferred = axis == 0 ? hints->PreferredWidth() : hints->PreferredHeight();
    if (preferred < 0.0f)
    {
        if (const LayoutGroup* group = GroupOf(child))
            preferred = group->PreferredSize(axis);
    }
    if (preferred < 0.0f)
        preferred = GraphicPreferred(child, axis);
    return std::max(ChildMin(child, axis), std::max(0.0f, preferred));
}

// Only hints can make a child flexible; a nested group's stretch is not passed up.
float LayoutGroup::ChildFlexible(const UiRect& child, int axis)
{
    if (const LayoutHints* hints = HintsOf(child))
    {
        const float v = axis == 0 ? hints->FlexibleWidth() : hints->FlexibleHeight();
        if (v >= 0.0f)
            return v;
    }
    return 0.0f;
}

// Relies on TextAlignment running row by row, three columns each: index % 3 gives the column and
// index / 3 the row, as 0, 0.5 or 1 of the surplus. Width 200, padding 10 on both sides and 100
// required leave 80, so the centre column starts at 10 + 40 = 50. Content too large makes the
// surplus negative, and centred content then overflows on both sides.
float LayoutGroup::StartOffset(int axis, float required) const
{
    const float padding = static_cast<float>(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
    const Math::Vector2 size = Rect().Size();
    const float available = axis == 0 ? size.x : size.y;
    const float surplus = available - (required + padding);
    const int index = static_cast<int>(_childAlignment);
    const float alignment = axis == 0 ? static_cast<float>(index % 3) * 0.5f : static_cast<float>(index / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? _padding.left : _padding.top) + surplus * alignment;
}

// The offset refers to the child's pivot, so the part of its size before the pivot is added.
// Vertically the sign flips because offsets grow upwards: position 10, size 40 and pivot 0.5 give
// -10 - 20 = -30.
void LayoutGroup::SetChildAlongAxis(UiRect& child, int axis, float position)
{
    const Math::Vector2 topLeft{0.0f, 1.0f};
    if (!(child.AnchorMin() == topLeft) || !(child.AnchorMax() == topLeft))
        child.SetAnchors(topLeft, topLeft);
    const float size = axis == 0 ? child.Size().x : child.Size().y;
    Math::Vector2 anchored = child.AnchorOffset();
    if (axis == 0)
        anchored.x = position + size * child.Pivot().x;
    else
        anchored.y = -position - size * (1.0f - child.Pivot().y);
    const Math::Vector2 current = child.AnchorOffset();
    if (current.x != anchored.x || current.y != anchored.y)
        child.SetAnchorOffset(anchored);
}

void LayoutGroup::SetChildAlongAxis(UiRect& child, int axis, float position, float size)
{
    const Math::Vector2 topLeft{0.0f, 1.0f};
    if (!(child.AnchorMin() == topLeft) || !(child.AnchorMax() == topLeft))
        child.SetAnchors(topLeft, topLeft);
    // With both anchors on one point, the size offset is the size itself.
    Math::Vector2 offset = child.SizeOffset();
    if (axis == 0)
        offset.x = size;
    else
        offset.y = size;
    if (offset.x != child.SizeOffset().x || offset.y != child.SizeOffset().y)
        child.SetSizeOffset(offset);
    // Must follow the size change, since the placement reads the child's current size.
    SetChildAlongAxis(child, axis, position);
}

std::uint64_t LayoutGroup::InputHash() const
{
    std::uint64_t hash = SettingsHash();
    const Math::Vector2 size = Rect().Size();
    MixFloat(hash, size.x);
    MixFloat(hash, size.y);
    // Each padding gets its own 16 bits, so moving 5 units from left to right still changes the
    // hash.
    Mix(hash, static_cast<std::uint64_t>(_padding.left) | static_cast<std::uint64_t>(_padding.right) << 16 |
                  static_cast<std::uint64_t>(_padding.top) << 32 | static_cast<std::uint64_t>(_padding.bottom) << 48);
    Mix(hash, static_cast<std::uint64_t>(_childAlignment));
    for (const UiRect* child : LayoutChildren())
    {
        // The id reveals a child replaced or reordered among siblings of equal size.
        Mix(hash, static_cast<std::uint64_t>(child->InstanceId()));
        const Math::Vector2 childSize = child->Size();
        MixFloat(hash, childSize.x);
        MixFloat(hash, childSize.y);
        MixFloat(hash, child->Pivot().x);
        MixFloat(hash, child->Pivot().y);
        for (int axis = 0; axis < 2; ++axis)
        {
            // These queries reach into hints, nested groups and graphics, so a change deep in a
            // child shows up here if it alters the child's wanted size.
            MixFloat(hash, ChildMin(*child, axis));
            MixFloat(hash, ChildPreferred(*child, axis));
            MixFloat(hash, ChildFlexible(*child, axis));
        }
    }
    return hash;
}

// An inactive object ends the walk for its whole subtree.
void LayoutGroup::RebuildBelow(World::SceneObject& object, bool onlyDirty)
{
    if (!object.ActiveInHierarchy())
        return;
    for (LayoutGroup* group : object.GetComponents<LayoutGroup>())
    {
        if (!group->Enabled())
            continue;
        if (onlyDirty && group->InputHash() == group->_builtHash)
            continue;
        group->Arrange();
        // Hash after arranging: the group's own writes are not a change next frame.
        group->_builtHash = group->InputHash();
    }
    World::Transform& t = object.Transform();
    // Children come after the object's own groups, so a nested group arranges inside the size its
    // parent has just given it; that new size also changes its hash.
    for (int i = 0; i < t.ChildCount(); ++i)
        RebuildBelow(t.GetChild(i).Object(), onlyDirty);
}

void LayoutGroup::RebuildDirtyBelow(World::SceneObject& root)
{
    RebuildBelow(root, true);
}

void LayoutGroup::RebuildAllBelow(World::SceneObject& root)
{
    RebuildBelow(root, false);
}

const Core::FieldList& LayoutGroup::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<LayoutGroup>()
            .Add("_padding", &LayoutGroup::_padding, Core::FieldFlags::Authored)
            .Add("_childAlignment", &LayoutGroup::_childAlignment, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
