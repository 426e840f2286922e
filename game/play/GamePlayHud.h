#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine::UI
{
class Image;
class TextLabel;
} // namespace Engine::UI

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

class ScoringConfig;

// The gameplay scene's two authored HUDs: the players' runtime HUD (countdown, live score with its gauge and stars,
// shelf-status tiles, hints, undos, smart swap, rules, messages, exit button) and the editor tools around the
// board. Both are built inactive; the UI binder shows the one of the current gameplay mode.
class GamePlayHud
{
  public:
    struct Roots
    {
        Engine::World::SceneObject* canvas = nullptr;
        Engine::World::SceneObject* runtimeRoot = nullptr;
        Engine::World::SceneObject* editorRoot = nullptr;
        Engine::World::SceneObject* exitButton = nullptr;
        Engine::World::SceneObject* popupCanvas = nullptr;
    };

    // The leave popup's template name.
    static constexpr const char* ExitPopupTemplate = "GameplayExitPopup";

    static Roots Build(ScoringConfig* scoring);
};

// Shows the rounded backdrop of a message only while the message label has text, so a cleared message leaves no
// empty panel over the board.
class MessageBackdrop : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::UI::TextLabel> label;
    Engine::World::Ref<Engine::UI::Image> backdrop;
    Engine::World::Ref<Engine::UI::Image> shadow;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnLateUpdate() override;
};

} // namespace QLX::Playground
