/*
 * Builds the Boot, Intermezzo and Main scenes in code and connects game modules that otherwise do
 * not call each other. Register stores the builders under their scene names, and each one creates
 * its objects when its scene is loaded. The boot objects are assembled inactive, given their
 * references and then activated, so their start-up code finds the fields filled in. The remaining
 * functions are handlers for other screens: home refresh, manual Google sign-in and the next
 * level's summary. They look up their targets at call time, since scenes may have changed by then.
 */
#include "game/boot/GameScenes.h"

#include "framework/boot/CoreBootstrap.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneReadyGate.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/boot/BootSupport.h"
#include "game/boot/IntermezzoAutoAdvance.h"
#include "game/boot/NimboBootstrap.h"
#include "game/boot/SceneBootController.h"
#include "game/endscreen/EndScreenController.h"
#include "game/home/HomeScene.h"
#include "game/home/HomeScreenController.h"
#include "game/home/OptionsScreenController.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/playground/EnvironmentPreviewScene.h"
#include "game/playground/PlaygroundScenes.h"
#include "game/rooms/PreLevelSummaryData.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/content/RoomScene.h"
#include "game/shared/BootLoginFailurePopup.h"
#include "game/store/StoreModule.h"
#include "platform/assets/Resources.h"
#include "platform/engine/Component.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace QLX::Playground
{

using Engine::World::SceneObject;

namespace
{

const Engine::Math::Color kWalnut{0.23f, 0.14f, 0.09f, 1.0f};
const Engine::Math::Color kDusk{0.10f, 0.08f, 0.12f, 1.0f};
const Engine::Math::Color kHoney{0.55f, 0.36f, 0.17f, 1.0f};
const Engine::Math::Color kCream{1.0f, 0.95f, 0.86f, 1.0f};

// The setter and BuildBoot share this one flag through the returned reference. As a function-local
// static it is initialised on first use, so it does not depend on the order of static
// initialisation.
bool& BootContinuesToGameplay()
{
    static bool continues = false;
    return continues;
}

// Returns the canvas root with a full-size backdrop as its first child. Callers add their labels
// and popups afterwards, so those come later in sibling order and are drawn over the backdrop.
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

Engine::UI::RichTextLabel& MakeLabel(SceneObject& parent, const std::string& name, const std::string& text,
                                     Engine::Math::Vector2 anchor, float size, Engine::Math::Vector2 box)
{
    SceneObject& object = SceneObject::Create(name, parent);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(kCream);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    // A label may lie over a button, as in MakeButton; if it took raycasts, a tap on the text
    // would hit the label and not the button's own image.
    label->SetTakesRaycasts(false);
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    // Both anchors are the same point, so the rect does not stretch with its parent and the size
    // offset is its whole size. With anchor {0.5, 0.62} and box {1000, 220}, the label is 1000 by
    // 220 units, placed at 62% of the parent's height.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset(box);
    return *label;
}

// The image gives the button its visible area and the label is a child of it. The 540 by 130 text
// box inside the 560 by 140 button leaves 10 units free at the left and right and 5 above and
// below.
Engine::UI::Button& MakeButton(SceneObject& parent, const std::string& name, const std::string& text,
                               Engine::Math::Vector2 anchor, Engine::Math::Color color)
{
    SceneObject& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>()->SetColor(color);
    auto* button = object.AddComponent<Engine::UI::Button>();
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset({560.0f, 140.0f});
    MakeLabel(object, "Text", text, {0.5f, 0.5f}, 48.0f, {540.0f, 130.0f});
    return *button;
}

// The boot-failure popup, inactive until the update gate configures and shows it.
UI::BootLoginFailurePopup& MakeFailurePopup(SceneObject& canvas)
{
    SceneObject& root = SceneObject::Create("BootLoginFailurePopup", canvas);
    // Deactivated before any child or the popup component is added, so nothing shows while the
    // label and button pointers below are still unset.
    root.SetActive(false);
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    SceneObject& shade = SceneObject::Create("PopupBackground", root);
    shade.AddComponent<Engine::UI::Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.6f});
    Engine::UI::UiRect::Ensure(shade).StretchToFill();
    SceneObject& panel = SceneObject::Create("Panel", root);
    panel.AddComponent<Engine::UI::Image>()->SetColor({0.33f, 0.2f, 0.12f, 1.0f});
    Engine::UI::UiRect& panelRect = Engine::UI::UiRect::Ensure(panel);
    panelRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panelRect.SetSizeOffset({900.0f, 900.0f});
    auto* popup = root.AddComponent<UI::BootLoginFailurePopup>();
    // The text starts empty because the message depends on why the boot stopped; it is filled in
    // when the popup is configured.
    popup->messageLabel = &MakeLabel(panel, "Message", "", {0.5f, 0.68f}, 46.0f, {820.0f, 420.0f});
    popup->continueButton = &MakeButton(panel, "ContinueButton", "Continua", {0.5f, 0.34f}, kHoney);
    popup->cancelButton = &MakeButton(panel, "CancelButton", "Aggiorna", {0.5f, 0.3f}, {0.49f, 0.23f, 0.23f, 1.0f});
    popup->cancelButtonAlt = &MakeButton(panel, "CancelButtonAlt", "Esci", {0.5f, 0.13f}, {0.2f, 0.16f, 0.14f, 1.0f});
    popup->forceCanvasSorting = true;
    return *popup;
}

