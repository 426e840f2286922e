#pragma once

#include "game/board/LevelRuntimeLoader.h"

#include "platform/engine/Scenes.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A clean engine per test on a manual clock, with the board's statics reset; frames are stepped by hand.
class BoardSceneTest : public EngineTest
{
  protected:
    // Frames of 1/8 s by default: exact in binary, so whole seconds land exactly.
    BoardSceneTest() { frameSeconds = 0.125; }

    void ResetModules() override { QLX::Runtime::LevelRuntimeLoader::ResetState(); }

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
};
