#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/math/Color.h"
#include "platform/ui/UiTexture.h"

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::UI
{

// The look of the backdrop under popups. Disabled: the manager's plain blocker colour, no texture.
class UIPopupBackdropStyle
{
  public:
    bool Enabled() const { return _enabled; }
    Engine::Math::Color Color() const { return _color; }
    Engine::UI::UiTexture* Texture() const { return _texture.Get(); }

    static UIPopupBackdropStyle CreateEnabled(Engine::Math::Color color, Engine::UI::UiTexture* texture = nullptr);

    static const Engine::Core::FieldList& Fields();

    bool _enabled = false;
    Engine::Math::Color _color = Engine::Math::Color::Black();
    Engine::Assets::AssetRef<Engine::UI::UiTexture> _texture;
};

} // namespace DIVovoziDozo::UI
