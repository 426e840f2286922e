/*
 * Follows an asynchronous instantiate request from the call to its release. InstantiateAsync only
 * hands back a handle; a later frame, run by Step, does the work, and then the handle, its task
 * and its callbacks report the outcome. Failures travel through the handle and the log instead of
 * being thrown, and releasing one copy of a handle invalidates the others. Engine, asset and clock
 * state is static, so the fixture resets it before and after each test.
 */
#include "platform/assets/Addresses.h"

#include "platform/assets/AssetsModule.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

namespace Engine::Assets
{
namespace
{

using Core::LogType;
using World::SceneObject;

struct AddressesFixture : ::testing::Test
{
    // The members below are initialised before this body runs, so clock already exists. It is
    // installed first so that the resets and the scene load run on manual time. The load needs a
    // frame to finish, hence the Step before parent is taken from the active scene's roots.
    AddressesFixture()
    {
        Core::Clock::SetProvider(clock);
        World::ResetEngineForTests();
        AssetsModule::ResetForTests();
        World::Templates::Register("Shelf", [](SceneObject& root) { SceneObject::Create("Board", root); });
        Addresses::Register("rooms/shelf", "Shelf");
        // Registration is accepted although no such template exists; the error appears only when
        // an instance is requested.
        Addresses::Register("rooms/broken", "NoSuchTemplate");
        World::Scenes::Register("Room", [](World::Scene&) { SceneObject::Create("Root"); });
        World::Scenes::LoadAsync("Room");
        Step();
        parent = World::Scenes::Active().Roots().front();
    }
    // The clock provider is cleared last, so both resets still run with the manual clock in place.
    ~AddressesFixture() override
    {
        AssetsModule::ResetForTests();
        World::ResetEngineForTests();
        Core::Clock::SetProvider(nullptr);
    }

    // Moves time on by a sixtieth of a second before running each frame, so the frame sees the new
    // time. No frame runs between calls, which lets a test count exactly how many an answer takes.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(1.0 / 60.0);
            World::FrameLoop::RunFrame();
        }
    }

    std::shared_ptr<Core::ManualClock> clock = std::make_shared<Core::ManualClock>();
    SceneObject* parent = nullptr;
};

TEST_F(AddressesFixture, AnInstanceIsMadeUnderTheParentAtTheNextDrainNotInsideTheCall)
{
    int callbacks = 0;
    InstantiateHandle handle = Addresses::InstantiateAsync("rooms/shelf", &parent->Transform());
    handle.OnCompleted(
        [&](const InstantiateHandle& done)
        {
            ++callbacks;
            EXPECT_EQ(done.Status(), AsyncOperationStatus::Succeeded);
        });
    // Taken while the request is still pending, so the later check shows that an existing task
    // completes along with the handle.
    const auto task = handle.Task();
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    EXPECT_FALSE(handle.Result());

    Step();
    ASSERT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.Error(), nullptr);
    const auto instance = handle.Result();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Name(), "Shelf(Clone)");
    EXPECT_EQ(instance->Transform().Parent(), &parent->Transform());
    EXPECT_EQ(callbacks, 1);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result(), instance);

    int late = 0;
    handle.OnCompleted([&](const InstantiateHandle&) { ++late; });
    EXPECT_EQ(late, 1) << "a callback added after completion runs at once";
}

