/*
 * Gives UI tests a fixture that sets up input, tweens and UI on top of the engine fixture, with
 * helpers that build canvases and widgets and imitate taps. A test makes a canvas, hangs objects
 * under it and places them through AsRect. Input and layout take effect when frames are stepped;
 * the tap helpers step two frames themselves, which a test that counts frames or time has to allow
 * for.
 */
#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SyntheticInput.h"
#include "platform/tween/TweenModule.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A clean engine, input, tweens and UI per test on a manual clock; frames are stepped by hand.
class UiTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Clears tweens that an earlier test in the same process may have left running, before the
        // modules go in.
        Engine::Tween::Tweens::KillAll();
        Engine::Input::InputModule::Install();
        Engine::Tween::TweenModule::Install();
        Engine::UI::UiSystem::Install();
        Engine::UI::UiSystem::ResetForTests();
    }

    void TearDown() override
    {
        // Tweens go before the engine fixture is torn down, so that none outlives the objects it
        // drives.
        Engine::Tween::Tweens::KillAll();
        EngineTest::TearDown();
    }

    // Tweens are not touched here; SetUp and TearDown kill them directly.
    void ResetModules() override
    {
        Engine::UI::UiSystem::ResetForTests();
        Engine::Input::InputSystem::ResetForTests();
    }

    // A root overlay canvas scaled to the 1080x1920 reference.
    Engine::World::SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0)
    {
        auto& object = Engine::World::SceneObject::Create(name);
        auto* canvas = object.AddComponent<Engine::UI::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        object.AddComponent<Engine::UI::CanvasScaler>();
        object.AddComponent<Engine::UI::UiRaycaster>();
        // Returns the object and not the Canvas, because callers pass it on as the parent of
        // widgets and fetch the Canvas or CanvasScaler with GetComponent.
        return object;
    }

    // MakeCanvas adds no event system, so a test that needs one calls this as well.
    Engine::UI::UiEventSystem& MakeEventSystem(const std::string& name = "EventSystem")
    {
        auto& object = Engine::World::SceneObject::Create(name);
        auto* es = object.AddComponent<Engine::UI::UiEventSystem>();
        object.AddComponent<Engine::UI::StandalonePointerModule>();
        return *es;
    }

    // An image of `size` centred at canvas position `centre` (pixels from the bottom-left on the reference canvas).
    template <class T = Engine::UI::Image>
    static T& MakeWidget(Engine::World::SceneObject& parent, const std::string& name, Engine::Math::Vector2 centre,
                         Engine::Math::Vector2 size = {200.0f, 100.0f})
    {
        auto& object = Engine::World::SceneObject::Create(name, parent);
        if (object.GetComponent<Engine::UI::Graphic>() == nullptr)
            object.AddComponent<Engine::UI::Image>();
        // With T = Image this finds the image added just above, so the object does not get a
        // second one. Any other T is added beside that image.
        T* widget = object.GetComponent<T>();
        if (widget == nullptr)
            widget = object.AddComponent<T>();
        auto& rect = AsRect(object);
        // With both anchors on the parent's bottom-left corner, the size offset is the whole size
        // and the anchor offset is the centre. A centre of (100, 100) with the default size covers
        // x 0 to 200 and y 50 to 150.
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetSizeOffset(size);
        rect.SetAnchorOffset(centre);
        return *widget;
    }

    // Press and release fall in separate frames, so the button is seen down before it goes up. The
    // move comes first, so the press already lands on the target.
    void Tap(float x, float y)
    {
        Engine::Input::SyntheticInput::MoveMouse(x, y);
        Engine::Input::SyntheticInput::PressMouse();
        Step();
        Engine::Input::SyntheticInput::ReleaseMouse();
        Step();
    }

    // The finger lifts where it went down, so the touch has no movement that could count as a
    // drag.
    void TouchTap(int finger, float x, float y)
    {
        Engine::Input::SyntheticInput::BeginTouch(finger, x, y);
        Step();
        Engine::Input::SyntheticInput::EndTouch(finger, x, y);
        Step();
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

    // Ensure gives a UiRect to an object that was created with a plain transform, so calling this
    // can change the object. To ask whether it has one, cast its Transform instead.
    static Engine::UI::UiRect& AsRect(Engine::World::SceneObject& object) { return Engine::UI::UiRect::Ensure(object); }

    std::shared_ptr<Engine::Core::ManualClock> clock;
};
