/*
 * Finds a player's avatar and keeps it for later calls. GetAvatarSpriteAsync looks for a stored
 * sprite, then builds one from the texture that LoadTextureAsync finds and stores. The maps share
 * one mutex, which is released before each co_await, so two callers for the same key may both
 * load, and the later texture replaces the earlier one. A failed load stores nothing, so the next
 * call tries again.
 */
#include "framework/services/auth/AvatarCache.h"

#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/engine/Tasks.h"
#include "platform/io/WebRequest.h"
#include "platform/render/Texture.h"
#include "platform/ui/Sprite.h"

#include <cctype>
#include <map>
#include <mutex>

namespace DIVovoziDozo::Services::Auth
{

using Engine::World::CancellationToken;
using Engine::World::Task;
using TexturePtr = AvatarCache::TexturePtr;
using SpriteRef = AvatarCache::SpriteRef;

namespace
{

struct CacheState
{
    std::mutex lock;
    std::map<std::string, SpriteRef> sprites;
    std::map<std::string, TexturePtr> textures;
    std::map<AuthProvider, AvatarCache::Loader> loaders;
};

CacheState& State()
{
    // Created on first use, so a loader can be registered even while other statics are still being
    // initialized.
    static CacheState state;
    return state;
}

bool StartsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The web request also reads local files; an avatar address may only name the network.
bool IsWebAddress(const std::string& address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

} // namespace

void AvatarCache::RegisterAvatarLoader(AuthProvider provider, Loader loader)
{
    CacheState& state = State();
    std::lock_guard lock(state.lock);
    if (loader)
        state.loaders[provider] = std::move(loader);
    else
        state.loaders.erase(provider);
}

void AvatarCache::ResetForTests()
{
    CacheState& state = State();
    std::lock_guard lock(state.lock);
    state.sprites.clear();
    state.textures.clear();
    state.loaders.clear();
}

std::string AvatarCache::BuildKey(const PlayerIdentity& identity)
{
    // The provider in front keeps equal user ids apart: "Guest:42" and "GameCenter:42" are two
    // entries.
    return Engine::Core::Format("{0}:{1}", AuthProviderName(identity.Provider()), identity.UserId());
}

SpriteRef AvatarCache::TryGetCachedSprite(const std::string& key)
{
    CacheState& state = State();
    std::lock_guard lock(state.lock);
    auto found = state.sprites.find(key);
    // A sprite destroyed with the assets (an engine reset) no longer counts.
    if (found == state.sprites.end() || !found->second)
        return nullptr;
    return found->second;
}

void AvatarCache::Cache(const std::string& key, TexturePtr texture, SpriteRef sprite)
{
    CacheState& state = State();
    std::lock_guard lock(state.lock);
    // A null argument leaves the stored entry as it is, so a call with only a texture does not
    // wipe the sprite for that key.
    if (texture)
        state.textures[key] = std::move(texture);
    if (sprite)
        state.sprites[key] = sprite;
}

Task<SpriteRef> AvatarCache::GetAvatarSpriteAsync(PlayerIdentityPtr identity, SpriteRef placeholder,
                                                  CancellationToken token)
{
    if (!identity || !identity->IsAuthenticated())
        co_return placeholder;
    const std::string key = BuildKey(*identity);
    if (SpriteRef cached = TryGetCachedSprite(key))
        co_return cached;
    TexturePtr texture = co_await LoadTextureAsync(identity, token);
    if (!texture)
        co_return placeholder;
    // The rectangle covers the whole image: a 128 by 64 texture gives 0, 0, 128, 64.
    SpriteRef sprite = Engine::UI::Sprite::Create(
        texture.get(),
        Engine::Math::Rect(0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())),
        Engine::Math::Vector2(0.5f, 0.5f));
    // Stores both under one lock, so the texture kept at this point is the one the sprite was made
    // from, even if another load for the key finished in the meantime.
    Cache(key, texture, sprite);
    co_return sprite;
}

Task<TexturePtr> AvatarCache::LoadTextureAsync(PlayerIdentityPtr identity, CancellationToken token)
{
    if (!identity)
        throw Engine::Core::ArgumentNullError("identity");
    // Checked before the cache, so a cancelled call throws even when the texture is already
    // stored.
    token.ThrowIfCancellationRequested();
    const std::string key = BuildKey(*identity);
    {
        CacheState& state = State();
        std::lock_guard lock(state.lock);
        if (auto found = state.textures.find(key); found != state.textures.end())
            co_return found->second;
    }
    if (identity->AvatarTexture())
    {
        Cache(key, identity->AvatarTexture(), nullptr);
        co_return identity->AvatarTexture();
    }
    if (TexturePtr fromProvider = co_await TryLoadFromProvider(identity->Provider(), identity, token))
    {
        Cache(key, fromProvider, nullptr);
        co_return fromProvider;
    }
    const std::string& address = identity->AvatarUrl();
    // A coarse filter: "httpx" passes here and is then refused by the full scheme check in
    // DownloadImageAsync.
    if (address.empty() || !StartsWithIgnoringCase(address, "http"))
        co_return nullptr;
    TexturePtr downloaded = co_await DownloadImageAsync(address, token);
    if (downloaded)
        Cache(key, downloaded, nullptr);
    co_return downloaded;
}

Task<TexturePtr> AvatarCache::TryLoadFromProvider(AuthProvider provider, PlayerIdentityPtr identity,
                                                  CancellationToken token)
{
    // Declared outside the locked block so that the task is awaited after the lock is released.
    // Holding the mutex across co_await would block other users of the cache until the loader
    // finished.
    Task<TexturePtr> pending;
    {
        CacheState& state = State();
        std::lock_guard lock(state.lock);
        auto found = state.loaders.find(provider);
        if (found == state.loaders.end())
            co_return nullptr;
        pending = found->second(identity, token);
    }
    // A loader may hand back an empty task; that counts as no avatar, and LoadTextureAsync goes on
    // to the address.
    if (!pending.IsValid())
        co_return nullptr;
    co_return co_await pending;
}

Task<TexturePtr> AvatarCache::DownloadImageAsync(std::string address, CancellationToken token)
{
    try
    {
        // Checked here too, because this method is public and can be called without going through
        // LoadTextureAsync.
        if (!IsWebAddress(address))
            co_return nullptr;
        Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(address);
        request.Send();
        // Polls once per frame and checks the token before each wait, so a cancellation is noticed
        // at the next frame at which the request is still running.
        while (!request.IsDone())
        {
            token.ThrowIfCancellationRequested();
            co_await Engine::World::NextFrame();
        }
        if (request.Result() != Engine::IO::WebRequestResult::Success)
            co_return nullptr;
        TexturePtr texture = Engine::Render::Texture::Decode(request.Bytes(), true);
        if (!texture)
            co_return nullptr;
        texture->SetName("avatar:" + address);
        co_return texture;
    }
    catch (const std::exception&)
    {
        // Cancellation thrown in the loop ends here as well, so callers see null for it just as
        // for a failed request or an image that did not decode.
        co_return nullptr;
    }
}

} // namespace DIVovoziDozo::Services::Auth
