/*
 * Makes the UI types known to the engine and supplies a code-built transition overlay.
 * RegisterTypes enters the enums, the configuration asset and the components under their full
 * names, then registers BuildOverlay as the template for OverlayTemplateName unless that name is
 * already taken. BuildOverlay assembles the object tree and hands its parts to a
 * SceneTransitionOverlay on the root. ResetStatics clears the static references to the live root
 * and overlay.
 */
#include "framework/ui/UIModule.h"

#include "framework/ui/BottomNavigationController.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "framework/ui/SceneTransitionOverlay.h"
#include "framework/ui/UICanvasLayer.h"
#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIPopupModalScope.h"
#include "framework/ui/UIPopupResult.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::UI
{

using Engine::Core::TypeRegistry;
using Engine::World::SceneObject;

namespace
{

// Registers a component type under the given name in this module, with Component as its base and a
// factory for creating it by type. The template keyword is needed because the type of the Register
// result depends on T.
template <class T> void RegisterComponent(const char* name)
{
    TypeRegistry::Register<T>(name, UIModule::ModuleName).template Bases<Engine::World::Component>().Factory();
}

Engine::UI::UiRect& Place(SceneObject& object, Engine::Math::Vector2 anchorMin, Engine::Math::Vector2 anchorMax,
                          Engine::Math::Vector2 size)
{
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeOffset(size);
    return rect;
}

// The built-in overlay: a dimmed full-screen background, a centred label, a progress bar and a cancel button.
void BuildOverlay(SceneObject& root)
{
    auto* canvas = root.AddComponent<Engine::UI::Canvas>();
    // Above the layers that UICoreRoot builds, whose highest order is 150 for toasts, so the
    // overlay covers them.
    canvas->SetSortingOrder(500);
    canvas->SetOwnSorting(true);
    root.AddComponent<Engine::UI::CanvasScaler>();
    root.AddComponent<Engine::UI::UiRaycaster>();
    auto* group = root.AddComponent<Engine::UI::UiGroup>();

    // Created before the label, bar and button, which makes it the first child of the root.
    auto& background = SceneObject::Create("Background", root);
    background.AddComponent<Engine::UI::Image>();
    Engine::UI::UiRect::Ensure(background).StretchToFill();

    auto& labelObject = SceneObject::Create("Label", root);
    auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
    label->SetFontSize(56.0f);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    Place(labelObject, {0.5f, 0.55f}, {0.5f, 0.55f}, {900.0f, 120.0f});

    auto& barObject = SceneObject::Create("Progress", root);
    Place(barObject, {0.5f, 0.45f}, {0.5f, 0.45f}, {720.0f, 36.0f});
    auto& track = SceneObject::Create("Track", barObject);
    // White at 20 percent opacity, so the unfilled part of the bar stays faintly visible behind
    // the fill.
    track.AddComponent<Engine::UI::Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.2f});
    Engine::UI::UiRect::Ensure(track).StretchToFill();
    // The fill sits in an area of its own that spans the bar, and it comes after the track among
    // the bar's children.
    auto& fillArea = SceneObject::Create("Fill Area", barObject);
    Engine::UI::UiRect::Ensure(fillArea).StretchToFill();
    auto& fill = SceneObject::Create("Fill", fillArea);
    auto* fillImage = fill.AddComponent<Engine::UI::Image>();
    Engine::UI::UiRect& fillRect = Engine::UI::UiRect::Ensure(fill);
    fillRect.StretchToFill();
    // The slider goes on the bar object once the fill rectangle exists, since SetFillRect needs
    // it.
    auto* slider = barObject.AddComponent<Engine::UI::Slider>();
    slider->SetFillRect(&fillRect);
    // The bar only displays progress; the player cannot drag it.
    slider->SetInteractable(false);

    auto& cancelObject = SceneObject::Create("Cancel", root);
    Place(cancelObject, {0.5f, 0.32f}, {0.5f, 0.32f}, {360.0f, 130.0f});
    cancelObject.AddComponent<Engine::UI::Image>()->SetColor({0.49f, 0.23f, 0.23f, 1.0f});
    auto* cancel = cancelObject.AddComponent<Engine::UI::Button>();
    // The caption is a child stretched over the button, so it follows the button's size.
    auto& cancelText = SceneObject::Create("Text", cancelObject);
    auto* cancelLabel = cancelText.AddComponent<Engine::UI::RichTextLabel>();
    cancelLabel->SetText("Cancel");
    cancelLabel->SetFontSize(44.0f);
    cancelLabel->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    Engine::UI::UiRect::Ensure(cancelText).StretchToFill();

    // Added last, when the parts it refers to exist. The authored fields are public, which lets
    // this code wire them directly in the way authored data would.
    auto* overlay = root.AddComponent<SceneTransitionOverlay>();
    overlay->_canvasGroup = group;
    overlay->_stateLabel = label;
    overlay->_progressSlider = slider;
    overlay->_progressFill = fillImage;
    overlay->_cancelButton = cancel;
}

} // namespace

void UIModule::RegisterTypes()
{
    // The strings are the names by which the values are known to the registry, so renaming one
    // affects data that refers to it by name.
    TypeRegistry::RegisterEnum<UIPopupResult>(
        "DIVovoziDozo.UI.UIPopupResult", ModuleName,
        {{"Confirm", UIPopupResult::Confirm}, {"Cancel", UIPopupResult::Cancel}, {"Custom", UIPopupResult::Custom}});
    TypeRegistry::RegisterEnum<UICanvasLayer>("DIVovoziDozo.UI.UICanvasLayer", ModuleName,
                                              {{"Screen", UICanvasLayer::Screen},
                                               {"Overlay", UICanvasLayer::Overlay},
                                               {"Popup", UICanvasLayer::Popup},
                                               {"Toast", UICanvasLayer::Toast}});
    // The configuration is an asset rather than a component, so it is registered through the asset
    // registry and not through RegisterComponent.
    Engine::Assets::RegisterAssetType<UICoreConfig>("DIVovoziDozo.UI.UICoreConfig", ModuleName);
    RegisterComponent<UICoreRoot>("DIVovoziDozo.UI.UICoreRoot");
    RegisterComponent<UIScreenNavigator>("DIVovoziDozo.UI.UIScreenNavigator");
    RegisterComponent<UIPopupManager>("DIVovoziDozo.UI.UIPopupManager");
    RegisterComponent<UIPopupModalScope>("DIVovoziDozo.UI.UIPopupModalScope");
    RegisterComponent<SceneTransitionOverlay>("DIVovoziDozo.UI.SceneTransitionOverlay");
    RegisterComponent<BottomNavigationController>("DIVovoziDozo.UI.BottomNavigationController");
    RegisterComponent<BottomNavigationItemBinding>("DIVovoziDozo.UI.BottomNavigationItemBinding");
    // A template registered earlier under this name is kept, so another overlay can take the place
    // of the built-in one, and a repeated call does not register it twice.
    if (!Engine::World::Templates::IsRegistered(OverlayTemplateName))
        Engine::World::Templates::Register(OverlayTemplateName, &BuildOverlay);
}

void UIModule::ResetStatics()
{
    // Only the static references are cleared; the objects themselves are not destroyed here.
    // Afterwards the next UICoreRoot to be created counts as the first one instead of a duplicate.
    UICoreRoot::ResetState();
    SceneTransitionOverlay::ResetState();
}

} // namespace DIVovoziDozo::UI
