#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Runtime
{

// Shows the editor root in the editor gameplay mode and the game root otherwise, once when it is created.
class GameplayModeToggler : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::World::SceneObject> editorRoot;
    Engine::World::Ref<Engine::World::SceneObject> gameRoot;

    static const Engine::Core::FieldList& Fields();

    const Engine::World::Ref<Engine::World::SceneObject>& EditorRoot() const { return editorRoot; }
    const Engine::World::Ref<Engine::World::SceneObject>& GameRoot() const { return gameRoot; }
    // Reads the mode once; a missing root is skipped.
    void Apply();

  protected:
    void OnCreate() override;
};

} // namespace QLX::Runtime
