#pragma once

#include "platform/engine/Template.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine::World
{

// Templates by name. The builder fills the template's root object (named after the template); it runs on first
// use, once, and builders' AddComponent calls OnReset.
class Templates
{
  public:
    using Builder = std::function<void(SceneObject& root)>;

    // Registering a name again replaces its builder (and drops a tree already built from the old one).
    static void Register(std::string name, Builder builder);
    static bool IsRegistered(std::string_view name);
    // Null, with an error in the log, for an unknown name.
    static Template* Get(std::string_view name);
    // Built trees are dropped; registrations stay.
    static void ResetForTests();
};

} // namespace Engine::World
