#pragma once

#include "framework/services/auth/AuthProvider.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Render
{
class Texture;
}
namespace Engine::UI
{
class Sprite;
}

namespace DIVovoziDozo::Services::Auth
{

// Avatar images of signed-in players for the rest of the run, keyed by "<Provider>:<UserId>". An image comes from
// the cache, the identity's own texture, the provider's registered loader, or a download of the identity's avatar
// address (http and https only). Entries are only ever replaced by a newer image for the same key.
class AvatarCache
{
  public:
    using TexturePtr = std::shared_ptr<Engine::Render::Texture>;
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;
    // Gives a texture or null.
    using Loader = std::function<Engine::World::Task<TexturePtr>(PlayerIdentityPtr, Engine::World::CancellationToken)>;

    // A null loader removes the provider's loader.
    static void RegisterAvatarLoader(AuthProvider provider, Loader loader);
    // The placeholder when there is no avatar (no identity, not authenticated, nothing found).
    static Engine::World::Task<SpriteRef> GetAvatarSpriteAsync(PlayerIdentityPtr identity, SpriteRef placeholder,
                                                               Engine::World::CancellationToken token);

    static std::string BuildKey(const PlayerIdentity& identity);
    static Engine::World::Task<TexturePtr> LoadTextureAsync(PlayerIdentityPtr identity,
                                                            Engine::World::CancellationToken token);
    // Null for a failed, refused (not http or https) or cancelled download; the texture is named "avatar:" + address.
    static Engine::World::Task<TexturePtr> DownloadImageAsync(std::string address,
                                                              Engine::World::CancellationToken token);

    // Empties the caches and the loaders (per-test reset).
    static void ResetForTests();

  private:
    static SpriteRef TryGetCachedSprite(const std::string& key);
    static void Cache(const std::string& key, TexturePtr texture, SpriteRef sprite);
    static Engine::World::Task<TexturePtr> TryLoadFromProvider(AuthProvider provider, PlayerIdentityPtr identity,
                                                               Engine::World::CancellationToken token);
};

} // namespace DIVovoziDozo::Services::Auth
