#pragma once

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A clean engine per test on a manual clock; frames are stepped by hand. The fixtures of the other modules build
// on it: they reset their own statics in ResetModules and install their modules in SetUp.
class EngineTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        ResetModules();
    }

    void TearDown() override
    {
        Engine::World::ResetEngineForTests();
        ResetModules();
        Engine::Core::Clock::SetProvider(nullptr);
    }

    // The statics of the modules a fixture uses, reset right after the engine's when a test begins and ends.
    virtual void ResetModules() {}

    // Frames of frameSeconds each.
    void Step(int frames = 1) { Step(frames, frameSeconds); }
    void Step(int frames, double dt)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(dt);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    // Registers a scene under a fresh name, loads it in single mode and steps one frame.
    Engine::World::Scene LoadScene(const std::string& name, std::function<void(Engine::World::Scene&)> builder,
                                   Engine::World::LoadSceneMode mode = Engine::World::LoadSceneMode::Single)
    {
        Engine::World::Scenes::Register(name, std::move(builder));
        auto op = Engine::World::Scenes::LoadAsync(name, mode);
        Step();
        EXPECT_TRUE(op.IsDone());
        return op.Scene();
    }

    std::shared_ptr<Engine::Core::ManualClock> clock;
    double frameSeconds = 1.0 / 60.0;
};

// Shared call trace for recording components.
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}
