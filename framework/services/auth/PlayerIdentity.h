#pragma once

#include "framework/services/auth/AuthProvider.h"

#include <memory>
#include <string>

namespace Engine::Render
{
class Texture;
}

namespace DIVovoziDozo::Services::Auth
{

// The signed-in player as the sign-in service reports it. Immutable; services hand it out shared.
class PlayerIdentity
{
  public:
    // A null user id is an argument error naming "userId"; null texts become empty.
    PlayerIdentity(const char* userId, const char* displayName, const char* avatarUrl, AuthProvider provider,
                   bool isAuthenticated, std::shared_ptr<Engine::Render::Texture> avatarTexture = nullptr);
    PlayerIdentity(std::string userId, std::string displayName, std::string avatarUrl, AuthProvider provider,
                   bool isAuthenticated, std::shared_ptr<Engine::Render::Texture> avatarTexture = nullptr);

    const std::string& UserId() const { return _userId; }
    const std::string& DisplayName() const { return _displayName; }
    const std::string& AvatarUrl() const { return _avatarUrl; }
    AuthProvider Provider() const { return _provider; }
    bool IsAuthenticated() const { return _isAuthenticated; }
    // An avatar image already in memory; null when the platform gave none.
    const std::shared_ptr<Engine::Render::Texture>& AvatarTexture() const { return _avatarTexture; }

  private:
    std::string _userId;
    std::string _displayName;
    std::string _avatarUrl;
    AuthProvider _provider;
    bool _isAuthenticated;
    std::shared_ptr<Engine::Render::Texture> _avatarTexture;
};

using PlayerIdentityPtr = std::shared_ptr<const PlayerIdentity>;

} // namespace DIVovoziDozo::Services::Auth
