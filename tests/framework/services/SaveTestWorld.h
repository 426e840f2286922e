/*
 * Gives each test a fresh world by resetting process-wide state on construction and again on
 * destruction, so two worlds must not be alive at once. Code under test reaches this state through
 * static calls, while the test drives it by stepping frames and moving the clock. Task helpers
 * step frames until a task ends, then return its result or capture its error. The free functions
 * rethrow a captured error to examine its type and text.
 */
#pragma once

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "platform/app/App.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Errors.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Task.h"
#include "platform/io/Directory.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

namespace DIVovoziDozo::Testing
{

// A clean world per test: a fresh data folder, a manual clock at a fixed time, an empty engine, cloud, preferences,
// bus and registry; frames (and so task continuations) are stepped by hand.
class SaveTestWorld
{
  public:
    // 2024-03-10T12:00:00Z.
    static constexpr std::int64_t StartUnix = 1'710'072'000;

    SaveTestWorld()
    {
        // mkdtemp replaces the six X characters in place, so on success pattern itself holds the
        // path of the new folder.
        std::string pattern = ::testing::TempDir() + "/saves-test-XXXXXX";
        dataDir = ::mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
        Engine::IO::Paths::SetPersistentDataOverride(dataDir);
        // The same instant as StartUnix; change both together, or tests that compare against the
        // constant will disagree with the clock.
        clock = std::make_shared<Engine::Core::ManualClock>(
            Engine::Core::DateTime(2024, 3, 10, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc));
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Cloud::Cloud::ResetForTests();
        Engine::Prefs::Preferences::ResetForTests();
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
    }

    ~SaveTestWorld()
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        Engine::Prefs::Preferences::ResetForTests();
        Engine::Cloud::Cloud::ResetForTests();
        Engine::World::ResetEngineForTests();
        // The constructor sets no platform, so this undoes an override made by the test itself.
        Engine::App::App::SetPlatformOverride(std::nullopt);
        Engine::Core::Clock::SetProvider(nullptr);
        Engine::IO::Paths::ResetOverrides();
        Engine::IO::Directory::Delete(dataDir, true);
    }

    // A copy would run the destructor a second time, resetting the globals and deleting the folder
    // while the other object still used them.
    SaveTestWorld(const SaveTestWorld&) = delete;
    SaveTestWorld& operator=(const SaveTestWorld&) = delete;

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Engine::World::FrameLoop::RunFrame();
    }

    // Runs no frame itself; call Step afterwards when task continuations must see the new time.
    void AdvanceSeconds(double seconds) { clock->AdvanceSeconds(seconds); }

    // Steps frames until the task ends and gives its result, rethrowing its error.
    template <class T> decltype(auto) Await(const Engine::World::Task<T>& task, int maxFrames = 20)
    {
        // A task that is already complete uses no frame, and one that ends on the last permitted
        // frame, the 20th by default, still passes the check below.
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // The error a task ended with (after stepping), or null.
    template <class T> std::exception_ptr ErrorOf(const Engine::World::Task<T>& task, int maxFrames = 20)
    {
        try
        {
            Await(task, maxFrames);
        }
        catch (...)
        {
            // Captures an exception of any type, which Is, MessageOf and ParamOf can then inspect.
            return std::current_exception();
        }
        return nullptr;
    }

    // Starts the embedded cloud and opens an anonymous session; gives the player id.
    std::string SignInToCloud()
    {
        // Initialization is skipped when the cloud is already up, so a test may start it first.
        if (Engine::Cloud::Cloud::State() != Engine::Cloud::CloudState::Initialized)
            Await(Engine::Cloud::Cloud::InitializeAsync({}));
        Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        return Engine::Cloud::Auth::PlayerId();
    }

    std::string dataDir;
    std::shared_ptr<Engine::Core::ManualClock> clock;
};

// The message of the error, "" when there is none.
inline std::string MessageOf(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const Engine::Core::Error& e)
    {
        // This handler comes before the std::exception one so that an Error yields Message()
        // instead of what().
        return e.Message();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

// Matches E and types publicly derived from it: a std::runtime_error satisfies Is<std::exception>.
// A null error gives false.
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

template <class E> std::string ParamOf(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const E& e)
    {
        return e.ParamName();
    }
    catch (...)
    {
    }
    // Reached both for a null error and for one that is not an E.
    return "<other error>";
}

} // namespace DIVovoziDozo::Testing
