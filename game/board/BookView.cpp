/*
 * Drives the visible state of one book object and answers where it is and how large. OnCreate
 * collects the colliders, renderers and effects below the object, and Initialize then assigns a
 * book and resets the interaction flags. The hover, selection and drag setters only change flags
 * and let ApplyScale derive the size from them, so the order of these calls does not accumulate
 * scale. Bounds queries try the most exact source first and fall back to a box cached at setup.
 */
#include "game/board/BookView.h"

#include "game/board/BookHighlightEffect.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

#include <cmath>

namespace QLX::Runtime
{

using Engine::Math::Bounds;
using Engine::Math::Quaternion;
using Engine::Math::Vector3;
using Engine::World::Inactive;

namespace
{

// Factors on the original scale. They multiply when states combine: selected and dragging gives
// 1.05 * 1.08 = 1.134.
constexpr float kHoverScale = 1.02f;
constexpr float kSelectedScale = 1.05f;
constexpr float kDraggingScale = 1.08f;

// Compares the squared length, so a vector shorter than about 0.00001 counts as zero and no square
// root is needed.
bool IsZero(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}

Vector3 Abs(const Vector3& v)
{
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

} // namespace

const Engine::Core::FieldList& BookView::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BookView>()
                                                    .Add("dragTrailFx", &BookView::dragTrailFx)
                                                    .Add("dropFxPrimary", &BookView::dropFxPrimary)
                                                    .Add("dropFxSecondary", &BookView::dropFxSecondary)
                                                    .Add("chainRoot", &BookView::chainRoot);
    return list;
}

// Order matters here: the renderers and collider must be collected and the scale applied before
// the bounds are cached, and the trail must be found before it can be stopped.
void BookView::OnCreate()
{
    ReadOriginalScale();
    _collider = GetComponent<Engine::Physics::Collider>();
    auto* box = dynamic_cast<Engine::Physics::BoxCollider*>(_collider.Get());
    // A box on the object itself wins; otherwise one is looked for among the children, so
    // _boxCollider can be set while _collider is empty or of another shape.
    _boxCollider = box != nullptr ? box : Object().GetInChildren<Engine::Physics::BoxCollider>();
    _renderers.clear();
    for (auto* renderer : Object().GetAllInChildren<Engine::Render::Renderer>())
    {
        _renderers.emplace_back(renderer);
    }
    _highlightEffects.clear();
    for (auto* effect : Object().GetAllInChildren<BookHighlightEffect>(Inactive::Include))
    {
        // Hiding each effect matches the initial _highlightActive of false, which
        // SetHighlightActive relies on to skip calls that change nothing.
        effect->SetVisible(false);
        _highlightEffects.emplace_back(effect);
    }
    EnsureChainRoot();
    EnsureTrail();
    ApplyScale();
    RefreshCachedBounds();
    SetTrail(false);
}

void BookView::OnDisable()
{
    SetTrail(false);
}

void BookView::ReadOriginalScale()
{
    const Vector3 scale = Transform().LocalScale();
    // A zero scale would keep the book invisible whatever factor is applied, so it is replaced by
    // one.
    _originalScale = scale == Vector3::Zero() ? Vector3::One() : scale;
}

// The local scale at the time of the call becomes the base for later feedback, so set the intended
// resting scale beforehand. Slot index and anchor offsets are not touched; they have their own
// setters.
void BookView::Initialize(int32_t bookId)
{
    _bookId = bookId;
    ReadOriginalScale();
    _highlightActive = false;
    _isSelected = false;
    _isDragging = false;
    _isHovered = false;
    ApplyScale();
    RefreshCachedBounds();
    EnsureChainRoot();
    EnsureTrail();
    SetTrail(false);
}

// Starts from _originalScale each time instead of the current scale, so repeated calls give the
// same size. Hover and drag exclude each other through their setters, which makes 1.134 the
// largest factor.
void BookView::ApplyScale()
{
    float factor = _isHovered ? kHoverScale : 1.0f;
    if (_isSelected)
    {
        factor *= kSelectedScale;
    }
    if (_isDragging)
    {
        factor *= kDraggingScale;
    }
    Transform().SetLocalScale(_originalScale * factor);
}

void BookView::SetHovered(bool active)
{
    if (active == _isHovered)
    {
        return;
    }
    // A dragged book refuses hover. The refusal is not remembered, so hover must be set again once
    // the drag has ended.
    _isHovered = active && !_isDragging;
    ApplyScale();
}

void BookView::SetSelected(bool active)
{
    // The selected sound joins when the audio service lands; the seam is this call.
    _isSelected = active;
    ApplyScale();
}

// Starting a drag ends the hover, so the drag factor replaces the hover factor instead of
// multiplying with it. Selection stays as it is.
void BookView::SetDragging(bool active)
{
    _isDragging = active;
    if (active)
    {
        _isHovered = false;
    }
    ApplyScale();
    SetTrail(active);
}

void BookView::PlayDropEffects()
{
    Engine::Core::Log::Info("[Playe EFFECT]");
    for (auto* fx : {dropFxPrimary.Get(), dropFxSecondary.Get()})
    {
        if (fx == nullptr)
        {
            continue;
        }
        // The effect's object may be inactive, so it is switched on before playing.
        if (!fx->Object().ActiveSelf())
        {
            fx->Object().SetActive(true);
        }
        // Stopping and clearing first makes a drop that follows quickly restart the effect from
        // its beginning.
        fx->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
        fx->Play(true);
    }
}

void BookView::SetHighlightActive(bool active)
{
    if (active == _highlightActive)
    {
        return;
    }
    _highlightActive = active;
    for (const auto& effect : _highlightEffects)
    {
        // The references are tested on each use because an effect may have been destroyed since
        // OnCreate.
        if (auto* e = effect.Get())
        {
            e->SetVisible(active);
        }
    }
}

// Keeps a chain that is already set; otherwise takes the first child transform named "Chain" in
// any letter case. Inactive objects are included because an unlocked book has its chain switched
// off. When nothing matches, the reference stays empty and the next call searches again.
void BookView::EnsureChainRoot()
{
    if (chainRoot)
    {
        return;
    }
    for (auto* t : Object().GetAllInChildren<Engine::World::Transform>(Inactive::Include))
    {
        if (Engine::Core::Strings::Equals(t->Object().Name(), "Chain",
                                          Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            chainRoot = t;
            return;
        }
    }
}

void BookView::EnsureTrail()
{
    if (dragTrailFx)
    {
        return;
    }
    const auto systems = Object().GetAllInChildren<Engine::Anim::ParticleSystem>(Inactive::Include);
    for (auto* system : systems)
    {
        if (Engine::Core::Strings::Equals(system->Object().Name(), "SciaFX",
                                          Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            dragTrailFx = system;
            return;
        }
    }
    // With no system of that name, the first particle system found serves as the trail.
    if (!systems.empty())
    {
        dragTrailFx = systems.front();
    }
}

void BookView::SetTrail(bool on)
{
    auto* trail = dragTrailFx.Get();
    if (trail == nullptr)
    {
        return;
    }
    if (on)
    {
        // Clearing removes particles of an earlier drag, which would otherwise remain where that
        // drag left them.
        trail->Clear(true);
        trail->Play(true);
        return;
    }
    trail->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
}

void BookView::SetLocked(bool locked)
{
    EnsureChainRoot();
    // Comparing with the current state avoids a needless activation change. A book without a chain
    // ignores the lock.
    if (auto* chain = chainRoot.Get(); chain != nullptr && chain->Object().ActiveSelf() != locked)
    {
        chain->Object().SetActive(locked);
    }
}

bool BookView::TryGetChainAnchor(Engine::World::Transform*& anchor)
{
    EnsureChainRoot();
    anchor = chainRoot.Get();
    return anchor != nullptr;
}

// Position and rotation shake as two separate tweens, and a strength of zero or less leaves its
// tween out. Nothing starts without a chain, a positive duration and at least one positive
// strength.
void BookView::PlayChainShake(float duration, float positionStrength, float rotationStrength, int32_t vibrato,
                              float randomness, bool fadeOut, bool useUnscaledTime)
{
    EnsureChainRoot();
    Engine::World::Transform* chain = chainRoot.Get();
    if (duration <= 0.0f || chain == nullptr || (positionStrength <= 0.0f && rotationStrength <= 0.0f))
    {
        return;
    }
    Engine::Tween::Tweens::Kill(*chain, false);
    const Vector3 restPosition = chain->LocalPosition();
    const Quaternion restRotation = chain->LocalRotation();
    // The completion callbacks capture this reference, not the raw pointer, since the chain may be
    // gone by the time a tween ends.
    Engine::World::Ref<Engine::World::Transform> target(chain);
    if (positionStrength > 0.0f)
    {
        auto tween =
            Engine::Tween::Tweens::ShakePosition(*chain, duration, positionStrength, vibrato, randomness, fadeOut);
        tween.OnComplete(
            [target, restPosition]
            {
                if (auto* t = target.Get())
                {
                    t->SetLocalPosition(restPosition);
                }
            });
        tween.UseUnscaledTime(useUnscaledTime);
    }
    if (rotationStrength > 0.0f)
    {
        auto tween = Engine::Tween::Tweens::ShakeRotation(*chain, duration, Vector3::One() * rotationStrength, vibrato,
                                                          randomness, fadeOut);
        tween.OnComplete(
            [target, restRotation]
            {
                if (auto* t = target.Get())
                {
                    t->SetLocalRotation(restRotation);
                }
            });
        tween.UseUnscaledTime(useUnscaledTime);
    }
}

void BookView::ConfigureAnchorAdjustments(const Vector3& positionOffset, const Vector3& eulerOffset)
{
    _anchorPositionOffset = positionOffset;
    _anchorEulerOffset = eulerOffset;
}

// Moves the target along its own axes, then turns it. The move comes first so that the offset is
// measured in the unadjusted orientation. The offsets add to the current pose, so a second call
// shifts the target again.
void BookView::ApplyAnchorAdjustments(Engine::World::Transform* target) const
{
    if (target == nullptr)
    {
        return;
    }
    if (!IsZero(_anchorPositionOffset))
    {
        target->SetPosition(target->Position() + target->Right() * _anchorPositionOffset.x +
                            target->Up() * _anchorPositionOffset.y + target->Forward() * _anchorPositionOffset.z);
    }
    if (!IsZero(_anchorEulerOffset))
    {
        target->SetRotation(target->Rotation() * Quaternion::Euler(_anchorEulerOffset));
    }
}

// The same correction for a pose held as plain values: rotating the unit axes by the rotation
// gives the directions a transform would supply. Position must be handled before rotation changes.
void BookView::ApplyAnchorOffsets(Vector3& position, Quaternion& rotation) const
{
    if (!IsZero(_anchorPositionOffset))
    {
        position = position + (rotation * Vector3::Right()) * _anchorPositionOffset.x +
                   (rotation * Vector3::Up()) * _anchorPositionOffset.y +
                   (rotation * Vector3::Forward()) * _anchorPositionOffset.z;
    }
    if (!IsZero(_anchorEulerOffset))
    {
        rotation = rotation * Quaternion::Euler(_anchorEulerOffset);
    }
}

void BookView::SetWorldPose(const Vector3& position, const Quaternion& rotation)
{
    Transform().SetPositionAndRotation(position, rotation);
}

// Merges the bounds of the renderers that still exist. Returns false and leaves the argument
// untouched when there are none, so callers can pass a value they want to keep.
bool BookView::RenderBounds(Bounds& bounds) const
{
    bool any = false;
    for (const auto& ref : _renderers)
    {
        const auto* renderer = ref.Get();
        if (renderer == nullptr)
        {
            continue;
        }
        if (!any)
        {
            // The first renderer sets the box outright; growing a default box instead would pull
            // whatever that box held into the result.
            bounds = renderer->Bounds();
            any = true;
        }
        else
        {
            bounds.Encapsulate(renderer->Bounds());
        }
    }
    return any;
}

void BookView::RefreshCachedBounds()
{
    if (RenderBounds(_cachedBounds))
    {
        return;
    }
    if (const auto* collider = _collider.Get())
    {
        _cachedBounds = collider->Bounds();
        return;
    }
    // With neither renderer nor collider, a cube of 0.2 per side around the book keeps the size
    // from being zero.
    _cachedBounds = Bounds(Transform().Position(), Vector3(0.2f, 0.2f, 0.2f));
}

// Measured afresh on each call, so it follows a moving book. Only with no renderer and no collider
// does it return the cached box, which stays where it was last refreshed.
Bounds BookView::GetWorldBounds() const
{
    Bounds bounds;
    if (RenderBounds(bounds))
    {
        return bounds;
    }
    if (const auto* collider = _collider.Get())
    {
        return collider->Bounds();
    }
    return _cachedBounds;
}

Vector3 BookView::GetColliderWorldCenter() const
{
    if (const auto* box = _boxCollider.Get())
    {
        // The box's centre is stored in its own local space, so it has to go through the
        // transform.
        return box->Transform().LocalToWorldPoint(box->Center());
    }
    if (const auto* collider = _collider.Get())
    {
        return collider->Bounds().center;
    }
    return Transform().Position();
}

Vector3 BookView::GetColliderHalfExtents() const
{
    if (const auto* box = _boxCollider.Get())
    {
        const Vector3 scale = box->Transform().LossyScale();
        const Vector3 size = box->Size();
        // A mirrored axis has a negative scale, and Abs keeps the extents positive: size (2, 1,
        // 0.4) with scale (1, -2, 1) gives (1, 1, 0.2). The values run along the box's own axes.
        return Abs(Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z) * 0.5f);
    }
    if (const auto* collider = _collider.Get())
    {
        return collider->Bounds().extents;
    }
    return _cachedBounds.extents;
}

Bounds BookView::GetColliderBounds() const
{
    // Bounds takes a full size, hence the doubling of the half extents.
    return Bounds(GetColliderWorldCenter(), GetColliderHalfExtents() * 2.0f);
}

} // namespace QLX::Runtime
