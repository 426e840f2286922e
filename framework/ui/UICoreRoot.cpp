/*
 * Brings up the UI root and hands out its layers. On creation the first root claims the static
 * _active reference, fills in missing canvases and containers, and only then initialises the
 * navigator and popup manager and registers the services. Later roots give way to the live one,
 * and destruction undoes the registration only for the root that holds _active. The layer getters
 * read the references that BuildLayer filled, so they depend on OnCreate having run unless the
 * layers were authored.
 */
#include "framework/ui/UICoreRoot.h"

#include "framework/core/EventSystemUtility.h"
#include "framework/core/ServicesLocator.h"
#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"

namespace DIVovoziDozo::UI
{

using Engine::World::SceneObject;

Engine::World::Ref<UICoreRoot> UICoreRoot::_active;

const Engine::Core::FieldList& UICoreRoot::Fields()
{
    using R = UICoreRoot;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<R>()
                                                    .Add("_dontDestroyOnLoad", &R::_dontDestroyOnLoad)
                                                    .Add("_registerInServiceLocator", &R::_registerInServiceLocator)
                                                    .Add("_ensureEventSystem", &R::_ensureEventSystem)
                                                    .Add("_screenCanvas", &R::_screenCanvas)
                                                    .Add("_screenContainer", &R::_screenContainer)
                                                    .Add("_overlayCanvas", &R::_overlayCanvas)
                                                    .Add("_overlayContainer", &R::_overlayContainer)
                                                    .Add("_popupCanvas", &R::_popupCanvas)
                                                    .Add("_popupContainer", &R::_popupContainer)
                                                    .Add("_toastCanvas", &R::_toastCanvas)
                                                    .Add("_toastContainer", &R::_toastContainer)
                                                    .Add("_screenNavigator", &R::_screenNavigator)
                                                    .Add("_popupManager", &R::_popupManager)
                                                    .Add("_config", &R::_config);
    return list;
}

void UICoreRoot::OnCreate()
{
    // A second root leaves before it builds layers or registers anything, so the services of the
    // live root stay in place.
    if (_active && _active.Get() != this)
    {
        Engine::World::Destroy(Object());
        return;
    }
    _active = this;
    // Only a root without a parent is marked persistent; one nested under another object is left
    // to its parent's lifetime.
    if (_dontDestroyOnLoad && Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
    if (_ensureEventSystem)
        EnsureEventSystem();

    // The sorting orders follow the UICanvasLayer order and lie 50 apart. They apply only to
    // canvases built here, as an authored canvas keeps its own order.
    BuildLayer(_screenCanvas, _screenContainer, "ScreenCanvas", 0, "Screens");
    BuildLayer(_overlayCanvas, _overlayContainer, "OverlayCanvas", 50, "Overlay");
    BuildLayer(_popupCanvas, _popupContainer, "PopupCanvas", 100, "Popups");
    BuildLayer(_toastCanvas, _toastContainer, "ToastCanvas", 150, "Toasts");

    // Runs after the layers are built, so GetLayerRoot already returns the containers when the
    // navigator and popup manager receive this root.
    if (_screenNavigator)
        _screenNavigator->Initialize(this, _config.Get());
    if (_popupManager)
        _popupManager->Initialize(this);

    if (_registerInServiceLocator)
    {
        // shared_from_this returns a pointer to a base type, hence the cast back to the type under
        // which the service is registered.
        if (_screenNavigator)
            ServicesLocator::Register<UIScreenNavigator>(
                std::static_pointer_cast<UIScreenNavigator>(_screenNavigator->shared_from_this()));
        if (_popupManager)
            ServicesLocator::Register<UIPopupManager>(
                std::static_pointer_cast<UIPopupManager>(_popupManager->shared_from_this()));
        ServicesLocator::Register<UICoreRoot>(std::static_pointer_cast<UICoreRoot>(shared_from_this()));
    }
}

void UICoreRoot::OnDestroy()
{
    // A duplicate destroyed by OnCreate also gets here; without this test it would unregister the
    // services of the live root.
    if (_active.Get() != this)
        return;
    _active = nullptr;
    if (_registerInServiceLocator)
    {
        ServicesLocator::Unregister<UIScreenNavigator>();
        ServicesLocator::Unregister<UIPopupManager>();
        ServicesLocator::Unregister<UICoreRoot>();
    }
}

// Looks for an input event system in the root's own scene and remembers it as the primary one. A
// missing system is created first, then the current one is preferred, and a search through all
// systems is the fallback.
void UICoreRoot::EnsureEventSystem()
{
    using Engine::UI::UiEventSystem;
    if (UiEventSystem::Current() == nullptr)
        EventSystemUtility::EnsurePrimaryExists();
    // Read again because the call above may just have changed which system is current.
    UiEventSystem* current = UiEventSystem::Current();
    if (current != nullptr && current->Object().Scene() == Object().Scene())
    {
        // The primary is remembered before the single-system pass, so that pass runs with it
        // already set.
        EventSystemUtility::RememberPrimary(current);
        EventSystemUtility::EnsureSingleEventSystem();
        return;
    }
    // Reached when there is no current system or it belongs to another scene. The first system
    // found in this scene becomes the primary; if there is none, nothing is remembered.
    for (UiEventSystem* system : Engine::World::FindAll<UiEventSystem>())
    {
        if (system->Object().Scene() == Object().Scene())
        {
            EventSystemUtility::RememberPrimary(system);
            return;
        }
    }
}

// Fills one layer through references to the root's own members, so what is created here is what
// the getters later return. Canvas and container are tested separately: an authored canvas without
// a container gets just the container, and a fully authored layer is left untouched.
void UICoreRoot::BuildLayer(Engine::World::Ref<Engine::UI::Canvas>& canvas,
                            Engine::World::Ref<Engine::UI::UiRect>& container, const char* canvasName, int sortingOrder,
                            const char* containerName)
{
    if (!canvas)
    {
        SceneObject& object = SceneObject::Create(canvasName);
        object.Transform().SetParent(&Transform(), false);
        auto* created = object.AddComponent<Engine::UI::Canvas>();
        auto* scaler = object.AddComponent<Engine::UI::CanvasScaler>();
        object.AddComponent<Engine::UI::UiRaycaster>();
        Engine::UI::UiRect::Ensure(object).StretchToFill();
        created->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
        created->SetSortingOrder(sortingOrder);
        created->SetOwnSorting(true);
        scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
        // A portrait reference size, 1080 wide by 1920 high.
        scaler->SetReferenceResolution({1080.0f, 1920.0f});
        canvas = created;
    }
    if (!container)
    {
        SceneObject& object = SceneObject::Create(containerName);
        // The canvas is set by now, authored or just built, so it can be dereferenced as the
        // parent.
        object.Transform().SetParent(&canvas->Transform(), false);
        Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
        rect.StretchToFill();
        container = &rect;
    }
}

void UICoreRoot::Configure(UICoreConfig* config)
{
    // Stored as well as passed on, so a call made before OnCreate still takes effect when OnCreate
    // hands _config to the navigator. After OnCreate this initialises the navigator a second time.
    // The popup manager is not involved, as its Initialize takes no configuration.
    _config = config;
    if (_screenNavigator)
        _screenNavigator->Initialize(this, config);
}

Engine::UI::UiRect* UICoreRoot::GetLayerRoot(UICanvasLayer layer) const
{
    switch (layer)
    {
    case UICanvasLayer::Screen:
        return _screenContainer.Get();
    case UICanvasLayer::Overlay:
        return _overlayContainer.Get();
    case UICanvasLayer::Popup:
        return _popupContainer.Get();
    case UICanvasLayer::Toast:
        return _toastContainer.Get();
    }
    // Reached only by a value cast from outside the enumeration, such as 4. With no default label,
    // a compiler can warn when a new layer is not handled above.
    return nullptr;
}

Engine::UI::UiRect* UICoreRoot::GetLayerCanvasRoot(UICanvasLayer layer) const
{
    const Engine::UI::Canvas* canvas = nullptr;
    switch (layer)
    {
    case UICanvasLayer::Screen:
        canvas = _screenCanvas.Get();
        break;
    case UICanvasLayer::Overlay:
        canvas = _overlayCanvas.Get();
        break;
    case UICanvasLayer::Popup:
        canvas = _popupCanvas.Get();
        break;
    case UICanvasLayer::Toast:
        canvas = _toastCanvas.Get();
        break;
    }
    // Null for an unknown layer and also for a layer whose canvas is not set, so callers must test
    // the result.
    return canvas != nullptr ? &canvas->Rect() : nullptr;
}

// Defined here, where the navigator, popup manager and configuration are complete types; the
// header only declares them.
UICoreRoot::UICoreRoot() = default;
UICoreRoot::~UICoreRoot() = default;

} // namespace DIVovoziDozo::UI