void BuildBoot(Engine::World::Scene&)
{
    // First, so the framework's services are registered before anything else in the scene is created.
    SceneObject& framework = SceneObject::Create("Bootstrap");
    // Kept inactive until the flow config is assigned and the keeper is attached, so code that
    // runs on activation does not meet a host without its config.
    framework.SetActive(false);
    framework.AddComponent<DIVovoziDozo::CoreBootstrap>();
    auto* host = framework.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
    host->_config =
        Engine::Assets::Resources::Load<DIVovoziDozo::SceneFlow::SceneFlowConfig>(GameScenes::SceneFlowConfigPath)
            .Get();
    // The flow host outlives the Boot scene: every later scene is loaded through it.
    framework.AddComponent<SceneFlowBootstrapKeeper>();
    framework.SetActive(true);

    // Persistent too: the options popup reaches the cloud bootstrap long after the boot scene is gone.
    SceneObject& cloud = SceneObject::Create("NimboBootstrap");
    // NimboBootstrap::OnCreate makes the boosters config active and starts the cloud
    // initialization at once. The object therefore stays inactive until the configs, the catalog
    // function and the ad ids are set; values assigned after activation could miss that first run.
    cloud.SetActive(false);
    auto* nimbo = cloud.AddComponent<NimboBootstrap>();
    nimbo->scoringConfig = Engine::Assets::Resources::Load<ScoringConfig>("Scoring/ScoringConfig");
    nimbo->boostersConfig = Engine::Assets::Resources::Load<BoostersConfig>("Boosters/BoostersConfig");
    // A function is stored here, not a list: the purchase ids are asked for when the economy
    // preload reaches the store catalog.
    nimbo->storeCatalog = &UI::Store::StoreModule::CatalogPurchaseIds;
    // The desktop build talks to the ad SDK stand-in: its app key and the interstitial and banner units (the
    // rewarded unit keeps the bootstrap's default).
    nimbo->plexoAppIdAndroid = "quillmere-desktop";
    nimbo->interstitialAdUnitIdAndroid = "zqtm_android_interstitial_01";
    nimbo->bannerAdUnitIdAndroid = "zqtm_android_banner_01";
    // Marked before activation, so the asynchronous initialization that activation starts already
    // belongs to an object that survives the change of scene.
    Engine::World::Scenes::MarkPersistent(cloud);
    cloud.SetActive(true);

    SceneObject& ui = SceneObject::Create("UICoreRoot");
    // The same inactive bracket as above: the root gets its navigator and popup manager before it
    // is activated, so both are available to whoever reaches the root afterwards.
    ui.SetActive(false);
    auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
    root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
    auto* popups = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
    popups->blockerColor = {0.0f, 0.0f, 0.0f, 0.55f};
    root->_popupManager = popups;
    ui.SetActive(true);

    SceneObject& canvas = MakeCanvas("BootCanvas", kWalnut);
    MakeLabel(canvas, "Title", "<b>Quillmere</b>", {0.5f, 0.62f}, 110.0f, {1000.0f, 220.0f});
    Engine::UI::RichTextLabel& status = MakeLabel(canvas, "Status", "", {0.5f, 0.42f}, 48.0f, {1000.0f, 160.0f});

    UI::BootLoginFailurePopup& failurePopup = MakeFailurePopup(canvas);

    SceneObject& controllerObject = SceneObject::Create("SceneBootController");
    controllerObject.SetActive(false);
    auto* controller = controllerObject.AddComponent<SceneBootController>();
    controller->sceneFlowBootstrap = host;
    controller->statusLabel = &status;
    // Without the flag the controller keeps its own default for nextState. The flag is read while
    // the scene is being built, so a change made after that has no effect on this boot.
    if (BootContinuesToGameplay())
        controller->nextState = DIVovoziDozo::SceneFlow::AppState::Gameplay;
    controller->forceUpdatePopup = &failurePopup;
    // Activated last, once the flow host, the status label and the popup exist and are assigned;
    // the boot controller works with all three.
    controllerObject.SetActive(true);
}

