#pragma once

#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiComponent.h"

#include <vector>

namespace Engine::UI
{

class TextureImage;

// The bought kit's popup: Open activates the object, puts a full-screen background that blocks raycasts just
// behind it (when Background is on) and plays the open animation (scale 0.85 to 1 and alpha 0 to 1 over 0.2 s of
// unscaled time). Close plays the closing animation (0.15 s), removes the background and then destroys the object
// (or deactivates it when DestroyOnClose is off). IsOpen is true from Open until Close.
class KitPopup : public UiComponent
{
  public:
    static constexpr float kOpenSeconds = 0.2f;
    static constexpr float kCloseSeconds = 0.15f;
    static constexpr float kClosedScale = 0.85f;

    bool Background() const { return _background; }
    void SetBackground(bool background) { _background = background; }
    Math::Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const Math::Color& color) { _backgroundColor = color; }
    bool DestroyOnClose() const { return _destroyOnClose; }
    void SetDestroyOnClose(bool destroy) { _destroyOnClose = destroy; }

    void Open();
    void Close();
    bool IsOpen() const { return _open && !_closing; }
    // The background object while there is one.
    World::SceneObject* BackgroundObject() const { return _backgroundObject.Get(); }

    static const Core::FieldList& Fields();

  protected:
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void MakeBackground();
    void FitBackground();
    void Animate(float scale, float alpha, float backgroundAlpha, float seconds, bool finishClose);
    void FinishClose();
    void DropBackground();
    void KillAnimation();

    bool _background = true;
    Math::Color _backgroundColor{0.0f, 0.0f, 0.0f, 0.6f};
    bool _destroyOnClose = true;

    bool _open = false;
    bool _closing = false;
    bool _finishing = false;
    Math::Vector3 _restScale{1.0f, 1.0f, 1.0f};
    World::Ref<World::SceneObject> _backgroundObject;
    std::vector<Tween::Tween> _animation;
};

} // namespace Engine::UI
