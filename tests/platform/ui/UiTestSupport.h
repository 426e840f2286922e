#pragma once

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/tween/TweenModule.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A clean engine, input, tweens and UI per test on a manual clock; frames are stepped by hand.
class UiTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Input::InputSystem::ResetForTests();
        Engine::Tween::Tweens::KillAll();
        Engine::Input::InputModule::Install();
        Engine::Tween::TweenModule::Install();
        Engine::UI::UiSystem::Install();
    }

    void TearDown() override
    {
        Engine::Tween::Tweens::KillAll();
        Engine::World::ResetEngineForTests();
        Engine::Input::InputSystem::ResetForTests();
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

    // A root overlay canvas scaled to the 1080x1920 reference.
    Engine::World::SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0)
    {
        auto& object = Engine::World::SceneObject::Create(name);
        auto* canvas = object.AddComponent<Engine::UI::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        object.AddComponent<Engine::UI::CanvasScaler>();
        return object;
    }

    // An object with a UiRect under `parent`.
    static Engine::World::SceneObject& MakeRect(Engine::World::SceneObject& parent, const std::string& name,
                                                Engine::Math::Vector2 size = {100.0f, 100.0f})
    {
        auto& object = Engine::World::SceneObject::Create(name, parent);
        auto& rect = AsRect(object);
        rect.SetSizeOffset(size);
        return object;
    }

    static Engine::UI::UiRect& AsRect(Engine::World::SceneObject& object) { return Engine::UI::UiRect::Ensure(object); }

    std::shared_ptr<Engine::Core::ManualClock> clock;
};
