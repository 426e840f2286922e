#pragma once

#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/math/Vector3.h"
#include "platform/render/Render.h"
#include "platform/render/RenderModule.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A clean engine and render module per test on a manual clock, headless (null backend).
class RenderTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::Render::RenderModule::Install();
    }

    void ResetModules() override { Engine::Render::RenderModule::ResetForTests(); }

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
