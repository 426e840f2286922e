#pragma once

#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/CloudProject.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Task.h"
#include "platform/io/Directory.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Engine::Cloud::Testing
{

// A clean world for one test: a fresh data folder, a manual clock, an empty engine and cloud, and frames stepped by
// hand (the engine's frame loop; the clock moves only through Advance).
class CloudTestWorld
{
  public:
    CloudTestWorld()
    {
        std::string pattern = ::testing::TempDir() + "/cloud-test-XXXXXX";
        dataDir = ::mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
        IO::Paths::SetPersistentDataOverride(dataDir);
        clock = std::make_shared<Core::ManualClock>(Core::DateTime(2024, 3, 10, 12, 0, 0, 0, Core::DateTimeKind::Utc));
        Core::Clock::SetProvider(clock);
        World::ResetEngineForTests();
        Cloud::ResetForTests();
    }

    ~CloudTestWorld()
    {
        Cloud::ResetForTests();
        World::ResetEngineForTests();
        Core::Clock::SetProvider(nullptr);
        IO::Paths::ResetOverrides();
        IO::Directory::Delete(dataDir, true);
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            World::FrameLoop::RunFrame();
    }

    void Advance(double seconds)
    {
        clock->AdvanceSeconds(seconds);
        Step();
    }

    // Steps frames until the task ends (at most `maxFrames`) and gives its result, rethrowing its error.
    template <class T> decltype(auto) Await(const World::Task<T>& task, int maxFrames = 10)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        EXPECT_TRUE(task.IsCompleted()) << "the call did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // The error a task ended with (after stepping), or null.
    template <class T> std::exception_ptr ErrorOf(const World::Task<T>& task, int maxFrames = 10)
    {
        try
        {
            Await(task, maxFrames);
        }
        catch (...)
        {
            return std::current_exception();
        }
        return nullptr;
    }

    void Initialize(const std::string& environment = "production") { Await(Cloud::InitializeAsync({environment})); }

    std::string SignInAnonymously()
    {
        Await(Auth::SignInAnonymouslyAsync());
        return Auth::PlayerId();
    }

    // Initialises the cloud and signs a new player in; gives its id.
    std::string StartSignedIn()
    {
        Initialize();
        return SignInAnonymously();
    }

    std::string dataDir;
    std::shared_ptr<Core::ManualClock> clock;
};

// The RequestFailedError code of an error, or -1 when it is none.
inline int RequestCode(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const RequestFailedError& e)
    {
        return e.ErrorCode();
    }
    catch (...)
    {
    }
    return -1;
}

template <class E> bool Is(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const E&)
    {
        return true;
    }
    catch (...)
    {
    }
    return false;
}

} // namespace Engine::Cloud::Testing
