#pragma once

#include "framework/core/IService.h"
#include "framework/ui/UICanvasLayer.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::UI
{

class UICoreConfig;
class UIPopupManager;
class UIScreenNavigator;

// The persistent UI root: four sorted canvas layers (screens 0, overlay 50, popups 100, toasts 150) built when not
// authored, one input event system, and the screen navigator and popup manager wired to it and registered in
// ServicesLocator. A second root destroys its own object; only the live root unregisters the services.
class UICoreRoot : public Engine::World::Component, public IService
{
  public:
    UICoreRoot();
    ~UICoreRoot() override;

    static UICoreRoot* Active() { return _active.Get(); }

    UIScreenNavigator* Navigator() const { return _screenNavigator.Get(); }
    UIPopupManager* PopupManager() const { return _popupManager.Get(); }

    // Stores the configuration and initialises the navigator with it.
    void Configure(UICoreConfig* config);
    // The container of the layer; null outside the enumeration.
    Engine::UI::UiRect* GetLayerRoot(UICanvasLayer layer) const;
    // The layer's canvas rectangle (where the popup backdrop goes).
    Engine::UI::UiRect* GetLayerCanvasRoot(UICanvasLayer layer) const;

    static const Engine::Core::FieldList& Fields();
    static void ResetState() { _active = nullptr; }

    bool _dontDestroyOnLoad = true;
    bool _registerInServiceLocator = true;
    bool _ensureEventSystem = true;
    Engine::World::Ref<Engine::UI::Canvas> _screenCanvas;
    Engine::World::Ref<Engine::UI::UiRect> _screenContainer;
    Engine::World::Ref<Engine::UI::Canvas> _overlayCanvas;
    Engine::World::Ref<Engine::UI::UiRect> _overlayContainer;
    Engine::World::Ref<Engine::UI::Canvas> _popupCanvas;
    Engine::World::Ref<Engine::UI::UiRect> _popupContainer;
    Engine::World::Ref<Engine::UI::Canvas> _toastCanvas;
    Engine::World::Ref<Engine::UI::UiRect> _toastContainer;
    Engine::World::Ref<UIScreenNavigator> _screenNavigator;
    Engine::World::Ref<UIPopupManager> _popupManager;
    Engine::Assets::AssetRef<UICoreConfig> _config;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void EnsureEventSystem();
    void BuildLayer(Engine::World::Ref<Engine::UI::Canvas>& canvas, Engine::World::Ref<Engine::UI::UiRect>& container,
                    const char* canvasName, int sortingOrder, const char* containerName);

    // Weak: an object destroyed without its callbacks (an engine reset) reads as none.
    static Engine::World::Ref<UICoreRoot> _active;
};

} // namespace DIVovoziDozo::UI
