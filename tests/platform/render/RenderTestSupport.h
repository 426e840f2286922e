#pragma once

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/math/Vector3.h"
#include "platform/render/Render.h"
#include "platform/render/RenderModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A clean engine and render module per test on a manual clock, headless (null backend).
class RenderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Render::RenderModule::ResetForTests();
        Engine::Render::RenderModule::Install();
    }

    void TearDown() override
    {
        Engine::World::ResetEngineForTests();
        Engine::Render::RenderModule::ResetForTests();
        Engine::Core::Clock::SetProvider(nullptr);
    }

    void Step(int frames = 1, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(dt);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    // An empty scene, loaded and active, for the test's objects.
    void LoadEmptyScene()
    {
        Engine::World::Scenes::Register("RenderTestScene", [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync("RenderTestScene");
        Step();
    }

    std::shared_ptr<Engine::Core::ManualClock> clock;
};

inline void ExpectNear(const Engine::Math::Vector3& actual, const Engine::Math::Vector3& expected, float tolerance,
                       const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
