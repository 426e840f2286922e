/*
 * Lays out a rectangle from anchors, pivot and size offset relative to its parent's rect, and
 * stores the result as an ordinary local position. That position is the anchor reference point
 * plus an offset; the offset itself is not stored but derived. Getters call Sync, which updates
 * the parents first and refreshes only when the parent or its revision has changed. Refresh
 * recomputes size and reference, and a changed rect raises its revision and pushes the update down
 * to its children. Setters change the inputs, refresh, and then restore the offset where it should
 * survive.
 */
#include "platform/ui/UiRect.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

namespace
{
// An exact comparison without tolerance: 0 and -0 count as equal, and a NaN differs even from
// itself.
bool SameBits(const Math::Vector3& a, const Math::Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool SameBits(const Math::Vector2& a, const Math::Vector2& b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

UiRect::UiRect() = default;

UiRect& UiRect::Ensure(World::SceneObject& object)
{
    if (auto* rect = dynamic_cast<UiRect*>(&object.Transform()))
        return *rect;
    object.AddComponent<UiComponent>();
    // The cast relies on the added UiComponent having given the object a UiRect as its transform.
    return static_cast<UiRect&>(object.Transform());
}

UiRect::~UiRect() = default;

UiRect::ParentInfo UiRect::ParentState() const
{
    ParentInfo info;
    const auto* parent = dynamic_cast<const UiRect*>(World::Transform::Parent());
    if (parent == nullptr)
        return info;
    parent->Sync();
    info.id = parent->InstanceId();
    info.revision = parent->_revision;
    // The parent's rect in its own space, with its pivot at the origin: size 200 by 100 and pivot
    // 0.5 give x -100, y -50.
    info.rect = {-parent->_pivot.x * parent->_size.x, -parent->_pivot.y * parent->_size.y, parent->_size.x,
                 parent->_size.y};
    return info;
}

Math::Vector2 UiRect::ReferenceFor(const Math::Rect& parentRect) const
{
    // The pivot picks a point inside the anchored span. With a parent x of -100 and width 200,
    // anchors 0.25 to 0.75 and pivot 1, the reference is -100 + 200 * 0.75 = 50.
    const Math::Vector2 span = _anchorMax - _anchorMin;
    return {parentRect.x + parentRect.width * (_anchorMin.x + span.x * _pivot.x),
            parentRect.y + parentRect.height * (_anchorMin.y + span.y * _pivot.y)};
}

void UiRect::Sync() const
{
    // The refreshing check ends the recursion when a parent's update reaches back to this rect
    // during its own Refresh.
    if (!IsAlive() || _refreshing)
        return;
    if (!_initialized)
    {
        Refresh(true);
        return;
    }
    const auto* parent = dynamic_cast<const UiRect*>(World::Transform::Parent());
    const std::int64_t id = parent != nullptr ? parent->InstanceId() : 0;
    // The parent goes first because its Sync can raise the revision read below. It may also have
    // refreshed this rect already, in which case the comparison finds nothing left to do.
    if (parent != nullptr)
        parent->Sync();
    const std::uint64_t revision = parent != nullptr ? parent->_revision : 0;
    if (id != _syncedParent || revision != _syncedParentRevision)
        Refresh(false);
}

// With rebase the local position stays and the offset changes to match the new reference; without
// it the offset stays and the position moves.
void UiRect::Refresh(bool rebase) const
{
    _refreshing = true;
    const ParentInfo parent = ParentState();
    const Math::Vector3 local = LocalPosition();
    // Must be taken before the reference is replaced, as the offset exists only as the difference
    // between the two.
    const Math::Vector2 anchored = Math::Vector2(local.x, local.y) - _appliedReference;
    const Math::Vector2 reference = ReferenceFor(parent.rect);
    const Math::Vector2 span = _anchorMax - _anchorMin;
    // A parent width of 200, anchors 0.25 to 0.75 and a size offset of 20 give 200 * 0.5 + 20 =
    // 120.
    const Math::Vector2 size{parent.rect.width * span.x + _sizeOffset.x, parent.rect.height * span.y + _sizeOffset.y};
    if (!rebase && _initialized && !SameBits(reference, _appliedReference))
    {
        _appliedReference = reference;
        SetAnchored(anchored);
    }
    _appliedReference = reference;
    _knownLocal = LocalPosition();
    _syncedParent = parent.id;
    _syncedParentRevision = parent.revision;
    // Children depend only on this rect's size and pivot, so a mere move does not raise the
    // revision.
    const bool changed = !_initialized || !SameBits(size, _size) || !SameBits(_pivot, _sizePivot);
    _initialized = true;
    _size = size;
    _sizePivot = _pivot;
    _refreshing = false;
    if (changed)
    {
        ++_revision;
        PropagateToChildren();
    }
}

void UiRect::PropagateToChildren() const
{
    // Only direct UiRect children are told; each passes the change on if its own rect changes.
    for (int i = 0; i < ChildCount(); ++i)
        if (auto* child = dynamic_cast<const UiRect*>(&GetChild(i)))
            child->Sync();
}

// Const because getters reach it through Sync. It keeps z and skips the write when nothing would
// change.
void UiRect::SetAnchored(Math::Vector2 anchored) const
{
    Math::Vector3 local = LocalPosition();
    local.x = _appliedReference.x + anchored.x;
    local.y = _appliedReference.y + anchored.y;
    if (!SameBits(local, LocalPosition()))
        const_cast<UiRect*>(this)->SetLocalPosition(local);
    _knownLocal = LocalPosition();
}

void UiRect::SetAnchorMin(Math::Vector2 value)
{
    SetAnchors(value, _anchorMax);
}

void UiRect::SetAnchorMax(Math::Vector2 value)
{
    SetAnchors(_anchorMin, value);
}

void UiRect::SetAnchors(Math::Vector2 min, Math::Vector2 max)
{
    Sync();
    // Read before the anchors change, since Refresh(true) redefines what the offset is measured
    // from. With parent x -100, width 200 and offset 10, moving both anchors from 0 to 1 takes
    // local x from -90 to 110.
    const Math::Vector2 anchored = AnchorOffset();
    _anchorMin = min;
    _anchorMax = max;
    Refresh(true);
    SetAnchored(anchored);
    ++_revision;
    PropagateToChildren();
}

void UiRect::SetPivot(Math::Vector2 value)
{
    Sync();
    const Math::Vector2 anchored = AnchorOffset();
    _pivot = value;
    Refresh(true);
    // Keeps the offset, not the place on screen: the rect shifts around its new pivot.
    SetAnchored(anchored);
}

Math::Vector2 UiRect::AnchorOffset() const
{
    Sync();
    const Math::Vector3 local = LocalPosition();
    return Math::Vector2(local.x, local.y) - _appliedReference;
}

void UiRect::SetAnchorOffset(Math::Vector2 value)
{
    Sync();
    SetAnchored(value);
}

void UiRect::SetSizeOffset(Math::Vector2 value)
{
    Sync();
    _sizeOffset = value;
    // The reference does not depend on the size offset, so the pivot stays put and the rect grows
    // or shrinks around it.
    Refresh(true);
}

Math::Vector2 UiRect::InsetMin() const
{
    // Distance of the lower-left corner from the minimum anchor point. With offset 5, size offset
    // -20 and pivot 0.5, this gives 15 and InsetMax gives -5.
    return AnchorOffset() - Math::Vector2::Scale(_sizeOffset, _pivot);
}

Math::Vector2 UiRect::InsetMax() const
{
    return AnchorOffset() + Math::Vector2::Scale(_sizeOffset, Math::Vector2::One() - _pivot);
}

void UiRect::SetInsetMin(Math::Vector2 value)
{
    const Math::Vector2 change = value - InsetMin();
    // Moving the offset by the share beyond the pivot holds the opposite corner still. Raising the
    // inset from 15 to 25 in that example makes the offset 10 and the size offset -30, and
    // InsetMax remains -5.
    const Math::Vector2 anchored = AnchorOffset() + Math::Vector2::Scale(change, Math::Vector2::One() - _pivot);
    _sizeOffset -= change;
    Refresh(true);
    SetAnchored(anchored);
}

void UiRect::SetInsetMax(Math::Vector2 value)
{
    const Math::Vector2 change = value - InsetMax();
    // The mirror case: the offset moves by the pivot's share, which leaves InsetMin as it was.
    const Math::Vector2 anchored = AnchorOffset() + Math::Vector2::Scale(change, _pivot);
    _sizeOffset += change;
    Refresh(true);
    SetAnchored(anchored);
}

void UiRect::SetSize(Math::Vector2 size)
{
    SetSizeOnAxis(0, size.x);
    SetSizeOnAxis(1, size.y);
}

void UiRect::SetSizeOnAxis(int axis, float size)
{
    const Math::Rect parent = ParentRect();
    Math::Vector2 offset = _sizeOffset;
    // Solves the size formula for the offset: a size of 120 in a parent 200 wide with anchors 0.25
    // to 0.75 needs 20. Any axis other than 0 is treated as y.
    if (axis == 0)
        offset.x = size - parent.width * (_anchorMax.x - _anchorMin.x);
    else
        offset.y = size - parent.height * (_anchorMax.y - _anchorMin.y);
    SetSizeOffset(offset);
}

void UiRect::StretchToFill()
{
    Sync();
    _anchorMin = {0.0f, 0.0f};
    _anchorMax = {1.0f, 1.0f};
    _pivot = {0.5f, 0.5f};
    _sizeOffset = {0.0f, 0.0f};
    // Full-span anchors and a zero size offset make the size equal the parent's, and it follows
    // later parent changes.
    Refresh(true);
    SetAnchored({0.0f, 0.0f});
    ++_revision;
    PropagateToChildren();
}

Math::Rect UiRect::Rect() const
{
    Sync();
    return {-_pivot.x * _size.x, -_pivot.y * _size.y, _size.x, _size.y};
}

Math::Rect UiRect::ParentRect() const
{
    return ParentState().rect;
}

std::array<Math::Vector3, 4> UiRect::WorldCorners() const
{
    // The corners run in the same order as those of a UiQuad.
    const Math::Rect r = Rect();
    return {LocalToWorldPoint({r.x, r.y, 0.0f}), LocalToWorldPoint({r.x, r.y + r.height, 0.0f}),
            LocalToWorldPoint({r.x + r.width, r.y + r.height, 0.0f}), LocalToWorldPoint({r.x + r.width, r.y, 0.0f})};
}

std::uint64_t UiRect::Revision() const
{
    // Syncing first lets a caller that polls the number notice a parent change not yet applied
    // here.
    Sync();
    return _revision;
}

void UiRect::CopyFrom(const World::Transform& other)
{
    World::Transform::CopyFrom(other);
    const auto* rect = dynamic_cast<const UiRect*>(&other);
    if (rect == nullptr)
    {
        // A plain transform has no layout to copy, so the next Sync starts afresh and derives the
        // offset from the copied position.
        _initialized = false;
        return;
    }
    _anchorMin = rect->_anchorMin;
    _anchorMax = rect->_anchorMax;
    _pivot = rect->_pivot;
    _sizeOffset = rect->_sizeOffset;
    _initialized = rect->_initialized;
    // The reference must travel with the copied local position, or the derived offset would differ
    // from the source's. If the new parent is another one, the next Sync sees the id mismatch and
    // keeps that offset.
    _appliedReference = rect->_appliedReference;
    _size = rect->_size;
    _sizePivot = rect->_sizePivot;
    _syncedParent = rect->_syncedParent;
    _syncedParentRevision = rect->_syncedParentRevision;
    _knownLocal = LocalPosition();
    // The revision is raised, not copied, so children synced to this rect see a change.
    ++_revision;
}

void UiRect::OnParentChanged()
{
    if (!_initialized)
        return;
    // Re-parenting that kept the world pose rewrote the local position: the anchor offset follows it. Otherwise
    // (local pose kept) the anchor offset is kept, as UI templates placed under a new parent expect.
    const bool worldKept = !SameBits(LocalPosition(), _knownLocal);
    Refresh(worldKept);
}

void UiRect::OnPoseChanged()
{
    // OnParentChanged compares against this value, so it must still hold the old position when
    // that runs. During a refresh the refreshing code records it itself.
    if (!_refreshing)
        _knownLocal = LocalPosition();
}

} // namespace Engine::UI
