/*
 * Builds the demo's scenes in code and registers a builder for each under its name, along with the
 * popup template. The boot scene sets up the flow host, the music and the UI root, while the other
 * three each get a canvas of their own. Navigation buttons load no scene themselves: they publish
 * a transition request that names an application state. The reading room also carries a ready
 * gate, which a delayed component marks.
 */
#include "FlowDemoScenes.h"

#include "FlowDemoInterludeAdvance.h"
#include "FlowDemoPopup.h"
#include "FlowDemoReadyAfterDelay.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SceneMusicDriver.h"
#include "framework/audio/SoundComponents.h"

#include "framework/boot/CoreBootstrap.h"
#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneReadyGate.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/assets/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace FlowDemo
{

using DIVovoziDozo::EventBus;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent;
using Engine::World::SceneObject;

namespace
{

const Engine::Math::Color kWalnut{0.23f, 0.14f, 0.09f, 1.0f};
const Engine::Math::Color kHoney{0.55f, 0.36f, 0.17f, 1.0f};
const Engine::Math::Color kCream{1.0f, 0.95f, 0.86f, 1.0f};
const Engine::Math::Color kButton{0.49f, 0.23f, 0.23f, 1.0f};
const Engine::Math::Color kButtonAlt{0.20f, 0.38f, 0.33f, 1.0f};

// Gives each visible scene the same canvas components and a full-size backdrop. The backdrop is
// created before the caller's labels and buttons, so it is the first child of the returned root.
SceneObject& MakeCanvas(const std::string& name, Engine::Math::Color background)
{
    SceneObject& root = SceneObject::Create(name);
    root.AddComponent<Engine::UI::Canvas>();
    root.AddComponent<Engine::UI::CanvasScaler>();
    root.AddComponent<Engine::UI::UiRaycaster>();
    SceneObject& backdrop = SceneObject::Create("Backdrop", root);
    backdrop.AddComponent<Engine::UI::Image>()->SetColor(background);
    Engine::UI::UiRect::Ensure(backdrop).StretchToFill();
    return root;
}

// Names a state and not a scene, so the buttons need not know which scene stands for it.
void Request(AppState state)
{
    EventBus::Publish(SceneTransitionRequestEvent(state));
}

void BuildBoot(Engine::World::Scene&)
{
    SceneObject& framework = SceneObject::Create("Framework");
    framework.AddComponent<DIVovoziDozo::CoreBootstrap>();
    auto* host = framework.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
    host->_config =
        Engine::Assets::Resources::Load<DIVovoziDozo::SceneFlow::SceneFlowConfig>("SceneFlow/FlowDemoSceneFlowConfig")
            .Get();
    // Keeps the flow host alive across scene loads.
    Engine::World::Scenes::MarkPersistent(framework);

    // The music follows the scenes: each room has its own track, crossfaded on the way.
    SceneObject& music = SceneObject::Create("Music");
    // Held inactive until the catalog and the map are assigned, so activation finds both
    // components fully set up.
    music.SetActive(false);
    music.AddComponent<DIVovoziDozo::Audio::FmodMusicPlayer>()->_catalog =
        Engine::Assets::Resources::Load<DIVovoziDozo::Audio::FmodMusicCatalog>("Audio/MusicCatalog");
    music.AddComponent<DIVovoziDozo::FMOD::SceneMusicDriver>()->map =
        Engine::Assets::Resources::Load<DIVovoziDozo::FMOD::SceneMusicMap>("Audio/SceneMusicMap");
    music.SetActive(true);

    SceneObject& ui = SceneObject::Create("UICoreRoot");
    // Same order as for the music: the root becomes active only after its navigator and popup
    // manager are in place.
    ui.SetActive(false);
    auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
    root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
    auto* popups = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
    popups->blockerColor = {0.0f, 0.0f, 0.0f, 0.55f};
    root->_popupManager = popups;
    ui.SetActive(true);
}

void BuildLibrary(Engine::World::Scene&)
{
    SceneObject& canvas = MakeCanvas("Library", kWalnut);
    FlowDemoScenes::MakeLabel(canvas, "Title", "<b>The Library</b>", {0.5f, 0.78f}, 96.0f, {1000.0f, 200.0f});
    FlowDemoScenes::MakeLabel(canvas, "Subtitle", "Scene flow demo: the reading room is one interlude away.",
                              {0.5f, 0.68f}, 40.0f, {900.0f, 160.0f});
    FlowDemoScenes::MakeButton(canvas, "ToReadingRoom", "Reading room", {0.5f, 0.48f}, kButton,
                               [] { Request(AppState::Home); });
    FlowDemoScenes::MakeButton(canvas, "OpenPopup", "Open popup", {0.5f, 0.36f}, kButtonAlt,
                               []
                               {
                                   // Root and manager are looked up at click time, and a click
                                   // does nothing if either is missing. The text is wrapped in
                                   // std::string because FlowDemoPopup::OnShow accepts exactly
                                   // that type; a bare literal would arrive as const char* and
                                   // leave the message empty.
                                   if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active())
                                       if (auto* popups = root->PopupManager())
                                           popups->ShowPopup(
                                               Engine::World::Templates::Get(FlowDemoPopup::TemplateName),
                                               std::string("A popup over the library.\nClose it with a click."));
                               });
}

void BuildInterlude(Engine::World::Scene&)
{
    SceneObject& canvas = MakeCanvas("Interlude", {0.08f, 0.06f, 0.12f, 1.0f});
    FlowDemoScenes::MakeLabel(canvas, "Title", "<i>Turning the page...</i>", {0.5f, 0.6f}, 72.0f, {1000.0f, 200.0f});
    // This component is the way out of the scene: the canvas has no button, so nothing else built
    // here requests the next state.
    canvas.AddComponent<FlowDemoInterludeAdvance>();
}

void BuildReadingRoom(Engine::World::Scene&)
{
    SceneObject& canvas = MakeCanvas("ReadingRoom", kHoney);
    FlowDemoScenes::MakeLabel(canvas, "Title", "<b>The Reading Room</b>", {0.5f, 0.78f}, 88.0f, {1000.0f, 200.0f});
    FlowDemoScenes::MakeLabel(canvas, "Subtitle", "Shown once the room reports ready.", {0.5f, 0.68f}, 40.0f,
                              {900.0f, 160.0f});
    FlowDemoScenes::MakeButton(canvas, "BackToLibrary", "Back to the library", {0.5f, 0.45f}, kButton,
                               [] { Request(AppState::MainMenu); });
    // Nothing else built here marks the gate, so without the delayed component this scene would
    // not report ready. It looks the gate up through SceneReadyGate::Active() once its delay, 0.6
    // seconds by default, has passed.
    SceneObject& gate = SceneObject::Create("ReadyGate");
    gate.AddComponent<DIVovoziDozo::SceneFlow::SceneReadyGate>();
    gate.AddComponent<FlowDemoReadyAfterDelay>();
}

} // namespace

