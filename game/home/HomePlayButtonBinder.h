#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
}

namespace QLX::Playground
{

class RoomLevelSelector;

// Connects the Play button of the sample's home screen to the room level selector, for scenes without the game's
// home screen; with the game's home screen it only passes its pre-level setting on.
class HomePlayButtonBinder : public Engine::World::Component
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<RoomLevelSelector> selector;
    std::string playButtonName = "Play";
    bool openPreLevelScreen = true;

    Engine::UI::Button* BoundButton() const { return _boundButton.Get(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::World::Routine BindNextFrame();
    void HandlePlay();

    Engine::World::Ref<Engine::UI::Button> _boundButton;
};

} // namespace QLX::Playground