void BuildIntermezzo(Engine::World::Scene&)
{
    SceneObject& canvas = MakeCanvas("Intermezzo", kDusk);
    MakeLabel(canvas, "Title", "<i>Voltando pagina...</i>", {0.5f, 0.55f}, 72.0f, {1000.0f, 200.0f});
    // The component runs with its default delay and target, so nothing has to be assigned between
    // adding and enabling it and the inactive bracket of BuildBoot is not needed.
    canvas.AddComponent<IntermezzoAutoAdvance>();
}

// The library room with the home over it. The start-up coordinator marks the gate ready once the home is there.
void BuildMain(Engine::World::Scene&)
{
    // The home's HUD brings the Play button and the coins.
    RoomScene::AddRoom(RoomScene::Options{.withOwnHud = false, .underHomeHud = true});
    const HomeScene::Roots home = HomeScene::BuildHud();
    UI::Store::StoreModule::AddStoreToScene();
    // The store and daily popups are handed over as templates looked up by name, so the home can
    // open them without building them itself. If the HUD came without a home controller, this step
    // is skipped and the scene is still built.
    if (home.home != nullptr)
    {
        home.home->storePopupPrefab = Engine::World::TemplateRef(UI::Store::StoreModule::StorePopupTemplate);
        home.home->dailyPopupPrefab = Engine::World::TemplateRef(UI::Store::StoreModule::DailyPopupTemplate);
    }
    SceneObject& gate = SceneObject::Create("ReadyGate");
    gate.AddComponent<DIVovoziDozo::SceneFlow::SceneReadyGate>();
}

// The boot's background refresh ends on whatever home screen is loaded by then.
void RefreshHome()
{
    // Inactive homes are included, so a home hidden behind another screen is refreshed too. When
    // no home is loaded, the request is simply dropped.
    if (auto* home = Engine::World::FindFirst<HomeScreenController>(Engine::World::Inactive::Include))
        home->RequestRefresh();
}

// Turns the status into the text that the options popup receives. Failed leaves the switch and
// shares the final return, so a value outside the enumeration is also reported as "Failed".
std::string ManualSignInStatusName(NimboBootstrap::GoogleManualSignInStatus status)
{
    switch (status)
    {
    case NimboBootstrap::GoogleManualSignInStatus::Success:
        return "Success";
    case NimboBootstrap::GoogleManualSignInStatus::Cancelled:
        return "Cancelled";
    case NimboBootstrap::GoogleManualSignInStatus::NotAvailable:
        return "NotAvailable";
    case NimboBootstrap::GoogleManualSignInStatus::Failed:
        break;
    }
    return "Failed";
}

// The task is taken by value, which keeps it in this coroutine's frame while it is suspended; a
// reference could dangle once StartManualGoogleSignIn has returned.
Engine::World::Task<OptionsGoogleSignInOutcome>
ManualSignInOutcome(Engine::World::Task<NimboBootstrap::GoogleManualSignInResult> attempt)
{
    const NimboBootstrap::GoogleManualSignInResult result = co_await attempt;
    co_return OptionsGoogleSignInOutcome{ManualSignInStatusName(result.Status()), result.Error()};
}

// The options popup reaches the cloud bootstrap, which outlives the boot scene, for its manual Google sign-in.
std::optional<Engine::World::Task<OptionsGoogleSignInOutcome>> StartManualGoogleSignIn()
{
    auto* nimbo = Engine::World::FindFirst<NimboBootstrap>(Engine::World::Inactive::Include);
    // An empty optional means that there is no bootstrap to ask, which the caller can tell apart
    // from an attempt that ran and failed.
    if (nimbo == nullptr)
        return std::nullopt;
    return ManualSignInOutcome(nimbo->SignInWithGooglePlayGamesManuallyAsync());
}

