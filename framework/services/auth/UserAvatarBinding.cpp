/*
 * Keeps an image, a raw image or both showing the current player's avatar while the component is
 * enabled. Enabling and each sign-in event start a refresh, which reads the identity from the auth
 * service and awaits the avatar sprite; sign-out goes straight to the placeholder. Every path ends
 * in Apply, where a null sprite means the placeholder. Each enabled period has its own
 * cancellation source, which ties running refreshes to that period.
 */
#include "framework/services/auth/UserAvatarBinding.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/AvatarCache.h"
#include "framework/services/auth/IAuthService.h"
#include "platform/core/Fields.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextureImage.h"

namespace DIVovoziDozo::Services::Auth
{

namespace
{

// A member coroutine keeps the binding's memory alive until it ends; whether it may still apply is the token's say.
Engine::World::Task<> RefreshAsync(Engine::World::Ref<UserAvatarBinding> binding, PlayerIdentityPtr identity,
                                   AvatarCache::SpriteRef placeholder, Engine::World::CancellationToken token,
                                   std::function<void(Engine::UI::Sprite*)> apply)
{
    AvatarCache::SpriteRef sprite = co_await AvatarCache::GetAvatarSpriteAsync(identity, placeholder, token);
    // The state may have changed during the await. The token covers a disabled binding and the
    // reference one that is gone; both must be tested before apply, whose callback holds a plain
    // this pointer.
    if (token.IsCancellationRequested() || !binding)
        co_return;
    apply(sprite.Get());
}

} // namespace

UserAvatarBinding::UserAvatarBinding() = default;
UserAvatarBinding::~UserAvatarBinding() = default;

// The list is built once, on the first call, and shared. It holds member pointers rather than
// addresses, so it fits every instance.
const Engine::Core::FieldList& UserAvatarBinding::Fields()
{
    using B = UserAvatarBinding;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("_imageTarget", &B::_imageTarget)
                                                    .Add("_rawImageTarget", &B::_rawImageTarget)
                                                    .Add("_placeholderSprite", &B::_placeholderSprite)
                                                    .Add("_placeholderTexture", &B::_placeholderTexture);
    return list;
}

void UserAvatarBinding::OnCreate()
{
    // A target that is already set wins; the lookup on the own object fills only an empty one.
    // Apply tests both targets, so either may be absent.
    if (!_imageTarget)
        _imageTarget = GetComponent<Engine::UI::Image>();
    if (!_rawImageTarget)
        _rawImageTarget = GetComponent<Engine::UI::TextureImage>();
}

void UserAvatarBinding::OnEnable()
{
    // The source must exist before Refresh, which takes its token from it. A new one is needed
    // each time because OnDisable cancels the old one.
    _cts = std::make_shared<Engine::World::CancellationTokenSource>();
    EventBus::Subscribe<AuthSignedInEvent>(this, &UserAvatarBinding::HandleSignedIn);
    EventBus::Subscribe<AuthSignedOutEvent>(this, &UserAvatarBinding::HandleSignedOut);
    // Sign-ins and sign-outs that happened while disabled were not received, so the present state
    // is read once here.
    Refresh();
}

void UserAvatarBinding::OnDisable()
{
    // Unsubscribing comes first, so no event can start another refresh once the running ones are
    // cancelled.
    EventBus::Unsubscribe<AuthSignedInEvent>(this, &UserAvatarBinding::HandleSignedIn);
    EventBus::Unsubscribe<AuthSignedOutEvent>(this, &UserAvatarBinding::HandleSignedOut);
    if (_cts)
    {
        _cts->Cancel();
        _cts->Dispose();
    }
    _cts = nullptr;
}

void UserAvatarBinding::HandleSignedIn(const AuthSignedInEvent&)
{
    Refresh();
}

void UserAvatarBinding::HandleSignedOut(const AuthSignedOutEvent&)
{
    // The auth service is not asked here; the event alone is enough to return to the placeholder.
    Apply(nullptr);
}

void UserAvatarBinding::Refresh()
{
    const Engine::World::CancellationToken token = _cts ? _cts->Token() : Engine::World::CancellationToken::None();
    std::shared_ptr<IAuthService> auth;
    PlayerIdentityPtr identity;
    // With no auth service registered the identity stays null and is treated like a signed-out
    // player.
    if (ServicesLocator::TryGet(auth))
        identity = auth->Current();
    if (!identity || !identity->IsAuthenticated())
    {
        Apply(nullptr);
        return;
    }
    // The work runs on after this method returns. Identity, placeholder and token are passed by
    // value, so the coroutine owns its copies and keeps the token of the period in which it began.
    RefreshAsync(Engine::World::Ref<UserAvatarBinding>(this), identity, _placeholderSprite, token,
                 [this](Engine::UI::Sprite* sprite) { Apply(sprite); })
        .Forget();
}

void UserAvatarBinding::Apply(Engine::UI::Sprite* sprite)
{
    if (Engine::UI::Image* image = _imageTarget.Get())
        image->SetSprite(sprite != nullptr ? sprite : _placeholderSprite.Get());
    if (Engine::UI::TextureImage* raw = _rawImageTarget.Get())
    {
        // For a null sprite the order is the placeholder texture, then the placeholder sprite's
        // texture. If neither is set, null is passed on, so the previous avatar does not stay
        // assigned.
        Engine::UI::UiTexture* texture = nullptr;
        if (sprite != nullptr)
            texture = sprite->Texture();
        else if (_placeholderTexture)
            texture = _placeholderTexture.Get();
        else if (_placeholderSprite)
            texture = _placeholderSprite->Texture();
        raw->SetTexture(texture);
    }
}

} // namespace DIVovoziDozo::Services::Auth
