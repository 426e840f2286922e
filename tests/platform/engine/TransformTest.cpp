/*
 * Exercises transform hierarchies and the frame clock on a live engine. Each test starts from the
 * fixture's empty "Main" scene, builds small object trees in it, changes one transform and reads
 * the result back through related ones, so parent and child poses, sibling order, scene membership
 * and activation are checked against each other. The time test instead drives the clock by fixed
 * steps and compares scaled with unscaled deltas.
 */
#include "EngineFixture.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::World;
using Math::Quaternion;
using Math::Vector3;

namespace
{

// The scene has to be loaded after the base set-up, and before a test creates its first object,
// since SceneObject::Create is called here without naming a scene.
class TransformTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        LoadScene("Main", [](Scene&) {});
    }
};

// Compares per axis with a tolerance, because a 90 degree rotation in float leaves small residues
// where the exact answer is 0.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

} // namespace

TEST_F(TransformTest, WorldPoseComposesParentPoses)
{
    auto& parent = SceneObject::Create("Parent");
    parent.Transform().SetLocalPosition({10, 0, 0});
    parent.Transform().SetLocalEulerAngles({0, 90, 0});
    parent.Transform().SetLocalScale({2, 2, 2});
    auto& child = SceneObject::Create("Child", parent);
    // World position is scale, then rotation, then translation: (0,0,1) becomes (0,0,2), yaws to
    // (2,0,0) and lands at (12,0,0).
    child.Transform().SetLocalPosition({0, 0, 1});

    // Left-handed, Y up: yawing +90 turns forward (+Z) to +X.
    ExpectNear(child.Transform().Position(), {12, 0, 0});
    ExpectNear(child.Transform().Forward(), {1, 0, 0});
    ExpectNear(child.Transform().LossyScale(), {2, 2, 2});
    ExpectNear(parent.Transform().WorldToLocalPoint({12, 0, 0}), {0, 0, 1});
    // A direction is only rotated and keeps its length, while the vector on the next line is also
    // scaled by 2. Neither takes the parent's position.
    ExpectNear(parent.Transform().LocalToWorldDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.Transform().LocalToWorldVector({0, 0, 1}), {2, 0, 0});

    // Setting a world position solves for the local one: the offset from the parent is (0,5,0),
    // yaw leaves Y alone, and dividing by scale 2 gives 2.5.
    child.Transform().SetPosition({10, 5, 0});
    ExpectNear(child.Transform().LocalPosition(), {0, 2.5f, 0});
    // Moving the parent moves the child (cached world pose refreshed).
    parent.Transform().SetLocalPosition({0, 0, 0});
    ExpectNear(child.Transform().Position(), {0, 5, 0});
    ExpectNear(parent.Transform().LocalEulerAngles(), {0, 90, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPose)
{
    auto& parent = SceneObject::Create("Parent");
    parent.Transform().SetPosition({5, 0, 0});
    struct Case
    {
        const char* name;
        bool keepWorld;
        Vector3 world;
    };
    // With the parent at x = 5, keeping the local pose reads (1,1,1) as an offset and gives x = 6.
    // Keeping the world pose leaves x at 1.
    const Case kCases[] = {{"keep world", true, {1, 1, 1}}, {"keep local", false, {6, 1, 1}}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto& o = SceneObject::Create("O");
        o.Transform().SetPosition({1, 1, 1});
        o.Transform().SetParent(parent.Transform(), c.keepWorld);
        ExpectNear(o.Transform().Position(), c.world);
        // Detaching without the second argument keeps the world pose, so both cases expect the
        // position they had under the parent.
        o.Transform().SetParent(nullptr);
        ExpectNear(o.Transform().Position(), c.world);
        EXPECT_EQ(o.Transform().Parent(), nullptr);
        EXPECT_EQ(o.Scene(), Scenes::Active());
    }
}

TEST_F(TransformTest, CyclesAreRefusedAndSiblingOrderIsEditable)
{
    auto& root = SceneObject::Create("Root");
    auto& a = SceneObject::Create("A", root);
    auto& b = SceneObject::Create("B", root);
    auto& c = SceneObject::Create("C", root);
    Core::Log::ScopedCapture capture;
    // A is a child of root, so this would close a loop. The call logs one error and changes
    // nothing instead of throwing.
    root.Transform().SetParent(a.Transform());
    EXPECT_EQ(root.Transform().Parent(), nullptr);
    EXPECT_EQ(capture.Count(Core::LogType::Error), 1u);
    root.Transform().SetParent(root.Transform());
    EXPECT_EQ(root.Transform().Parent(), nullptr);

    // The order goes from A, B, C to C, A, B and then, with A moved last, to C, B, A.
    c.Transform().MoveToFirstSibling();
    a.Transform().MoveToLastSibling();
    std::vector<std::string> order;
    for (int i = 0; i < root.Transform().ChildCount(); ++i)
        order.push_back(root.Transform().GetChild(i).Name());
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(b.Transform().SiblingIndex(), 1);
    EXPECT_TRUE(a.Transform().IsSelfOrDescendantOf(root.Transform()));
    EXPECT_TRUE(a.Transform().IsSelfOrDescendantOf(a.Transform()));
    EXPECT_FALSE(root.Transform().IsSelfOrDescendantOf(a.Transform()));
    // Valid indexes are 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(root.Transform().GetChild(3), Core::ArgumentOutOfRangeError);
}

TEST_F(TransformTest, ParentInAnotherSceneMovesTheSubtreeAndReparentingUpdatesActivation)
{
    LoadScene(
        "Other", [](Scene&) { SceneObject::Create("OtherRoot").SetActive(false); }, LoadSceneMode::Additive);
    auto& o = SceneObject::Create("O");
    auto& child = SceneObject::Create("Child", o);
    SceneObject& otherRoot = *Scenes::FindLoaded("Other").Roots().front();
    // Reparenting across scenes carries the whole subtree along. The inactive new root turns the
    // child off in the hierarchy, but the child's own flag stays set.
    o.Transform().SetParent(otherRoot.Transform());
    EXPECT_EQ(child.Scene().Name(), "Other");
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
}

TEST_F(TransformTest, TimeAdvancesScaledAndCapped)
{
    Time::SetTimeScale(2.0f);
    Step(1, 0.1);
    EXPECT_NEAR(Time::Delta(), 0.2f, 1e-6f);
    EXPECT_NEAR(Time::UnscaledDelta(), 0.1f, 1e-6f);
    // A long frame is capped at 1/3 s for scaled time only.
    Step(1, 2.0);
    // The cap applies before the scale: 2.0 s is cut to 1/3 s and then doubled to 2/3 s.
    EXPECT_NEAR(Time::Delta(), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(Time::UnscaledDelta(), 2.0f, 1e-5f);
    EXPECT_EQ(Time::FrameIndex(), 3);
    Time::RestartFrameClock();
    clock->AdvanceSeconds(0.5);
    // Restarting the frame clock drops the 0.5 s that just passed, so the next delta is 0.05 and
    // not 0.55.
    Time::RestartFrameClock();
    Step(1, 0.05);
    EXPECT_NEAR(Time::UnscaledDelta(), 0.05f, 1e-6f);
    EXPECT_THROW(Time::SetTimeScale(-1.0f), Core::ArgumentOutOfRangeError);
    Time::SetTimeScale(0.0f);
    float before = Time::GameTime();
    Step(3);
    EXPECT_EQ(Time::GameTime(), before);
    // Real time ignores both the pause and the clock restarts: 0.1 + 2.0 + 0.5 + 0.05 is already
    // 2.65 s before the paused steps.
    EXPECT_GT(Time::RealSinceStart(), 2.5f);
}
