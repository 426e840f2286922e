#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

class HomeScreenController;

// The home's pieces of the "Main" scene: the reading-room backdrop, the HUD canvas with its controller, and the
// templates of the home's popups. The scene composition calls these while it builds "Main".
class HomeScene
{
  public:
    static constexpr const char* QuitPopupTemplate = "HomeQuitPopup";
    static constexpr const char* OptionsPopupTemplate = "HomeOptionsPopup";
    // The navigator screen that stands for the home (the map goes back to it).
    static constexpr const char* NavigatorScreenTemplate = "HomeNavigatorScreen";
    static constexpr const char* NavigatorScreenId = "home";

    struct Roots
    {
        Engine::World::SceneObject* canvas = nullptr;
        HomeScreenController* home = nullptr;
    };

    // Registers the popup templates once.
    static void RegisterTemplates();
    // A painted room behind the HUD; it steps aside by itself once the scene holds the 3D room (a room variant
    // switcher).
    static Engine::World::SceneObject& BuildBackdrop();
    static Roots BuildHud();
};

} // namespace QLX::Playground
