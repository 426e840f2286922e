#pragma once

#include <string>
#include <string_view>

namespace Engine::World
{
class Component;
class SceneObject;
} // namespace Engine::World

namespace QLX::Runtime
{
class HUDTimer;
}

namespace QLX::Playground
{

// One-line descriptions for the level-play traces, so a log line says which object of which scene a step touched:
// "HUDTimer 'Timer' scene='GamePlay' active=True id=42", or "<null>" for none (a destroyed object included).
class PlayDiagnostics
{
  public:
    static std::string Describe(const Engine::World::Component* component);
    static std::string Describe(const Engine::World::SceneObject* object);
    // "running=True paused=False remaining=42.50", or "<null>".
    static std::string DescribeTimer(const Runtime::HUDTimer* timer);
    // Writes the prefix and the message to the engine log at info level.
    static void Trace(std::string_view prefix, std::string_view message);
};

} // namespace QLX::Playground