TEST_F(AddressesFixture, FailuresCarryTheirErrorAndAreLogged)
{
    // arrange runs before the request, checkError rethrows the handle's error to test its type,
    // and logged is a fragment that an error entry must contain.
    struct Case
    {
        const char* address;
        std::function<void()> arrange;
        std::function<void(std::exception_ptr)> checkError;
        const char* logged;
    };
    // Shared by two cases: an address that was never registered and a registered one whose
    // template is missing raise the same error type. Only the logged text tells them apart.
    auto isKeyNotFound = [](std::exception_ptr e) { EXPECT_THROW(std::rethrow_exception(e), Core::KeyNotFoundError); };
    const Case kCases[] = {
        {"rooms/unknown", [] {}, isKeyNotFound, "rooms/unknown"},
        {"rooms/broken", [] {}, isKeyNotFound, "NoSuchTemplate"},
        {"rooms/shelf",
         [] {
             Addresses::InjectFailure("rooms/shelf",
                                      std::make_exception_ptr(Core::InvalidOperationError("injected outage")));
         },
         [](std::exception_ptr e) { EXPECT_THROW(std::rethrow_exception(e), Core::InvalidOperationError); },
         "injected outage"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.address);
        c.arrange();
        Core::Log::ScopedCapture log;
        InstantiateHandle handle = Addresses::InstantiateAsync(c.address, &parent->Transform());
        const auto task = handle.Task();
        EXPECT_TRUE(log.Entries().empty()) << "nothing happens inside the call";
        Step();
        ASSERT_TRUE(handle.IsDone());
        EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed);
        EXPECT_FALSE(handle.Result());
        ASSERT_NE(handle.Error(), nullptr);
        c.checkError(handle.Error());
        EXPECT_TRUE(log.Contains(LogType::Error, c.logged));
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << "awaiting a failed handle does not throw";
        EXPECT_TRUE(handle.IsValid()) << "a failed handle stays valid until released";
        Addresses::Release(handle);
        EXPECT_FALSE(handle.IsValid());
    }
    // The failure injected by the last case is withdrawn by passing a null error, after which the
    // same address succeeds again.
    Addresses::InjectFailure("rooms/shelf", nullptr);
    InstantiateHandle healed = Addresses::InstantiateAsync("rooms/shelf");
    Step();
    EXPECT_EQ(healed.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressesFixture, AnInjectedDelayHoldsTheAnswerForWholeFrames)
{
    // The delay comes on top of the usual one-frame wait: with 2, the first two frames leave the
    // handle pending and the third completes it.
    Addresses::SetDelayFrames(2);
    InstantiateHandle handle = Addresses::InstantiateAsync("rooms/shelf");
    Step(2);
    EXPECT_FALSE(handle.IsDone());
    Step();
    ASSERT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.Result()->Scene(), World::Scenes::Active()) << "no parent: the root of the active scene";
}

TEST_F(AddressesFixture, ReleaseDestroysTheInstanceAndInvalidatesEveryCopy)
{
    InstantiateHandle handle = Addresses::InstantiateAsync("rooms/shelf", &parent->Transform());
    Step();
    const auto instance = handle.Result();
    ASSERT_TRUE(instance);
    // Copies share one underlying request, so releasing handle also empties copy, at once and
    // without a frame.
    InstantiateHandle copy = handle;
    Addresses::Release(handle);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_FALSE(copy.Result());
    Step();
    EXPECT_FALSE(instance) << "the instance is gone after the frame's destroy flush";

    Core::Log::ScopedCapture log;
    Addresses::Release(copy);
    InstantiateHandle none;
    Addresses::Release(none);
    // One warning comes from releasing a copy that is already released, the other from a default
    // handle that never had a request. Neither throws.
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
}

TEST_F(AddressesFixture, ReleasingBeforeTheAnswerOrLosingTheParentMakesNothing)
{
    const int before = parent->Transform().ChildCount();
    InstantiateHandle released = Addresses::InstantiateAsync("rooms/shelf", &parent->Transform());
    const auto task = released.Task();
    Addresses::Release(released);
    Step();
    EXPECT_EQ(parent->Transform().ChildCount(), before);
    // Someone awaiting a released request must not hang, so the task still completes although no
    // instance was made.
    EXPECT_TRUE(task.IsCompleted());

    SceneObject& doomed = SceneObject::Create("Doomed");
    InstantiateHandle orphan = Addresses::InstantiateAsync("rooms/shelf", &doomed.Transform());
    // DestroyNow removes the parent at once, after the request was made but before the frame that
    // would answer it. The request then fails instead of placing the instance at the scene root.
    World::DestroyNow(doomed);
    Core::Log::ScopedCapture log;
    Step();
    EXPECT_EQ(orphan.Status(), AsyncOperationStatus::Failed);
    EXPECT_THROW(std::rethrow_exception(orphan.Error()), Core::MissingReferenceError);
    EXPECT_TRUE(log.Contains(LogType::Error, "rooms/shelf"));
}

} // namespace
} // namespace Engine::Assets
