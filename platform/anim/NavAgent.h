#pragma once

#include "platform/anim/NavMesh.h"
#include "platform/engine/Component.h"
#include "platform/math/Vector3.h"

#include <cstdint>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// Walks its object along navigation-mesh paths in the animation step, on scaled time: accelerates up to Speed,
// brakes into the stopping distance when auto-braking, and turns towards where it moves at AngularSpeed. There is
// no avoidance of other agents. With UpdatePosition off the agent still moves (NextPosition) but leaves the
// transform alone; with UpdateRotation off it does not turn the transform.
class NavAgent : public World::Component
{
  public:
    ~NavAgent() override;

    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }
    float Height() const { return _height; }
    void SetHeight(float height) { _height = height; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    // Degrees per second.
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { _angularSpeed = degreesPerSecond; }
    float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration) { _acceleration = acceleration; }
    float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance) { _stoppingDistance = distance; }
    bool AutoBraking() const { return _autoBraking; }
    void SetAutoBraking(bool autoBraking) { _autoBraking = autoBraking; }
    int32_t AreaMask() const { return _areaMask; }
    void SetAreaMask(int32_t mask) { _areaMask = mask; }
    bool UpdatePosition() const { return _updatePosition; }
    // Turning it on again moves the agent's simulated position to the transform.
    void SetUpdatePosition(bool update);
    bool UpdateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool update) { _updateRotation = update; }

    // Within one unit of the mesh.
    bool IsOnNavMesh() const;
    // To the nearest mesh point within one unit of `position` (transform included); drops the path. False, and
    // nothing moves, when the mesh is farther away.
    bool Warp(const Math::Vector3& position);
    // Projects the destination onto the mesh and computes the path at once. False when the agent is off the mesh.
    bool SetDestination(const Math::Vector3& destination);
    // The projected destination of the current path.
    Math::Vector3 Destination() const { return _destination; }
    void ResetPath();
    bool HasPath() const { return _hasPath; }
    // Paths are computed synchronously: never pending.
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const { return _path.status; }
    const NavMeshPath& Path() const { return _path; }

    bool IsStopped() const { return _isStopped; }
    // A stopped agent keeps its path but does not move.
    void SetIsStopped(bool stopped) { _isStopped = stopped; }
    // Along the remaining corners from where the agent is; 0 without a path.
    float RemainingDistance() const;
    // How it moved in its last step.
    Math::Vector3 Velocity() const { return _velocity; }
    // Where it wants to go at the speed it wants.
    Math::Vector3 DesiredVelocity() const { return _desiredVelocity; }
    // The simulated position (the transform's when UpdatePosition is on).
    Math::Vector3 NextPosition() const;

    // Moves by `deltaTime` seconds; the animation step calls it with scaled time.
    void Step(float deltaTime);

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float RemainingFrom(const Math::Vector3& position) const;
    void Turn(float deltaTime);

    float _radius = 0.5f;
    float _height = 2.0f;
    float _speed = 3.5f;
    float _angularSpeed = 120.0f;
    float _acceleration = 8.0f;
    float _stoppingDistance = 0.0f;
    bool _autoBraking = true;
    int32_t _areaMask = NavMesh::AllAreas;

    bool _updatePosition = true;
    bool _updateRotation = true;
    bool _isStopped = false;
    bool _hasPath = false;
    NavMeshPath _path;
    // Index of the corner the agent is heading for.
    size_t _nextCorner = 0;
    Math::Vector3 _destination;
    Math::Vector3 _position;
    float _currentSpeed = 0.0f;
    Math::Vector3 _velocity;
    Math::Vector3 _desiredVelocity;
};

} // namespace Engine::Anim
