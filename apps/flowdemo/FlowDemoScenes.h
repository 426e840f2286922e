#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <functional>
#include <string>

namespace Engine::World
{
class SceneObject;
}
namespace Engine::UI
{
class Button;
}

namespace FlowDemo
{

// The demo's scenes: a boot scene with the framework's boot, flow host and UI root, the library (MainMenu), the
// interlude and the reading room (Home, which waits until it is ready).
class FlowDemoScenes
{
  public:
    static constexpr const char* BootScene = "FlowDemoBoot";

    static void Register();

    // A rounded-looking button: a coloured panel with a centred label; `onClick` runs on a click.
    static Engine::UI::Button& MakeButton(Engine::World::SceneObject& parent, const std::string& name,
                                          const std::string& text, Engine::Math::Vector2 anchor,
                                          Engine::Math::Color color, std::function<void()> onClick);
    static void MakeLabel(Engine::World::SceneObject& parent, const std::string& name, const std::string& text,
                          Engine::Math::Vector2 anchor, float size, Engine::Math::Vector2 box);
};

} // namespace FlowDemo
