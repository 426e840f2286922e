#pragma once

#include "platform/math/Color.h"

#include <string_view>

namespace QLX::Runtime
{

class LibraryEnvironmentCatalog;

// The generated look of each environment: the library's carcass and shelf-board woods, and the room's wall, floor
// and light, so that each environment says its name at a glance.
class EnvironmentLooks
{
  public:
    struct Look
    {
        Engine::Math::Color carcass;
        Engine::Math::Color board;
        Engine::Math::Color wall;
        Engine::Math::Color floor;
        Engine::Math::Color light;
    };

    // The look of an environment id (ignoring case; numbers as the catalog reads them); the base look otherwise.
    static const Look& For(std::string_view envId);
    // Gives every environment of the catalog its base material per library and its shelf materials, made from its
    // look; environments that already have materials keep them.
    static void Dress(LibraryEnvironmentCatalog& catalog);
    // Tints the stage's back wall, floor and light (and the ambient) for the environment.
    static void ApplyRoom(std::string_view envId);
};

} // namespace QLX::Runtime
