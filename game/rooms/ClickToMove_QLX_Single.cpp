/*
 * Walks a single agent to tapped floor or shelves and can turn it to face the camera on arrival.
 * OnUpdate handles the release recorded earlier, and HandleRelease sorts the hit: a shelf with a
 * node is asked to request its selection, a tagged shelf without one and the floor go to WalkTo,
 * and other objects are ignored. MoveToShelfAnchor is the public way to a shelf and may set
 * _pendingFaceCamera, which OnUpdate watches until the agent arrives and StartTurn begins the
 * turn. At most one turn is meant to run, held in _turnRoutine, and a new walk stops it first.
 */
#include "game/rooms/ClickToMove_QLX_Single.h"

#include "game/rooms/AlphaMaskedRaycaster.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/ShelfLevelNode.h"

#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMesh.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEventSystem.h"

#include <algorithm>

using Engine::Core::Format;
using Engine::World::Inactive;
using QLX::Playground::AlphaMaskedRaycaster;
using QLX::Playground::RoomLevelSelector;
using QLX::Playground::ShelfLevelNode;

namespace
{
std::string Describe(const Engine::Math::Vector2& v)
{
    return Format("({0:0.0}, {1:0.0})", v.x, v.y);
}
std::string Describe(const Engine::Math::Vector3& v)
{
    return Format("({0:0.00}, {1:0.00}, {2:0.00})", v.x, v.y, v.z);
}
} // namespace

ClickToMove_QLX_Single::ClickToMove_QLX_Single() = default;
ClickToMove_QLX_Single::~ClickToMove_QLX_Single() = default;

const Engine::Core::FieldList& ClickToMove_QLX_Single::Fields()
{
    using C = ClickToMove_QLX_Single;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("cam", &C::cam)
                                                    .Add("agent", &C::agent)
                                                    .Add("maxRayDistance", &C::maxRayDistance)
                                                    .Add("useAlphaFilterOnLibraries", &C::useAlphaFilterOnLibraries)
                                                    .Add("alphaThreshold", &C::alphaThreshold)
                                                    .Add("floorTag", &C::floorTag)
                                                    .Add("libraryTag", &C::libraryTag)
                                                    .Add("faceCameraOnAnchor", &C::faceCameraOnAnchor)
                                                    .Add("faceRotationSpeed", &C::faceRotationSpeed)
                                                    .Add("arrivalTolerance", &C::arrivalTolerance)
                                                    .Add("sampleMaxDistance", &C::sampleMaxDistance)
                                                    .Add("areaMask", &C::areaMask)
                                                    .Add("ignoreClicksOverUI", &C::ignoreClicksOverUI)
                                                    .Add("enableDebugLogs", &C::enableDebugLogs);
    return list;
}

void ClickToMove_QLX_Single::Debug(const std::string& line) const
{
    if (enableDebugLogs)
        Engine::Core::Log::Info(std::string(DebugTag) + " " + line);
}

// Fills only what is empty, so a camera or agent set from outside stays. It is called again for
// taps and shelf walks because either may be missing when the component is created.
void ClickToMove_QLX_Single::ResolveRefs()
{
    if (!cam)
        cam = Engine::Render::Camera::Main();
    if (!agent)
        agent = GetComponent<Engine::Anim::NavAgent>();
}

void ClickToMove_QLX_Single::OnCreate()
{
    ResolveRefs();
}

void ClickToMove_QLX_Single::OnDisable()
{
    _release.Clear();
}

void ClickToMove_QLX_Single::OnUpdate()
{
    // Taken before Poll, so a release is acted on one frame after it was captured. Handling it
    // ahead of the arrival check also means that a floor tap which clears _pendingFaceCamera is
    // not followed by a turn in the same frame.
    if (Engine::Math::Vector2 pending; _release.TakePending(pending))
        HandleRelease(pending);
    if (_release.Poll())
        Debug(Format("PrimaryRelease captured screenPos={0}.", Describe(_release.ScreenPos())));

    Engine::Anim::NavAgent* navAgent = agent.Get();
    // While a path is still being computed the remaining distance says nothing about the new
    // destination, so arrival is not judged yet.
    if (!_pendingFaceCamera || navAgent == nullptr || navAgent->PathPending())
        return;
    // The larger value wins: a stopping distance of 0.1 with a tolerance of 0.3 counts as arrived
    // at 0.3. The agent may halt at its own stopping distance, so a smaller limit might never be
    // reached.
    const float stop = std::max(navAgent->StoppingDistance(), arrivalTolerance);
    const float remaining = navAgent->RemainingDistance();
    // An agent that has lost its path and stands still short of the goal would never meet the
    // distance test below, and the turn would stay pending. The limit is on the squared speed, so
    // 0.0001 means slower than 0.01.
    if (!navAgent->HasPath() && remaining > stop && navAgent->Velocity().SqrMagnitude() < 0.0001f)
    {
        StartTurn(_lockRotationAfterFace);
        _pendingFaceCamera = false;
        Debug("Agent stopped without path -> face camera fallback");
    }
    else if (remaining <= stop)
    {
        StartTurn(_lockRotationAfterFace);
        _pendingFaceCamera = false;
        Debug(Format("Arrived at anchor -> face camera (remaining={0:F3}, stop={1:F3})", remaining, stop));
    }
    else
    {
        Debug(Format("Waiting arrival... remaining={0:F3} stop={1:F3} pathPending={2}", remaining, stop,
                     navAgent->PathPending()));
    }
}

