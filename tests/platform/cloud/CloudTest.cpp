/*
 * Exercises cloud start-up and what calls do before it. The cloud is process-wide static state, so
 * a test that touches it first builds a CloudTestWorld, which resets engine and cloud on entry and
 * exit. Asynchronous calls return tasks that end on a later frame, and the tests step those frames
 * through Step, Await or ErrorOf.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/Analytics.h"
#include "platform/cloud/Economy.h"
#include "platform/cloud/Functions.h"
#include "platform/cloud/PlayerData.h"
#include "platform/cloud/RemoteValues.h"
#include "platform/core/Format.h"

#include <functional>
#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

TEST(Cloud, InitializeCompletesOnALaterFrameAndASecondCallSharesIt)
{
    CloudTestWorld world;
    EXPECT_EQ(Cloud::State(), CloudState::Uninitialized);
    // Both calls are made before a frame runs, so the second finds start-up still pending and gets
    // a task equal to the first.
    const auto first = Cloud::InitializeAsync({"production"});
    const auto second = Cloud::InitializeAsync({"production"});
    EXPECT_EQ(first, second);
    EXPECT_EQ(Cloud::State(), CloudState::Initializing);
    EXPECT_FALSE(first.IsCompleted());
    world.Step();
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_EQ(Cloud::State(), CloudState::Initialized);
    EXPECT_EQ(Cloud::EnvironmentName(), "production");
    // Once initialized, a further call is complete at once: no frame is stepped here.
    EXPECT_TRUE(Cloud::InitializeAsync().IsCompletedSuccessfully());
}

TEST(Cloud, FailedInitializationGoesBackToUninitialized)
{
    CloudTestWorld world;
    // The count of 1 uses the fault up on the first attempt, so the retry below succeeds without
    // clearing anything.
    CloudFaults::Inject(CloudOperation::Initialize, Fault::Request(CommonErrorCodes::ServiceUnavailable), 1);
    const auto error = world.ErrorOf(Cloud::InitializeAsync());
    EXPECT_TRUE(Is<CloudNotInitializedError>(error));
    EXPECT_EQ(Cloud::State(), CloudState::Uninitialized);
    world.Initialize();
    EXPECT_EQ(Cloud::State(), CloudState::Initialized);
}

TEST(Cloud, BlankEnvironmentMeansProduction)
{
    CloudTestWorld world;
    world.Initialize("  ");
    EXPECT_EQ(Cloud::EnvironmentName(), "production");
}

TEST(Cloud, StateIsPrintableByName)
{
    EXPECT_EQ(Core::Format("{0}/{1}", CloudState::Initializing, CloudState::Initialized), "Initializing/Initialized");
}

TEST(Cloud, EveryServiceBeforeInitializationFailsAsNotInitialized)
{
    CloudTestWorld world;
    // Lambdas delay each call until the loop runs it, and World::Task<>(...) drops the result type
    // so that calls with different results fit one list.
    const std::vector<std::pair<const char*, std::function<World::Task<>()>>> calls = {
        {"anonymous sign-in", [] { return Auth::SignInAnonymouslyAsync(); }},
        {"Google Play Games sign-in", [] { return Auth::SignInWithGooglePlayGamesAsync("acc#1"); }},
        {"player data load", [] { return World::Task<>(PlayerData::LoadAsync({"k"})); }},
        {"player data save",
         [] {
             return PlayerData::SaveAsync({{"k", "v"}});
         }},
        {"server function", [] { return World::Task<>(Functions::CallAsync("GetPlayerState", IO::JsonValue())); }},
        {"economy sync", [] { return Economy::SyncConfigAsync(); }},
        {"balances", [] { return World::Task<>(Economy::GetBalancesAsync()); }},
        {"remote config", []
         { return World::Task<>(RemoteValues::FetchAsync(IO::JsonValue::MakeObject(), IO::JsonValue::MakeObject())); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Is<CloudNotInitializedError>(world.ErrorOf(call())));
    }
    // These two throw straight from the call instead of through a task, so they can't go through
    // ErrorOf.
    EXPECT_THROW(Analytics::StartCollection(), CloudNotInitializedError);
    EXPECT_THROW(Economy::GetVirtualPurchases(), Core::InvalidOperationError);
    // Plain queries answer with false or an empty id before initialization and don't throw.
    EXPECT_FALSE(Auth::IsSignedIn());
    EXPECT_EQ(Auth::PlayerId(), "");
    EXPECT_FALSE(Auth::SessionTokenExists());
    EXPECT_FALSE(Economy::IsAvailable());
}

} // namespace
} // namespace Engine::Cloud::Testing
