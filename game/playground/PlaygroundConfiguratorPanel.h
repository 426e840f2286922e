#pragma once

#include "game/levels/DropdownBinding.h"
#include "game/levels/RuntimeConfiguratorUI.h"

#include <string>

namespace Engine::World
{
class Component;
class SceneObject;
} // namespace Engine::World

namespace QLX::Playground
{

class SavedLevelLauncher;

// The configurator menu's panels: the designer's controls for a generator profile (found by name in an authored
// canvas, or built in code in a scroll view) and the saved-levels panel beside them.
class PlaygroundConfiguratorPanel
{
  public:
    // "ConfiguratorPanel" with its scroll view and every control, under `canvas`, packed for the configurator. The
    // seed stays hidden: every start draws a fresh one.
    static RuntimeConfiguratorUI Build(Engine::World::SceneObject& canvas);
    // The controls of an authored canvas, looked up by their exact names; a missing one is a warning in the log and
    // an empty record member. `context` names the caller in the log.
    static RuntimeConfiguratorUI LookUp(Engine::World::SceneObject& canvas, const Engine::World::Component* context);

    // The first saved-levels panel under the canvas completed and pointed at `levelSceneName`, else one built in
    // code and configured.
    static SavedLevelLauncher* SetupSavedLevelPanel(Engine::World::SceneObject& canvas,
                                                    const std::string& levelSceneName,
                                                    const Engine::World::Component* context);

    // The root itself when its name matches, else the first match of a depth-first walk of its children in order
    // (exact, case-sensitive).
    static Engine::World::SceneObject* FindChildRecursive(Engine::World::SceneObject& root, const std::string& name);
    // Either dropdown kind of the named element: the plain one first, then the rich-text one.
    static DropdownBinding FindDropdownBinding(Engine::World::SceneObject& root, const std::string& name,
                                               const Engine::World::Component* context);
};

} // namespace QLX::Playground
