#pragma once

#include <memory>
#include <string>

namespace Engine::Render
{
class Texture;
}

namespace Engine::PlayGames
{

// The signed-in Play Games player as the plugin reports it.
struct LocalUser
{
    std::string Id;
    std::string UserName;
    // The avatar image when the plugin has it loaded; none otherwise.
    std::shared_ptr<Render::Texture> Image;
    // Where the avatar can be downloaded; empty when unknown.
    std::string AvatarUrl;
};

} // namespace Engine::PlayGames