void ClickToMove_QLX_Single::HandleRelease(const Engine::Math::Vector2& screenPos)
{
    if (ignoreClicksOverUI)
        if (auto* events = Engine::UI::UiEventSystem::Current(); events != nullptr && events->IsPointerOverUi())
        {
            Debug(Format("Click ignored over UI at screenPos={0}.", Describe(screenPos)));
            return;
        }
    ResolveRefs();
    if (!cam || !agent)
    {
        Debug(Format("Missing refs cam={0} agent={1}.", static_cast<bool>(cam), static_cast<bool>(agent)));
        return;
    }
    // Stopped before a new walk can start, or the turn would go on setting the rotation while the
    // agent moves off.
    if (_turnRoutine.IsRunning())
        StopRoutine(_turnRoutine);
    _turnRoutine = {};
    Engine::Physics::RaycastHit hit;
    if (!AlphaMaskedRaycaster::RaycastFiltered(cam.Get(), screenPos, maxRayDistance, groundMask, alphaThreshold, hit))
    {
        Debug("Raycast miss");
        return;
    }
    Engine::Physics::Collider* collider = hit.collider.Get();
    Engine::World::SceneObject& object = collider->Object();
    // The collider may sit on a child of the shelf, so the node is looked for up the hierarchy,
    // inactive objects included.
    ShelfLevelNode* node = object.GetInParent<ShelfLevelNode>(Inactive::Include);
    // Either sign is enough: a node makes the object a shelf even without the tag, and the tag
    // does so without a node.
    const bool isLibrary = object.HasTag(libraryTag) || node != nullptr;
    Debug(Format("Raycast hit collider='{0}' tag='{1}' isLibrary={2} nodeLevel={3}.", object.Name(), object.Tag(),
                 isLibrary, node != nullptr ? node->LevelId() : -1));
    if (isLibrary)
    {
        // The lock is tested before the selection is requested, so a tap on a locked shelf neither
        // selects nor moves.
        if (node != nullptr && !node->IsUnlocked())
        {
            Debug("Library hit '" + object.Name() + "' but it is locked -> ignoring move");
            return;
        }
        if (node != nullptr)
        {
            Debug(Format("Dispatching selection to ShelfLevelNode level={0}.", node->LevelId()));
            // No destination is set here; the walk to a shelf with a node goes through
            // MoveToShelfAnchor.
            node->RequestSelection();
            return;
        }
        Debug(Format("Library hit '{0}' but no ShelfLevelNode found, using hit point {1}", object.Name(),
                     Describe(hit.point)));
        WalkTo(hit.point, true);
        return;
    }
    if (object.HasTag(floorTag))
    {
        Debug(Format("Floor hit '{0}' -> target {1}", object.Name(), Describe(hit.point)));
        WalkTo(hit.point, false);
        return;
    }
    Debug("Hit '" + object.Name() + "' tag '" + object.Tag() + "' -> ignoring (no move)");
}

// The agent must be set on entry, as HandleRelease makes sure. When no mesh point is near, it
// returns before touching the agent, so a walk already under way continues.
void ClickToMove_QLX_Single::WalkTo(const Engine::Math::Vector3& hitPoint, bool libraryHit)
{
    Engine::Anim::NavMeshHit snapped;
    if (!Engine::Anim::NavMesh::SamplePosition(hitPoint, snapped, sampleMaxDistance, areaMask))
    {
        Debug(Format("NavMesh.SamplePosition failed for {0}.", Describe(hitPoint)));
        return;
    }
    Engine::Anim::NavAgent& navAgent = *agent;
    navAgent.SetIsStopped(false);
    // A locked turn leaves the agent's own rotation off after a shelf visit, so it is handed back
    // here for the agent to face where it walks.
    navAgent.SetUpdateRotation(true);
    navAgent.SetDestination(snapped.position);
    // Only a floor tap is reported to the selector, and it receives the raw hit point, not the
    // snapped one the agent walks to.
    if (!libraryHit)
        if (auto* selector = Engine::World::FindFirst<RoomLevelSelector>(Inactive::Exclude))
            selector->HandleFloorClick(hitPoint);
    // Drops the facing still awaited from an earlier shelf walk; otherwise the agent would turn to
    // the camera on reaching this point.
    _pendingFaceCamera = false;
    _lockRotationAfterFace = false;
    Debug(Format("Destination set to {0} (no anchor, no facing pending).", Describe(snapped.position)));
}

