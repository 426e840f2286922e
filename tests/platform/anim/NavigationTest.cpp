/*
 * Builds small flat floors from triangles and checks point sampling, path finding and agents
 * walking on them. Each floor registers its triangles through a surface component, and queries
 * then go to the navigation mesh as a whole through static calls. Agents need a floor beneath them
 * before they accept a destination, so tests build the floor first, then place the agent, and move
 * it by stepping frames. Expected lengths come from plain geometry on unit cells, which is why
 * points sit at cell centres.
 */
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMesh.h"
#include "platform/anim/NavMeshSurface.h"
#include "platform/core/Errors.h"
#include "platform/engine/Time.h"
#include "platform/math/Quaternion.h"
#include "tests/platform/anim/AnimFixture.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace Engine::Anim;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// Unit cells in the XZ plane at y = 0, two triangles each; `holes` are left out.
NavMeshSurface& Floor(int width, int depth, const std::set<std::pair<int, int>>& holes, float x0 = 0.0f,
                      int32_t area = 0)
{
    // The grid has one more vertex than cells each way, and neighbouring cells share them. Corners
    // inside a hole stay in the list without being used, which keeps the index formula simple.
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
    for (int z = 0; z <= depth; ++z)
        for (int x = 0; x <= width; ++x)
            vertices.emplace_back(x0 + static_cast<float>(x), 0.0f, static_cast<float>(z));
    // Vertices are stored row by row along x. On a floor 5 wide, the corner at x = 2, z = 1 has
    // index 1 * 6 + 2 = 8.
    const auto at = [width](int x, int z) { return z * (width + 1) + x; };
    for (int z = 0; z < depth; ++z)
        for (int x = 0; x < width; ++x)
            if (!holes.count({x, z}))
                triangles.insert(triangles.end(),
                                 {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    // Every floor is an object of its own, so two calls give separate meshes, and switching one
    // object off removes just its triangles.
    auto* surface = SceneObject::Create("Floor").AddComponent<NavMeshSurface>();
    surface->AddTriangles(std::move(vertices), std::move(triangles), area);
    return *surface;
}

// A 5 x 5 floor with a wall of holes at x in [2, 3], z in [1, 4].
const std::set<std::pair<int, int>> kWall = {{2, 1}, {2, 2}, {2, 3}};

// Sums the straight stretches between neighbouring corners. An empty path or a single corner gives
// 0, since the loop starts at the second corner.
float Length(const std::vector<Vector3>& corners)
{
    float total = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i)
        total += Vector3::Distance(corners[i - 1], corners[i]);
    return total;
}

class NavigationTest : public AnimTest
{
};

TEST_F(NavigationTest, SamplePositionFindsTheNearestWalkablePointWithinReach)
{
    Floor(5, 5, kWall);
    Floor(1, 1, {}, 10.0f, 1); // an island of area 1
    struct Case
    {
        const char* what;
        Vector3 point;
        float maxDistance;
        int32_t mask;
        bool found;
        float distance;
    };
    // The centre of the hole is 0.5 from its nearest edge, so a reach of 0.4 fails and 1.0
    // succeeds. Area n is bit n of the mask: the island has area 1, so it needs 1 << 1. With 1 <<
    // 0 only the main floor counts, and that ends at x = 5, far out of reach.
    const Case kCases[] = {
        {"above the floor", {1.5f, 0.8f, 1.5f}, 1.0f, NavMesh::AllAreas, true, 0.8f},
        {"too far above", {1.5f, 2.0f, 1.5f}, 1.0f, NavMesh::AllAreas, false, 0.0f},
        {"in the hole, short reach", {2.5f, 0.0f, 2.5f}, 0.4f, NavMesh::AllAreas, false, 0.0f},
        {"in the hole, to its edge", {2.5f, 0.0f, 2.5f}, 1.0f, NavMesh::AllAreas, true, 0.5f},
        {"island outside the mask", {10.5f, 0.0f, 0.5f}, 1.0f, 1 << 0, false, 0.0f},
        {"island in the mask", {10.5f, 0.0f, 0.5f}, 1.0f, 1 << 1, true, 0.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.mask), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found)
        {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            // The reported distance has to agree with the returned point, not just with the table.
            EXPECT_NEAR(Vector3::Distance(hit.position, c.point), c.distance, 1e-4f);
        }
    }
}

