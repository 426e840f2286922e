/*
 * Shared ground for the animation and navigation tests. Set-up runs the engine's own set-up first,
 * then installs the animation module, registers an empty scene, loads it as the single scene and
 * steps a frame, so a test body starts with a scene to put objects in. The clip helper builds
 * one-curve clips in memory, so tests need no asset files for them.
 */
#pragma once

#include "platform/anim/AnimModule.h"
#include "platform/anim/AnimationClip.h"
#include "platform/assets/AssetsModule.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/math/Curve.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A clean world with one empty scene loaded, on a manual clock; frames are stepped by hand.
class AnimTest : public EngineTest
{
  protected:
    // A frame stepped without an explicit length lasts 0.1 s, so Step(3) is 0.3 s of unscaled
    // time.
    AnimTest() { frameSeconds = 0.1; }

    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::Anim::AnimModule::Install();
        Engine::World::Scenes::Register("AnimTestScene", [](Engine::World::Scene&) {});
        // The load is asynchronous, so a frame has to be stepped before the test body creates
        // objects.
        Engine::World::Scenes::LoadAsync("AnimTestScene", Engine::World::LoadSceneMode::Single);
        Step();
    }

    void ResetModules() override { Engine::Assets::AssetsModule::ResetForTests(); }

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
        // The arguments are two time and value pairs, so the clip runs from time 0 to length.
        binding.curve = Engine::Math::Curve::Linear(0.0f, from, length, to);
        clip->curves.push_back(binding);
        return clip;
    }

    std::shared_ptr<Engine::Core::ManualClock> clock = std::make_shared<Engine::Core::ManualClock>();
};
