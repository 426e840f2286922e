/*
 * Moves an object along a path over the navigation mesh. SetDestination projects the target onto
 * the mesh and stores a path, and each Step then walks its corners under the speed, acceleration
 * and stopping limits before turning the object. Positions are read through NextPosition, which
 * picks the object's transform or the agent's own `_position` depending on `_updatePosition`.
 * Enabled agents are kept in a shared live list.
 */
#include "platform/anim/NavAgent.h"

#include "platform/anim/detail/LiveList.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Anim
{
namespace
{
// How far from the mesh an agent still counts as on it, and how far Warp looks.
constexpr float kOnMeshDistance = 1.0f;
// Closer than this to the end of the path is there.
constexpr float kArrived = 1e-4f;
} // namespace

NavAgent::~NavAgent()
{
    // Covers destruction without a preceding OnDisable. After a normal disable this is a second
    // removal, so Remove has to accept an agent that is no longer listed.
    detail::LiveList<NavAgent>::Remove(this);
}

void NavAgent::OnEnable()
{
    detail::LiveList<NavAgent>::Add(this);
    _position = Transform().Position();
}

void NavAgent::OnDisable()
{
    detail::LiveList<NavAgent>::Remove(this);
    // Only the motion is cleared. The path and its next corner stay, so an agent enabled again
    // carries on from a standstill.
    _velocity = Math::Vector3::Zero();
    _desiredVelocity = Math::Vector3::Zero();
    _currentSpeed = 0.0f;
}

void NavAgent::SetUpdatePosition(bool update)
{
    // On switching back on, the agent takes up the object's position and drops the one it
    // simulated alone.
    if (update && !_updatePosition && IsAlive())
        _position = Transform().Position();
    _updatePosition = update;
}

Math::Vector3 NavAgent::NextPosition() const
{
    return _updatePosition ? Transform().Position() : _position;
}

bool NavAgent::IsOnNavMesh() const
{
    NavMeshHit hit;
    return NavMesh::SamplePosition(NextPosition(), hit, kOnMeshDistance, _areaMask);
}

bool NavAgent::Warp(const Math::Vector3& position)
{
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(position, hit, kOnMeshDistance, _areaMask))
        return false;
    // Reached only once a mesh point is found, so a failed warp leaves path and position as they
    // were.
    ResetPath();
    _position = hit.position;
    Transform().SetPosition(hit.position);
    return true;
}

bool NavAgent::SetDestination(const Math::Vector3& destination)
{
    if (!IsOnNavMesh())
        return false;
    NavMeshHit projected;
    // The infinite radius accepts a target at any distance from the mesh; the agent itself must
    // already be near it.
    if (!NavMesh::SamplePosition(destination, projected, std::numeric_limits<float>::infinity(), _areaMask))
        return false;
    NavMeshPath path;
    if (!NavMesh::CalculatePath(NextPosition(), projected.position, _areaMask, path) || path.corners.empty())
        return false;
    // Stored only after every check has passed, so a failed request keeps the previous path.
    _path = std::move(path);
    _hasPath = true;
    // With several corners the first is taken as the starting point and the walk aims at the
    // second.
    _nextCorner = _path.corners.size() > 1 ? 1 : 0;
    _destination = projected.position;
    return true;
}

void NavAgent::ResetPath()
{
    _path.Clear();
    _hasPath = false;
    _nextCorner = 0;
    _currentSpeed = 0.0f;
    _velocity = Math::Vector3::Zero();
    _desiredVelocity = Math::Vector3::Zero();
}

float NavAgent::RemainingDistance() const
{
    return _hasPath ? RemainingFrom(NextPosition()) : 0.0f;
}

float NavAgent::RemainingFrom(const Math::Vector3& position) const
{
    const auto& corners = _path.corners;
    if (_nextCorner >= corners.size())
        return 0.0f;
    // Straight distance to the next corner plus the later legs: 2 to the corner, then legs of 3
    // and 4, give 9.
    float total = Math::Vector3::Distance(position, corners[_nextCorner]);
    for (size_t i = _nextCorner + 1; i < corners.size(); ++i)
        total += Math::Vector3::Distance(corners[i - 1], corners[i]);
    return total;
}