// Next on the victory popup opens the room's own pre-level summary of the next level, over the level: through the
// popup manager when there is one (its close reaches the end screen), else straight on the level's popup canvas.
EndScreenController::Services::PreLevelShown
ShowNextLevelSummary(const EndScreenController::Services::PreLevelRequest& request,
                     std::function<void(int32_t result)> onClosed)
{
    using Shown = EndScreenController::Services::PreLevelShown;
    // The template is checked before any data is built: with no room popup registered, the caller
    // gets None and nothing has been opened.
    if (!Engine::World::Templates::IsRegistered(RoomScene::PreLevelPopupTemplate))
        return Shown::None;
    Engine::World::Template* popupTemplate = Engine::World::Templates::Get(RoomScene::PreLevelPopupTemplate);
    if (popupTemplate == nullptr)
        return Shown::None;
    // Built once and used by both routes below, so the summary shows the same level, time, rules
    // and booster counts whichever way it is opened.
    const PreLevelSummaryData context =
        PreLevelSummaryData::Build(request.levelId, request.timeSeconds, request.primaryRule, request.secondaryRule,
                                   request.timeExtendCount, request.timeStopCount, request.autoShelfCount);
    // The active root is preferred; the wider search also finds a root that is currently inactive.
    // With no root, or a root without a popup manager, the canvas route further down is taken.
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    if (root == nullptr)
        root = Engine::World::FindFirst<DIVovoziDozo::UI::UICoreRoot>(Engine::World::Inactive::Include);
    if (auto* popups = root != nullptr ? root->PopupManager() : nullptr)
    {
        // The close callback is moved into the lambda because the popup closes long after this
        // function has returned. The result is passed on as a plain integer, and an empty callback
        // is allowed.
        popups->ShowPopup(popupTemplate, context,
                          [onClosed = std::move(onClosed)](DIVovoziDozo::UI::UIPopupResult result)
                          {
                              if (onClosed)
                                  onClosed(static_cast<int32_t>(result));
                          });
        return Shown::Popup;
    }
    Engine::UI::Canvas* parent = nullptr;
    // Looks for the level's popup canvas by name without regard to case, so "CanvasPopup" and
    // "canvasPopup" both match. The first match wins, inactive canvases included.
    for (auto* canvas : Engine::World::FindAll<Engine::UI::Canvas>(Engine::World::Inactive::Include))
    {
        std::string name = canvas->Object().Name();
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII letters.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "canvaspopup")
        {
            parent = canvas;
            break;
        }
    }
    // With no canvas of that name, the first canvas found by the default search serves as parent;
    // if there is none either, the caller gets None.
    if (parent == nullptr)
        parent = Engine::World::FindFirst<Engine::UI::Canvas>();
    if (parent == nullptr)
        return Shown::None;
    SceneObject& instance = Engine::World::Instantiate(*popupTemplate, &parent->Transform(), false);
    instance.SetActive(true);
    if (auto* view = instance.GetComponent<PreLevelSummaryView>())
        view->Show(context);
    // Moved to the end of the siblings so that the summary is drawn over what the canvas already
    // holds.
    instance.Transform().MoveToLastSibling();
    // Fallback tells the caller that the summary is open without a popup manager; onClosed is not
    // called on this route.
    return Shown::Fallback;
}

} // namespace

// Call this before the Boot scene is loaded, since BuildBoot reads the flag while it builds the
// controller.
void GameScenes::SetBootContinuesToGameplay(bool continues)
{
    BootContinuesToGameplay() = continues;
}

void GameScenes::Register()
{
    Engine::World::Scenes::Register(BootScene, &BuildBoot);
    Engine::World::Scenes::Register(IntermezzoScene, &BuildIntermezzo);
    Engine::World::Scenes::Register(MainScene, &BuildMain);
    PlaygroundScenes::RegisterTypes();
    PlaygroundScenes::RegisterTools();
    // The lambda drops the scene argument that the registry passes, because the playground
    // builders take none.
    Engine::World::Scenes::Register(PlaygroundScenes::ConfigSceneName,
                                    [](Engine::World::Scene&) { PlaygroundScenes::BuildConfigScene(); });
    Engine::World::Scenes::Register(PlaygroundScenes::LevelSceneName,
                                    [](Engine::World::Scene&) { PlaygroundScenes::BuildLevelScene(); });
    EnvironmentPreviewScene::Register();
    SceneBootController::SetHomeRefreshHandler(&RefreshHome);
    OptionsScreenController::SetGoogleSignIn(&StartManualGoogleSignIn);
    // CurrentServices gives access to the live service table, so this replaces one entry and
    // leaves the others as they are.
    EndScreenController::CurrentServices().showPreLevelSummary = &ShowNextLevelSummary;
}

} // namespace QLX::Playground