TEST_F(NavigationTest, PathsGoAroundObstaclesAlongTheShortestCorners)
{
    Floor(5, 5, kWall);
    Floor(1, 1, {}, 10.0f); // not joined to the floor
    // Half of the way around the wall: from (0.5, 2.5) to the wall's corner at (2, 1) is 1.5 along
    // both axes, about 2.121.
    const float diagonal = std::sqrt(1.5f * 1.5f * 2.0f);
    struct Case
    {
        const char* what;
        Vector3 from;
        Vector3 to;
        NavMeshPathStatus status;
        size_t corners;
        float length;
    };
    // The way around the wall is start, two wall corners one unit apart, and end, about 5.243 in
    // all. The wall spans z from 1 to 4 and the end points are at 2.5, so both sides are equally
    // long, and the rows check the length rather than the side taken. The cut-off row ends at the
    // floor's edge, x = 5, which is 4.5 from the start.
    const Case kCases[] = {
        {"open floor", {0.5f, 0, 0.5f}, {4.5f, 0, 0.5f}, NavMeshPathStatus::PathComplete, 2, 4.0f},
        {"same cell",
         {0.2f, 0, 0.2f},
         {0.7f, 0, 0.6f},
         NavMeshPathStatus::PathComplete,
         2,
         Vector3::Distance({0.2f, 0, 0.2f}, {0.7f, 0, 0.6f})},
        {"around the wall",
         {0.5f, 0, 2.5f},
         {4.5f, 0, 2.5f},
         NavMeshPathStatus::PathComplete,
         4,
         2.0f * diagonal + 1.0f},
        {"back around the wall",
         {4.5f, 0, 2.5f},
         {0.5f, 0, 2.5f},
         NavMeshPathStatus::PathComplete,
         4,
         2.0f * diagonal + 1.0f},
        {"cut off: as near as it gets", {0.5f, 0, 0.5f}, {10.5f, 0, 0.5f}, NavMeshPathStatus::PathPartial, 2, 4.5f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        NavMeshPath path;
        // A partial path still returns true, so callers have to read the status to learn whether
        // the goal is reached.
        ASSERT_TRUE(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, c.status);
        ASSERT_EQ(path.corners.size(), c.corners);
        EXPECT_NEAR(Length(path.corners), c.length, 1e-3f);
        EXPECT_EQ(path.corners.front(), c.from);
        // Every stretch of the path stays on walkable triangles.
        for (size_t i = 1; i < path.corners.size(); ++i)
        {
            // Tries nine points inside each stretch. The tiny reach means a point cutting across a
            // hole would not be found.
            for (int k = 1; k < 10; ++k)
            {
                const Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 10.0f);
                NavMeshHit hit;
                EXPECT_TRUE(NavMesh::SamplePosition(p, hit, 1e-3f)) << p.x << ", " << p.z;
            }
        }
    }
}

TEST_F(NavigationTest, NoMeshMeansNoPathAndASurfaceLeavingTakesItsTrianglesAlong)
{
    NavMeshPath path;
    // With no surface there is nothing to start from, so the call fails and also marks the path
    // invalid.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    NavMeshSurface& floor = Floor(2, 2, {});
    EXPECT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, NavMesh::AllAreas, path));
    // Deactivating the object is enough to take the triangles out of later queries, without
    // destroying it.
    floor.Object().SetActive(false);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0.5f, 0, 0.5f}, hit, 1.0f));
    // Index 1 points past the single vertex, so the list is refused with an exception.
    EXPECT_THROW(floor.AddTriangles({{0, 0, 0}}, {0, 0, 1}), Engine::Core::ArgumentError);
}

class NavAgentTest : public AnimTest
{
  protected:
    NavAgent& Agent(const Vector3& at)
    {
        SceneObject& object = SceneObject::Create("Agent");
        // The position is set before the component is added, so the agent starts out at the wanted
        // point.
        object.Transform().SetPosition(at);
        return *object.AddComponent<NavAgent>();
    }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndArrivesWithNothingLeft)
{
    Floor(5, 5, kWall);
    NavAgent& agent = Agent({0.5f, 0.0f, 2.5f});
    EXPECT_FLOAT_EQ(agent.Speed(), 3.5f);
    EXPECT_FLOAT_EQ(agent.AngularSpeed(), 120.0f);
    EXPECT_FLOAT_EQ(agent.Acceleration(), 8.0f);
    // The goal floats 0.3 above the floor and is moved down onto it, as the destination check
    // shows. The path is ready when the call returns, so nothing is pending.
    ASSERT_TRUE(agent.SetDestination({4.5f, 0.3f, 2.5f}));
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.Destination(), Vector3(4.5f, 0.0f, 2.5f));
    const float full = agent.RemainingDistance();
    EXPECT_NEAR(full, 2.0f * std::sqrt(4.5f) + 1.0f, 1e-3f);

    const Engine::Math::Quaternion before = agent.Transform().Rotation();
    // One step of 0.1 s gives 8 * 0.1 = 0.8 of speed and 120 * 0.1 = 12 degrees of turn. The
    // desired velocity is already at full speed, because acceleration does not limit it.
    Step(1, 0.1);
    EXPECT_NEAR(agent.Velocity().Magnitude(), 0.8f, 1e-3f) << "accelerates at 8 per second squared";
    EXPECT_NEAR(agent.DesiredVelocity().Magnitude(), 3.5f, 1e-3f);
    EXPECT_NEAR(Engine::Math::Quaternion::Angle(before, agent.Transform().Rotation()), 12.0f, 1e-2f)
        << "turns at 120 degrees per second";
    float last = agent.RemainingDistance();
    EXPECT_LT(last, full);
    // Six seconds is ample for about 5.2 units at 3.5 per second. Speed limit, shrinking distance
    // and contact with the mesh are checked on every step, so cutting a corner of the wall would
    // show up.
    for (int i = 0; i < 60; ++i)
    {
        Step(1, 0.1);
        EXPECT_LE(agent.Velocity().Magnitude(), 3.5f + 1e-3f);
        EXPECT_LE(agent.RemainingDistance(), last + 1e-5f);
        last = agent.RemainingDistance();
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(agent.Transform().Position(), hit, 1e-3f)) << "stays on the mesh";
    }
    EXPECT_NEAR(agent.RemainingDistance(), 0.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(agent.Transform().Position(), {4.5f, 0.0f, 2.5f}), 0.0f, 1e-3f);
    EXPECT_EQ(agent.Velocity(), Vector3::Zero());
}

