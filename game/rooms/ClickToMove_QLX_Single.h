#pragma once

#include "game/rooms/DeferredPointerRelease.h"

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class NavAgent;
}
namespace Engine::Render
{
class Camera;
}
namespace Engine::World
{
class Routine;
}
namespace QLX::Playground
{
class ShelfLevelNode;
}

// The room mascot's tap handling: a tap on the floor walks it there (and may pay a floor coin), a tap on a shelf of
// levels selects that shelf; the level selector then sends it to the shelf's anchor, where it turns to face the
// camera. Pointer releases are only recorded when they happen and handled in the next frame step.
class ClickToMove_QLX_Single final : public Engine::World::Component
{
  public:
    ClickToMove_QLX_Single();
    ~ClickToMove_QLX_Single() override;

    static constexpr const char* DebugTag = "[ClickToMoveDBG]";

    Engine::World::Ref<Engine::Render::Camera> cam;
    Engine::World::Ref<Engine::Anim::NavAgent> agent;
    Engine::World::LayerMask groundMask = Engine::World::LayerMask::Everything();
    float maxRayDistance = 1000.0f;
    bool useAlphaFilterOnLibraries = true;
    float alphaThreshold = 0.1f;
    std::string floorTag = "Floor";
    std::string libraryTag = "Library";
    bool faceCameraOnAnchor = true;
    float faceRotationSpeed = 540.0f;
    float arrivalTolerance = 0.2f;
    float sampleMaxDistance = 2.0f;
    int32_t areaMask = -1;
    bool ignoreClicksOverUI = true;
    bool enableDebugLogs = false;

    bool MoveToShelfAnchor(QLX::Playground::ShelfLevelNode* node);
    // A release at a screen point, as the per-frame step handles it.
    void HandleRelease(const Engine::Math::Vector2& screenPos);
    bool IsFacingPending() const { return _pendingFaceCamera; }
    bool IsTurning() const { return _turnRoutine.IsRunning(); }
    bool IsRotationLocked() const { return _lockRotationAfterFace; }
    // The rotation that faces a camera looking along `forward`.
    static Engine::Math::Quaternion FacingFor(const Engine::Math::Vector3& cameraForward);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

  private:
    void ResolveRefs();
    void WalkTo(const Engine::Math::Vector3& hitPoint, bool libraryHit);
    void StartTurn(bool lock);
    Engine::World::Routine TurnRoutine(bool lock);
    void Debug(const std::string& line) const;

    DeferredPointerRelease _release;
    bool _pendingFaceCamera = false;
    bool _lockRotationAfterFace = false;
    Engine::World::RoutineHandle _turnRoutine;
};
