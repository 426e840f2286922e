/*
 * Gives physics tests a ready world: modules are installed on top of the engine fixture, then an
 * empty scene is loaded.
 */
#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PointerRay.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

// A clean world with one empty scene loaded, on a manual clock; frames are stepped by hand.
class PhysicsTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::Input::InputModule::Install();
        Engine::Physics::PhysicsModule::Install();
        Engine::World::Scenes::Register("PhysicsTestScene", [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync("PhysicsTestScene", Engine::World::LoadSceneMode::Single);
        // The load is asynchronous; this frame lets it finish before the test body runs.
        Step();
    }

    void TearDown() override
    {
        // The ray source is static and would otherwise leak into the next test.
        Engine::Physics::PointerRay::SetSource({});
        EngineTest::TearDown();
    }

    void ResetModules() override { Engine::Input::InputSystem::ResetForTests(); }
};