// Returns the button so that callers can keep a reference and change its listeners later, as
// FlowDemoPopup does. The scene builders ignore the result and rely on onClick alone.
Engine::UI::Button& FlowDemoScenes::MakeButton(SceneObject& parent, const std::string& name, const std::string& text,
                                               Engine::Math::Vector2 anchor, Engine::Math::Color color,
                                               std::function<void()> onClick)
{
    SceneObject& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>()->SetColor(color);
    auto* button = object.AddComponent<Engine::UI::Button>();
    object.AddComponent<DIVovoziDozo::UI::Audio::UiAudioTrigger>()->playHover = false;
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    // With both anchors on one point the rectangle does not stretch with its parent, so its size
    // comes from the offset below.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset({620.0f, 140.0f});
    // The label box is 600 by 130 inside a 620 by 140 button, which leaves 10 units free on the
    // left and right and 5 above and below.
    MakeLabel(object, "Text", text, {0.5f, 0.5f}, 48.0f, {600.0f, 130.0f});
    button->OnClick().AddListener(std::move(onClick));
    return *button;
}

// The colour is fixed to cream for the dark scene backgrounds; the popup has a light panel and
// builds its own dark label.
void FlowDemoScenes::MakeLabel(SceneObject& parent, const std::string& name, const std::string& text,
                               Engine::Math::Vector2 anchor, float size, Engine::Math::Vector2 box)
{
    SceneObject& object = SceneObject::Create(name, parent);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(kCream);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    // The label lies over its button, so it must not catch the raycast meant for the button.
    label->SetTakesRaycasts(false);
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset(box);
}

void FlowDemoScenes::Register()
{
    // Builders are passed as function pointers, so this function creates no scene objects itself.
    Engine::World::Scenes::Register(BootScene, &BuildBoot);
    Engine::World::Scenes::Register("FlowDemoLibrary", &BuildLibrary);
    Engine::World::Scenes::Register("FlowDemoInterlude", &BuildInterlude);
    Engine::World::Scenes::Register("FlowDemoReadingRoom", &BuildReadingRoom);
    FlowDemoPopup::RegisterTemplate();
}

} // namespace FlowDemo