void NavAgent::Step(float deltaTime)
{
    // Also protects the division by `deltaTime` below.
    if (deltaTime <= 0.0f)
        return;
    Math::Vector3 position = NextPosition();
    const Math::Vector3 start = position;
    const float remaining = _hasPath ? RemainingFrom(position) : 0.0f;
    // Distance left to walk before the stopping distance is reached, measured along the path.
    // Arriving does not clear the path.
    const float toStop = remaining - std::max(0.0f, _stoppingDistance);
    if (!_hasPath || _isStopped || toStop <= kArrived)
    {
        _currentSpeed = 0.0f;
        _velocity = Math::Vector3::Zero();
        _desiredVelocity = Math::Vector3::Zero();
        return;
    }
    // The braking limit comes from v² = 2as: with acceleration 8 and 1 unit left, the speed is
    // held to 4.
    float desiredSpeed = std::max(0.0f, _speed);
    // Slow down so the agent can stop at the stopping distance with its acceleration.
    if (_autoBraking)
        desiredSpeed = std::min(desiredSpeed, std::sqrt(2.0f * std::max(0.0f, _acceleration) * toStop));
    _currentSpeed = Math::MoveTowards(_currentSpeed, desiredSpeed, std::max(0.0f, _acceleration) * deltaTime);
    // The cap keeps a long frame from carrying the agent past its stopping point.
    float travel = std::min(_currentSpeed * deltaTime, toStop);
    const auto& corners = _path.corners;
    // The index is valid here, because RemainingFrom gives 0 once it runs past the corners and the
    // check above then returns.
    const Math::Vector3 heading = (corners[_nextCorner] - position).Normalized();
    while (travel > 0.0f && _nextCorner < corners.size())
    {
        const Math::Vector3 leg = corners[_nextCorner] - position;
        const float length = leg.Magnitude();
        // Spends the frame's travel over several legs: 3 units with legs of 2 and 5 reach the
        // corner, then go 1 unit along the next. Zero-length legs are taken here too, so the
        // division below never sees a length of 0.
        if (length <= travel)
        {
            position = corners[_nextCorner];
            travel -= length;
            // The index stays on the last corner so that later distance checks still measure to
            // it.
            if (_nextCorner + 1 >= corners.size())
                break;
            ++_nextCorner;
        }
        else
        {
            position += leg * (travel / length);
            travel = 0.0f;
        }
    }
    // Taken from the real displacement, so rounding a corner can make it slower than
    // `_currentSpeed`.
    _velocity = (position - start) / deltaTime;
    _desiredVelocity = heading * desiredSpeed;
    _position = position;
    if (_updatePosition)
        Transform().SetPosition(position);
    Turn(deltaTime);
}

void NavAgent::Turn(float deltaTime)
{
    if (!_updateRotation)
        return;
    // Height is dropped so slopes don't tilt the object, and near-zero movement is skipped because
    // it gives no usable direction.
    const Math::Vector3 flat = _velocity.Horizontal();
    if (flat.SqrMagnitude() < 1e-8f)
        return;
    const Math::Quaternion target = Math::Quaternion::LookRotation(flat);
    Transform().SetRotation(
        Math::Quaternion::RotateTowards(Transform().Rotation(), target, std::max(0.0f, _angularSpeed) * deltaTime));
}

const Core::FieldList& NavAgent::Fields()
{
    // Lists settings only; the path, velocities and stopped flag are runtime state and stay out.
    static const Core::FieldList list = Core::FieldList::Of<NavAgent>()
                                            .Add("_radius", &NavAgent::_radius)
                                            .Add("_height", &NavAgent::_height)
                                            .Add("_speed", &NavAgent::_speed)
                                            .Add("_angularSpeed", &NavAgent::_angularSpeed)
                                            .Add("_acceleration", &NavAgent::_acceleration)
                                            .Add("_stoppingDistance", &NavAgent::_stoppingDistance)
                                            .Add("_autoBraking", &NavAgent::_autoBraking)
                                            .Add("_areaMask", &NavAgent::_areaMask);
    return list;
}

} // namespace Engine::Anim