TEST_F(NavAgentTest, StoppingDistanceAndStopsHoldTheAgentBack)
{
    Floor(10, 1, {});
    struct Case
    {
        const char* what;
        float stoppingDistance;
        bool stopped;
        float remaining;
    };
    // The path is 9 units long. The first agent halts with its stopping distance of 1 left, and
    // the second never sets off and keeps all 9. Both still have their path, unlike an agent that
    // was refused one.
    const Case kCases[] = {
        {"stops one unit short", 1.0f, false, 1.0f},
        {"stopped agents keep their path", 0.0f, true, 9.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        NavAgent& agent = Agent({0.5f, 0.0f, 0.5f});
        agent.SetStoppingDistance(c.stoppingDistance);
        agent.SetIsStopped(c.stopped);
        ASSERT_TRUE(agent.SetDestination({9.5f, 0.0f, 0.5f}));
        Step(60, 0.1);
        EXPECT_NEAR(agent.RemainingDistance(), c.remaining, 1e-3f);
        EXPECT_TRUE(agent.HasPath());
        EXPECT_EQ(agent.Velocity(), Vector3::Zero());
        // Takes this agent out of the world before the next row places another at the same spot.
        agent.Object().SetActive(false);
    }
}

TEST_F(NavAgentTest, OffTheMeshAgentsRefuseDestinationsAndWarpOnlyNearTheMesh)
{
    Floor(3, 3, {});
    // Placed 4 units above the floor, too far away to count as being on it.
    NavAgent& agent = Agent({1.5f, 4.0f, 1.5f});
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({2.5f, 0.0f, 2.5f}));
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    // A refused warp leaves the agent where it was. The second try, 0.5 above the floor, is
    // accepted and lands on the mesh at y = 0.
    EXPECT_FALSE(agent.Warp({1.0f, 3.0f, 1.0f}));
    EXPECT_EQ(agent.Transform().Position(), Vector3(1.5f, 4.0f, 1.5f));
    EXPECT_TRUE(agent.Warp({1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(agent.Transform().Position(), Vector3(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({2.5f, 0.0f, 2.5f}));
}

TEST_F(NavAgentTest, UpdateFlagsAndTimeScaleLeaveTheTransformAlone)
{
    Floor(10, 1, {});
    NavAgent& agent = Agent({0.5f, 0.0f, 0.5f});
    // With both flags off the agent still moves along its path, but only its own next position
    // shows it. The transform is left for other code to move.
    agent.SetUpdatePosition(false);
    agent.SetUpdateRotation(false);
    ASSERT_TRUE(agent.SetDestination({9.5f, 0.0f, 0.5f}));
    Step(5, 0.1);
    EXPECT_EQ(agent.Transform().Position(), Vector3(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(agent.Transform().Rotation(), Engine::Math::Quaternion::Identity());
    EXPECT_GT(agent.NextPosition().x, 1.0f);
    EXPECT_GT(agent.Velocity().x, 0.0f);

    const Vector3 next = agent.NextPosition();
    // At time scale 0 the frames bring no time, so even the agent's own position stands still.
    Engine::World::Time::SetTimeScale(0.0f);
    Step(5, 0.1);
    EXPECT_EQ(agent.NextPosition(), next);
    Engine::World::Time::SetTimeScale(1.0f);
}

} // namespace
