#pragma once

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PointerRay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A clean world with one empty scene loaded, on a manual clock; frames are stepped by hand.
class PhysicsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Input::InputSystem::ResetForTests();
        Engine::Input::InputModule::Install();
        Engine::Physics::PhysicsModule::Install();
        Engine::World::Scenes::Register("PhysicsTestScene", [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync("PhysicsTestScene", Engine::World::LoadSceneMode::Single);
        Step();
    }

    void TearDown() override
    {
        Engine::Physics::PointerRay::SetSource({});
        Engine::World::ResetEngineForTests();
        Engine::Input::InputSystem::ResetForTests();
        Engine::Core::Clock::SetProvider(nullptr);
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(1.0 / 60.0);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    std::shared_ptr<Engine::Core::ManualClock> clock = std::make_shared<Engine::Core::ManualClock>();
};
