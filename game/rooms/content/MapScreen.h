#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

// The map screen's template: one icon per room environment, in room order (the first one top left), lit in the
// environment's own colours with the room's number, dark with a padlock while its star gate is closed; a title and a
// close button that goes back to where the map was opened from. The navigator knows it as "map".
class MapScreen
{
  public:
    static constexpr const char* TemplateName = "MapScreen";
    static constexpr const char* ScreenId = "map";
    // Above the home's HUD, below the popups and the loading overlay.
    static constexpr int32_t SortingOrder = 30;

    // Idempotent: registers the template for these environments (a later call with other environments builds it
    // again).
    static void Register(const std::vector<std::string>& environments);
    // Hands the template to the active UI root's navigator under "map"; false without a navigator.
    static bool RegisterWithNavigator();
    // Registers with the navigator when the object starts (the scene's UI root is live by then).
    static void AddRegistrar(Engine::World::SceneObject& object);
    // The name of an environment's icon button (its object path below the screen is "Icons/<name>").
    static std::string IconName(const std::string& envId);
};

} // namespace QLX::Playground
