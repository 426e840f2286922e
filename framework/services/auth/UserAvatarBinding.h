#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <memory>

namespace Engine::UI
{
class Image;
class Sprite;
class TextureImage;
class UiTexture;
} // namespace Engine::UI
namespace Engine::World
{
class CancellationTokenSource;
}

namespace DIVovoziDozo::Services::Auth
{

class AuthSignedInEvent;
class AuthSignedOutEvent;

// Shows the signed-in player's avatar in an image or a raw image and follows sign-in and sign-out. A refresh that
// ends after the binding was disabled applies nothing.
class UserAvatarBinding : public Engine::World::Component
{
  public:
    UserAvatarBinding();
    ~UserAvatarBinding() override;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Image> _imageTarget;
    Engine::World::Ref<Engine::UI::TextureImage> _rawImageTarget;
    Engine::Assets::AssetRef<Engine::UI::Sprite> _placeholderSprite;
    Engine::Assets::AssetRef<Engine::UI::UiTexture> _placeholderTexture;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void HandleSignedIn(const AuthSignedInEvent& e);
    void HandleSignedOut(const AuthSignedOutEvent& e);
    void Refresh();
    void Apply(Engine::UI::Sprite* sprite);

    std::shared_ptr<Engine::World::CancellationTokenSource> _cts;
    Engine::Core::Subscription _signedIn;
    Engine::Core::Subscription _signedOut;
};

} // namespace DIVovoziDozo::Services::Auth
