#pragma once

#include "platform/anim/AnimModule.h"
#include "platform/anim/AnimationClip.h"
#include "platform/assets/AssetsModule.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/math/Curve.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A clean world with one empty scene loaded, on a manual clock; frames are stepped by hand.
class AnimTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Assets::AssetsModule::ResetForTests();
        Engine::Anim::AnimModule::Install();
        Engine::World::Scenes::Register("AnimTestScene", [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync("AnimTestScene", Engine::World::LoadSceneMode::Single);
        Step();
    }

    void TearDown() override
    {
        Engine::World::ResetEngineForTests();
        Engine::Assets::AssetsModule::ResetForTests();
        Engine::Core::Clock::SetProvider(nullptr);
    }

    void Step(int frames = 1, double dt = 0.1)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock->AdvanceSeconds(dt);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    // A clip of one curve from (0, from) to (length, to), linear.
    static Engine::Assets::AssetRef<Engine::Anim::AnimationClip> Clip(const std::string& name, std::string property,
                                                                      float from, float to, float length,
                                                                      bool loop = false, std::string path = "",
                                                                      std::string component = "Transform")
    {
        auto clip = Engine::Assets::Asset::Create<Engine::Anim::AnimationClip>();
        clip->SetName(name);
        clip->loop = loop;
        Engine::Anim::AnimationCurveBinding binding;
        binding.path = std::move(path);
        binding.component = std::move(component);
        binding.property = std::move(property);
        binding.curve = Engine::Math::Curve::Linear(0.0f, from, length, to);
        clip->curves.push_back(binding);
        return clip;
    }

    std::shared_ptr<Engine::Core::ManualClock> clock = std::make_shared<Engine::Core::ManualClock>();
};
