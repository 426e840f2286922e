/*
 * Declares the board's per-book component, whose state falls into three groups: interaction flags
 * that determine scale, references to child objects gathered at creation, and offsets that correct
 * a pose at an anchor. Callers run Initialize when a book is assigned and then report interaction
 * through the setters. The references are of a kind that is tested before use, so a book lacking a
 * chain, trail or effects still works without them.
 */
#pragma once

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Bounds.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Physics
{
class BoxCollider;
class Collider;
} // namespace Engine::Physics

namespace Engine::Render
{
class Renderer;
}

namespace QLX::Runtime
{

class BookHighlightEffect;

// The component on every book object of the board: which book and slot it shows, hover/selection/drag feedback by
// scale, highlight effects, the lock chain, the drag trail and drop effects, its pose correction at an anchor, and
// its hit box.
class BookView final : public Engine::World::Component
{
  public:
    int32_t BookId() const { return _bookId; }
    int32_t SlotIndex() const { return _slotIndex; }
    void SetSlotIndex(int32_t slot) { _slotIndex = slot; }

    // Clears hover, selection and drag, and takes the current local scale as the resting scale.
    void Initialize(int32_t bookId);
    void SetHovered(bool active);
    void SetSelected(bool active);
    void SetDragging(bool active);
    void PlayDropEffects();
    void SetHighlightActive(bool active);
    void SetLocked(bool locked);
    // Returns false and a null anchor when the book has no chain. Not const, since it may search
    // for the chain and store it.
    bool TryGetChainAnchor(Engine::World::Transform*& anchor);
    void PlayChainShake(float duration, float positionStrength, float rotationStrength, int32_t vibrato,
                        float randomness, bool fadeOut, bool useUnscaledTime);
    // Only stores the offsets; nothing moves until one of the two Apply methods is called. The
    // euler offset is in the units that Quaternion::Euler takes.
    void ConfigureAnchorAdjustments(const Engine::Math::Vector3& positionOffset,
                                    const Engine::Math::Vector3& eulerOffset);
    void ApplyAnchorAdjustments(Engine::World::Transform* target) const;
    // Changes both arguments in place and leaves this book's transform alone.
    void ApplyAnchorOffsets(Engine::Math::Vector3& position, Engine::Math::Quaternion& rotation) const;
    void SetWorldPose(const Engine::Math::Vector3& position, const Engine::Math::Quaternion& rotation);
    Engine::Math::Bounds GetWorldBounds() const;
    Engine::Math::Vector3 GetColliderWorldCenter() const;
    Engine::Math::Vector3 GetColliderHalfExtents() const;
    Engine::Math::Bounds GetColliderBounds() const;

    bool IsHighlightActive() const { return _highlightActive; }
    bool IsSelected() const { return _isSelected; }
    bool IsDragging() const { return _isDragging; }
    bool IsHovered() const { return _isHovered; }

    // Authored references; found by name when unset.
    Engine::World::Ref<Engine::Anim::ParticleSystem> dragTrailFx;
    // The drop effects are not searched for by name; PlayDropEffects skips one that is unset.
    Engine::World::Ref<Engine::Anim::ParticleSystem> dropFxPrimary;
    Engine::World::Ref<Engine::Anim::ParticleSystem> dropFxSecondary;
    Engine::World::Ref<Engine::World::Transform> chainRoot;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnDisable() override;

  private:
    void ReadOriginalScale();
    void ApplyScale();
    void RefreshCachedBounds();
    void EnsureChainRoot();
    void EnsureTrail();
    void SetTrail(bool on);
    bool RenderBounds(Engine::Math::Bounds& bounds) const;

    int32_t _bookId = 0;
    // -1 until SetSlotIndex is called, so it cannot be mistaken for slot 0.
    int32_t _slotIndex = -1;
    // Scale without any feedback, from which ApplyScale computes the shown size. Never zero on all
    // axes.
    Engine::Math::Vector3 _originalScale{1.0f, 1.0f, 1.0f};
    Engine::Math::Vector3 _anchorPositionOffset;
    Engine::Math::Vector3 _anchorEulerOffset;
    // The collider on the object itself, used when no box collider is available.
    Engine::World::Ref<Engine::Physics::Collider> _collider;
    // Preferred for the hit box, because its size and centre can be read directly; may sit on a
    // child.
    Engine::World::Ref<Engine::Physics::BoxCollider> _boxCollider;
    std::vector<Engine::World::Ref<Engine::Render::Renderer>> _renderers;
    std::vector<Engine::World::Ref<BookHighlightEffect>> _highlightEffects;
    bool _highlightActive = false;
    bool _isSelected = false;
    bool _isDragging = false;
    bool _isHovered = false;
    // Refreshed by OnCreate and Initialize only, so it does not follow later movement.
    Engine::Math::Bounds _cachedBounds;
};

} // namespace QLX::Runtime
