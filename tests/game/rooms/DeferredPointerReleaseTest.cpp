/*
 * Runs a deferred pointer release inside a component on a test host and checks when a tap comes
 * out of it. The component records frame numbers for two events, the release being seen and the
 * release being handed over. One test compares those frames and the screen point; the other clears
 * the release between the two events.
 */
#include "game/rooms/DeferredPointerRelease.h"

#include "platform/app/TestHost.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Engine::Math::Vector2;

// Reads the pointer every frame as the tap-to-move components do, and notes what it is handed and when.
class ReleaseProbe final : public Engine::World::Component
{
  public:
    DeferredPointerRelease release;
    int frame = 0;
    std::vector<int> seenAt;
    std::vector<int> handedAt;
    std::vector<Vector2> handed;

  protected:
    void OnUpdate() override
    {
        ++frame;
        // Taking comes before polling, so a release polled in frame N can be taken in frame N + 1
        // at the earliest. With the order swapped, both could fall in one frame.
        if (Vector2 at; release.TakePending(at))
        {
            handedAt.push_back(frame);
            handed.push_back(at);
        }
        if (release.Poll())
            seenAt.push_back(frame);
    }
};

TEST(DeferredPointerRelease, AReleaseIsHandedOutOnceInTheFrameAfterItWasSeenAtItsScreenPoint)
{
    Engine::App::TestHost host;
    auto* probe = Engine::World::SceneObject::Create("Probe").AddComponent<ReleaseProbe>();
    host.Step();
    host.Tap({300.0f, 500.0f});
    host.Step(3);
    ASSERT_EQ(probe->seenAt.size(), 1u);
    ASSERT_EQ(probe->handedAt.size(), 1u);
    EXPECT_EQ(probe->handedAt[0], probe->seenAt[0] + 1);
    EXPECT_FLOAT_EQ(probe->handed[0].x, 300.0f);
    EXPECT_FLOAT_EQ(probe->handed[0].y, 500.0f);
}

TEST(DeferredPointerRelease, AReleaseClearedBeforeItsNextFrameIsNeverHandedOut)
{
    Engine::App::TestHost host;
    auto* probe = Engine::World::SceneObject::Create("Probe").AddComponent<ReleaseProbe>();
    host.Step();
    host.Tap({300.0f, 500.0f});
    ASSERT_EQ(probe->seenAt.size(), 1u);
    ASSERT_TRUE(probe->handedAt.empty()) << "the tap ends on the frame that saw the release";
    // What a tap-to-move component going inactive in between does.
    probe->release.Clear();
    host.Step(3);
    EXPECT_TRUE(probe->handedAt.empty());
}

} // namespace
