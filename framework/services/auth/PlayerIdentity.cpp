/*
 * Builds the player identity from either C strings or std::string values. The C-string constructor
 * settles null pointers and then delegates, so the fields are filled in one place.
 */
#include "framework/services/auth/PlayerIdentity.h"

#include "platform/core/Errors.h"
#include "platform/render/Texture.h"

namespace DIVovoziDozo::Services::Auth
{

namespace
{
// Constructing a std::string from a null pointer is undefined, so null is caught first.
std::string OrEmpty(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

// The check sits in the delegation itself, so a null user id throws before any field is built. An
// empty user id is accepted.
PlayerIdentity::PlayerIdentity(const char* userId, const char* displayName, const char* avatarUrl,
                               AuthProvider provider, bool isAuthenticated,
                               std::shared_ptr<Engine::Render::Texture> avatarTexture)
    : PlayerIdentity(userId != nullptr ? std::string(userId) : throw Engine::Core::ArgumentNullError("userId"),
                     OrEmpty(displayName), OrEmpty(avatarUrl), provider, isAuthenticated, std::move(avatarTexture))
{
}

PlayerIdentity::PlayerIdentity(std::string userId, std::string displayName, std::string avatarUrl,
                               AuthProvider provider, bool isAuthenticated,
                               std::shared_ptr<Engine::Render::Texture> avatarTexture)
    : _userId(std::move(userId)), _displayName(std::move(displayName)), _avatarUrl(std::move(avatarUrl)),
      _provider(provider), _isAuthenticated(isAuthenticated), _avatarTexture(std::move(avatarTexture))
{
}

} // namespace DIVovoziDozo::Services::Auth
