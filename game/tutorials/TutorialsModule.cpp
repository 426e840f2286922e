/*
 * Registers the tutorial types with the engine and builds, in code, the popup template the
 * tutorials are shown with. RegisterTypes is the way in: it registers the types, the built-in
 * pictures, the template under PopupTemplate with BuildPopupTemplate as its builder, and two
 * start-up hooks. One hook clears the director's static state, the other creates the director. The
 * builder puts the popup together from Panel, AddImage and Label and hands the finished parts to
 * TutorialInstructionPopup through its fields.
 */
#include "game/tutorials/TutorialsModule.h"

#include "game/play/GamePlayArt.h"
#include "game/shared/GamePalette.h"
#include "game/tutorials/TutorialInstructionPopup.h"
#include "game/tutorials/TutorialPictures.h"
#include "game/tutorials/TutorialPopupCatalog.h"
#include "game/tutorials/TutorialPopupDirector.h"
#include "game/tutorials/TutorialTriggerEmitter.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Templates.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace QLX::Tutorials
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::Image;
using Engine::UI::Place;
using Engine::UI::RichTextLabel;
using Engine::World::SceneObject;
using Playground::GamePlayArt;

namespace
{
using namespace QLX::Playground::Palette;

// Corner radius and blur used for the panel and the button alike. A shadow's rectangle is larger
// by one blur width on each side: for the 960 by 980 panel, 988 by 1008.
constexpr int kRadius = 24;
constexpr int kBlur = 14;

Image& AddImage(SceneObject& object, const GamePlayArt::SpriteRef& sprite, const Color& color)
{
    auto* image = object.AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetColor(color);
    // Pictures let taps through unless the caller turns this back on, as Panel and the confirm
    // button do.
    image->SetTakesRaycasts(false);
    return *image;
}

// A cream rounded panel with the soft shadow it casts 6 px lower.
SceneObject& Panel(SceneObject& parent, const char* name, Vector2 size)
{
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    auto& shadow = Place(parent, std::string(name) + "Shadow", {0.5f, 0.5f}, {0.0f, -6.0f},
                         size + Vector2(2.0f * kBlur, 2.0f * kBlur));
    AddImage(shadow, GamePlayArt::Shadow(w, h, kRadius, kBlur), kShadow);
    auto& panel = Place(parent, name, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    auto& image = AddImage(panel, GamePlayArt::Panel(w, h, kRadius), kCream);
    // The panel swallows taps that miss the button, so nothing under the popup reacts.
    image.SetTakesRaycasts(true);
    return panel;
}

RichTextLabel& Label(SceneObject& parent, const char* name, Vector2 offset, Vector2 size, float fontSize, bool bold,
                     Color color, Engine::UI::TextAlignment alignment)
{
    auto& object = Place(parent, name, {0.5f, 0.5f}, offset, size);
    auto* label = object.AddComponent<RichTextLabel>();
    label->SetFontSize(fontSize);
    if (bold)
        label->SetFontStyle(Engine::UI::FontStyle::Bold);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetWordWrapping(true);
    // The button's label covers most of the button, so it would otherwise catch the taps meant for
    // it.
    label->SetTakesRaycasts(false);
    return *label;
}

// The one popup every tutorial uses: the title on top, the picture with the first part of the text beside it, the
// rest of the text under both, and the green button.
void BuildPopupTemplate(SceneObject& root)
{
    // A plain name, so the shown popup is "TutorialInstructionPopup(Clone)" under the popup layer.
    root.SetName("TutorialInstructionPopup");
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* kit = root.AddComponent<Engine::UI::KitPopup>();
    kit->SetDestroyOnClose(true);
    auto& dim = SceneObject::Create("Dim", root);
    Engine::UI::UiRect::Ensure(dim).StretchToFill();
    // Added directly and not through AddImage, so the raycast setting stays at the component's
    // default.
    dim.AddComponent<Image>()->SetColor(Color(0.0f, 0.0f, 0.0f, 0.45f));

    auto& panel = Panel(root, "Panel", {960.0f, 980.0f});
    auto* popup = root.AddComponent<TutorialInstructionPopup>();
    // Offsets are from the panel's centre, whose edges lie 490 above and below. The title spans
    // 310 to 460, picture and right text -15 to 295, lower text -235 to -35 and button -435 to
    // -295, so a change to one height must keep clear of its neighbours.
    popup->titleLabel = &Label(panel, "Title", {0.0f, 385.0f}, {860.0f, 150.0f}, 64.0f, true, kBrown,
                               Engine::UI::TextAlignment::MiddleCenter);
    auto& picture = Place(panel, "Illustration", {0.5f, 0.5f}, {-225.0f, 140.0f}, {430.0f, 310.0f});
    auto& image = AddImage(picture, {}, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Fits the picture inside 430 by 310 without stretching it; a square one is shown at 310 by
    // 310.
    image.SetPreserveAspect(true);
    popup->illustrationImage = &image;
    popup->rightBodyLabel = &Label(panel, "BodyRight", {225.0f, 140.0f}, {420.0f, 310.0f}, 40.0f, false, kBrown,
                                   Engine::UI::TextAlignment::MiddleLeft);
    popup->bottomBodyLabel = &Label(panel, "BodyBottom", {0.0f, -135.0f}, {860.0f, 200.0f}, 40.0f, false, kBrown,
                                    Engine::UI::TextAlignment::UpperLeft);

    const Vector2 buttonSize(460.0f, 140.0f);
    // Centred 6 below the button's -365, the same drop as the panel's shadow.
    auto& buttonShadow = Place(panel, "TutorialConfirmButtonShadow", {0.5f, 0.5f}, {0.0f, -371.0f},
                               buttonSize + Vector2(2.0f * kBlur, 2.0f * kBlur));
    AddImage(buttonShadow, GamePlayArt::Shadow(460, 140, kRadius, kBlur), kShadow);
    auto& buttonObject = Place(panel, "TutorialConfirmButton", {0.5f, 0.5f}, {0.0f, -365.0f}, buttonSize);
    auto& buttonImage = AddImage(buttonObject, GamePlayArt::Panel(460, 140, kRadius), kGreen);
    // AddImage turned this off, but the button's target graphic must receive the taps.
    buttonImage.SetTakesRaycasts(true);
    auto* button = buttonObject.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(&buttonImage);
    popup->confirmButton = button;
    popup->confirmLabel = &Label(buttonObject, "Label", {0.0f, 0.0f}, {440.0f, 130.0f}, 52.0f, true,
                                 Color(1.0f, 1.0f, 1.0f, 1.0f), Engine::UI::TextAlignment::MiddleCenter);
}

template <class T> void RegisterComponent(const char* name)
{
    Engine::Core::TypeRegistry::Register<T>(name, TutorialsModule::ModuleName)
        .template Bases<Engine::World::Component>()
        .Factory();
}

} // namespace

void TutorialsModule::RegisterTypes()
{
    Engine::Assets::RegisterAssetType<TutorialPopupCatalog>("QLX.Tutorials.TutorialPopupCatalog", ModuleName);
    RegisterComponent<TutorialPopupDirector>("QLX.Tutorials.TutorialPopupDirector");
    RegisterComponent<TutorialTriggerEmitter>("QLX.Tutorials.TutorialTriggerEmitter");
    // Registered by hand because it lists UIPopup as a base too, which RegisterComponent does not.
    Engine::Core::TypeRegistry::Register<TutorialInstructionPopup>("QLX.Tutorials.TutorialInstructionPopup", ModuleName)
        .Bases<DIVovoziDozo::UI::UIPopup, Engine::World::Component>()
        .Factory();
    TutorialPictures::RegisterBuiltIns();
    Engine::World::Templates::Register(PopupTemplate, &BuildPopupTemplate);
    using Engine::World::StartupHooks;
    using Engine::World::StartupPhase;
    // The reset must come before the bootstrap: run after it, it would clear the reference to the
    // director just created, and the next director would no longer be seen as a duplicate.
    StartupHooks::Register(StartupPhase::Registration, "QLX.Tutorials.ResetStatics", &TutorialsModule::ResetStatics);
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "QLX.Tutorials.TutorialPopupDirectorBootstrap",
                           &TutorialPopupDirectorBootstrap::Bootstrap);
}

void TutorialsModule::ResetStatics()
{
    TutorialPopupDirector::ResetState();
}

} // namespace QLX::Tutorials
