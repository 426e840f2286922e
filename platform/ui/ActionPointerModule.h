#pragma once

#include "platform/ui/PointerModule.h"

#include <memory>

namespace Engine::Input
{
class Action;
class ActionAsset;
} // namespace Engine::Input

namespace Engine::UI
{

// Reads the UI through input actions of its own default asset (map "UI": Point, Click, RightClick, MiddleClick,
// ScrollWheel, Navigate, Submit, Cancel); touches come from the touchscreen as in the standalone module. The
// actions are enabled while the module is.
class ActionPointerModule : public PointerModule
{
  public:
    ActionPointerModule();
    ~ActionPointerModule() override;

    // The module's actions ("UI/Click" ...), for callers that want to rebind or inspect them.
    Input::ActionAsset& Actions() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void ReadInput(std::vector<PointerInput>& pointers, KeyInput& keys) override;

  private:
    struct ButtonState
    {
        Input::Action* action = nullptr;
        bool down = false;
        bool pressed = false;
        bool released = false;
    };
    void Read(ButtonState& state);

    std::unique_ptr<Input::ActionAsset> _asset;
    ButtonState _click;
    ButtonState _right;
    ButtonState _middle;
    ButtonState _submit;
    ButtonState _cancel;
    ButtonState _left;
    ButtonState _rightMove;
    ButtonState _up;
    ButtonState _down;
    Math::Vector2 _lastNavigate;
};

} // namespace Engine::UI
