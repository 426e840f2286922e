#pragma once

#include "platform/engine/Transform.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Engine::UI
{

// The rect transform of UI objects: a rectangle placed by anchors in the parent's rectangle. Anchors are fractions
// of the parent rect; the pivot is the fraction of this rect the position refers to; AnchorOffset is the pivot's
// offset from the anchors' reference point; SizeOffset is the size beyond the anchors' span. Under a parent that is
// no UiRect the parent rect is empty at the origin (world-space labels). The local position follows the anchors:
// when the parent rect changes, children keep their AnchorOffset; moving the transform changes the AnchorOffset.
class UiRect : public World::Transform
{
  public:
    UiRect();
    ~UiRect() override;

    // The object's UiRect, giving it one (through an inert UI component) when its transform is a plain one: for
    // containers that hold no graphic.
    static UiRect& Ensure(World::SceneObject& object);

    Math::Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Math::Vector2 value);
    void SetAnchorMinX(float x) { SetAnchorMin({x, _anchorMin.y}); }
    void SetAnchorMinY(float y) { SetAnchorMin({_anchorMin.x, y}); }
    Math::Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Math::Vector2 value);
    void SetAnchorMaxX(float x) { SetAnchorMax({x, _anchorMax.y}); }
    void SetAnchorMaxY(float y) { SetAnchorMax({_anchorMax.x, y}); }
    void SetAnchors(Math::Vector2 min, Math::Vector2 max);
    Math::Vector2 Pivot() const { return _pivot; }
    void SetPivot(Math::Vector2 value);

    Math::Vector2 AnchorOffset() const;
    void SetAnchorOffset(Math::Vector2 value);
    Math::Vector2 SizeOffset() const { return _sizeOffset; }
    void SetSizeOffset(Math::Vector2 value);
    // The lower-left / upper-right corner's offset from its anchor.
    Math::Vector2 InsetMin() const;
    void SetInsetMin(Math::Vector2 value);
    Math::Vector2 InsetMax() const;
    void SetInsetMax(Math::Vector2 value);

    // Sets the size offset so the rect has this size with the current anchors.
    void SetSize(Math::Vector2 size);
    void SetSizeOnAxis(int axis, float size);
    // Anchors 0..1, size offset 0, anchor offset 0, pivot 0.5: fills the parent.
    void StretchToFill();

    // This rect in its own local space (relative to the pivot).
    Math::Rect Rect() const;
    Math::Vector2 Size() const { return Rect().Size(); }
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Math::Vector3, 4> WorldCorners() const;
    // The parent's rect in the parent's local space (empty at the origin under a non-UI parent).
    Math::Rect ParentRect() const;

    // Grows when the size or pivot changes: children and layout compare it.
    std::uint64_t Revision() const;

    void CopyFrom(const World::Transform& other) override;

    // Brings the position and size up to date with the parent now (the canvas update does it for everything).
    void Sync() const;

    // The canvas update's record of the size last announced through OnRectSizeChanged.
    std::optional<Math::Vector2>& NotifiedSize() { return _notifiedSize; }

  protected:
    void OnParentChanged() override;
    void OnPoseChanged() override;

  private:
    struct ParentInfo
    {
        std::int64_t id = 0;
        std::uint64_t revision = 0;
        Math::Rect rect;
    };
    ParentInfo ParentState() const;
    Math::Vector2 ReferenceFor(const Math::Rect& parentRect) const;
    // Recomputes the size and reference point from the parent; keeps the anchor offset unless rebasing.
    void Refresh(bool rebase) const;
    void PropagateToChildren() const;
    void SetAnchored(Math::Vector2 anchored) const;

    Math::Vector2 _anchorMin{0.5f, 0.5f};
    Math::Vector2 _anchorMax{0.5f, 0.5f};
    Math::Vector2 _pivot{0.5f, 0.5f};
    Math::Vector2 _sizeOffset{100.0f, 100.0f};
    // Layout state derived from the parent; kept up to date by Sync.
    mutable bool _initialized = false;
    mutable Math::Vector2 _appliedReference;
    mutable Math::Vector2 _size;
    mutable Math::Vector2 _sizePivot;
    mutable std::uint64_t _revision = 1;
    mutable std::int64_t _syncedParent = 0;
    mutable std::uint64_t _syncedParentRevision = 0;
    mutable Math::Vector3 _knownLocal;
    mutable bool _refreshing = false;
    std::optional<Math::Vector2> _notifiedSize;
};

} // namespace Engine::UI
