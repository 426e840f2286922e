#pragma once

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/ServicesModule.h"
#include "platform/app/TestHost.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace DIVovoziDozo::Services::Testing
{

// A clean headless world for the framework services: the test host (fresh data folder, preferences, cloud and
// stand-ins), an empty bus and registry, the services' types registered and their statics forgotten.
class ServicesTestWorld
{
  public:
    ServicesTestWorld()
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        ServicesModule::ResetStatics();
        ServicesModule::RegisterTypes();
        Engine::World::Scenes::Register("ServicesTestScene", [](Engine::World::Scene&) {});
        host.Start("ServicesTestScene");
        host.Step();
    }
    ~ServicesTestWorld()
    {
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        ServicesModule::ResetStatics();
    }
    ServicesTestWorld(const ServicesTestWorld&) = delete;
    ServicesTestWorld& operator=(const ServicesTestWorld&) = delete;

    void Step(int frames = 1) { host.Step(frames); }

    // Steps frames until the task ends and gives its result, rethrowing its error. With callbacks from real worker
    // threads (threadedSeconds > 0) frames also wait a little real time, up to that many seconds in all, since a
    // thread may take longer to be scheduled than a burst of headless frames.
    template <class T>
    decltype(auto) Await(const Engine::World::Task<T>& task, int maxFrames = 30, double threadedSeconds = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(threadedSeconds);
        for (int i = 0; !task.IsCompleted() && (i < maxFrames || std::chrono::steady_clock::now() < deadline); ++i)
        {
            Step();
            if (threadedSeconds > 0 && !task.IsCompleted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    template <class T>
    std::exception_ptr ErrorOf(const Engine::World::Task<T>& task, int maxFrames = 30, double threadedSeconds = 0)
    {
        try
        {
            Await(task, maxFrames, threadedSeconds);
        }
        catch (...)
        {
            return std::current_exception();
        }
        return nullptr;
    }

    void StartCloud()
    {
        if (Engine::Cloud::Cloud::State() != Engine::Cloud::CloudState::Initialized)
            Await(Engine::Cloud::Cloud::InitializeAsync({}));
    }

    std::string SignInToCloud()
    {
        StartCloud();
        Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        return Engine::Cloud::Auth::PlayerId();
    }

    template <class T> static std::shared_ptr<T> Registered()
    {
        std::shared_ptr<T> found;
        ServicesLocator::TryGet(found);
        return found;
    }

    Engine::App::TestHost host;
};

// The texts of the captured lines, in order, that contain the fragment.
inline std::vector<std::string> LinesWith(const Engine::Core::Log::ScopedCapture& capture, const std::string& fragment)
{
    std::vector<std::string> lines;
    for (const auto& entry : capture.Entries())
        if (entry.text.find(fragment) != std::string::npos)
            lines.push_back(entry.text);
    return lines;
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

inline std::string MessageOf(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

} // namespace DIVovoziDozo::Services::Testing
