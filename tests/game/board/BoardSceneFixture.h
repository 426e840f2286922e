#pragma once

#include "game/board/LevelRuntimeLoader.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A clean engine per test on a manual clock, with the board's statics reset; frames are stepped by hand.
class BoardSceneTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        QLX::Runtime::LevelRuntimeLoader::ResetState();
    }

    void TearDown() override
    {
        Engine::World::ResetEngineForTests();
        QLX::Runtime::LevelRuntimeLoader::ResetState();
        Engine::Core::Clock::SetProvider(nullptr);
    }

    // Frames of dt seconds; the default 1/8 s is exact in binary, so whole seconds land exactly.
    void Step(int frames = 1, double dt = 0.125)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(dt);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    void RunSeconds(double seconds) { Step(static_cast<int>(seconds * 8.0 + 0.5)); }

    // Loads a scene built by `builder` and steps one frame.
    void LoadScene(std::function<void()> builder)
    {
        static int counter = 0;
        const std::string name = "BoardTestScene" + std::to_string(++counter);
        Engine::World::Scenes::Register(name, [builder = std::move(builder)](Engine::World::Scene&) { builder(); });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        Step();
    }

    std::shared_ptr<Engine::Core::ManualClock> clock;
};