// Returns true only once the agent has its destination. The failing exits leave the current
// destination and the facing flags as they were, though a running turn may already have been
// stopped.
bool ClickToMove_QLX_Single::MoveToShelfAnchor(ShelfLevelNode* node)
{
    if (node == nullptr)
        return false;
    ResolveRefs();
    Engine::Anim::NavAgent* navAgent = agent.Get();
    if (navAgent == nullptr || !navAgent->IsActiveAndEnabled())
        return false;
    if (_turnRoutine.IsRunning())
        StopRoutine(_turnRoutine);
    _turnRoutine = {};
    const Engine::Math::Vector3 target = node->Anchor().Position();
    Engine::Anim::NavMeshHit snapped;
    if (!Engine::Anim::NavMesh::SamplePosition(target, snapped, sampleMaxDistance, areaMask))
    {
        Debug(Format("MoveToShelfAnchor: anchor {0} is not near the navigation mesh.", Describe(target)));
        return false;
    }
    // An agent off the mesh cannot follow a path, so it is placed straight on the snapped anchor
    // point. The position is checked again because the walk below needs the agent on the mesh.
    if (!navAgent->IsOnNavMesh())
    {
        if (!navAgent->Warp(snapped.position) || !navAgent->IsOnNavMesh())
        {
            Debug("MoveToShelfAnchor: warp onto the navigation mesh failed.");
            return false;
        }
    }
    navAgent->SetIsStopped(false);
    navAgent->SetUpdateRotation(true);
    navAgent->SetDestination(snapped.position);
    // Both flags follow the same setting, so a turn awaited after a shelf walk also keeps the
    // rotation locked once it is done.
    _pendingFaceCamera = faceCameraOnAnchor;
    _lockRotationAfterFace = faceCameraOnAnchor;
    Debug(Format("MoveToShelfAnchor level={0} destination={1}.", node->LevelId(), Describe(snapped.position)));
    return true;
}

// Gives the rotation that looks back at the camera while staying upright. A camera forward of (0,
// -0.6, 0.8) is flattened to (0, 0, 0.8), normalized to (0, 0, 1) and negated, so the figure looks
// along (0, 0, -1).
Engine::Math::Quaternion ClickToMove_QLX_Single::FacingFor(const Engine::Math::Vector3& cameraForward)
{
    Engine::Math::Vector3 direction(cameraForward.x, 0.0f, cameraForward.z);
    // A camera looking almost straight down leaves next to nothing after flattening, and that
    // cannot be normalized to a useful direction, so the fixed forward stands in.
    if (direction.SqrMagnitude() < 0.0001f)
        direction = Engine::Math::Vector3::Forward();
    else
        direction = direction.Normalized();
    return Engine::Math::Quaternion::LookRotation(-direction, Engine::Math::Vector3::Up());
}

void ClickToMove_QLX_Single::StartTurn(bool lock)
{
    if (_turnRoutine.IsRunning())
        StopRoutine(_turnRoutine);
    _turnRoutine = StartRoutine(TurnRoutine(lock));
}

// Turns the object a step each frame until it faces the camera. With lock set, the agent's own
// rotation stays off afterwards, so the pose holds until the next walk turns it on again.
Engine::World::Routine ClickToMove_QLX_Single::TurnRoutine(bool lock)
{
    Engine::Render::Camera* camera = cam.Get();
    if (camera == nullptr)
        camera = Engine::Render::Camera::Main();
    if (camera == nullptr)
    {
        _turnRoutine = {};
        co_return;
    }
    // Worked out once at the start, so a camera that moves during the turn is not followed.
    const Engine::Math::Quaternion target = FacingFor(camera->Transform().Forward());
    // Switched off before the first step, or the agent and this routine would both set the
    // rotation.
    if (auto* navAgent = agent.Get())
        navAgent->SetUpdateRotation(false);
    // At a speed of 360 and frames of 0.02 seconds a step is at most 7.2, so a half turn of 180
    // takes 25 frames.
    while (Engine::Math::Quaternion::Angle(Transform().Rotation(), target) > 0.5f)
    {
        Transform().SetRotation(Engine::Math::Quaternion::RotateTowards(
            Transform().Rotation(), target, faceRotationSpeed * Engine::World::Time::Delta()));
        co_await Engine::World::Wait::NextFrame();
    }
    // The loop may end with up to 0.5 left, and this closes that gap exactly.
    Transform().SetRotation(target);
    if (!lock)
        if (auto* navAgent = agent.Get())
            navAgent->SetUpdateRotation(true);
    Debug("FaceCamera applied 180\xC2\xB0 towards camera (smooth).");
    _turnRoutine = {};
}
