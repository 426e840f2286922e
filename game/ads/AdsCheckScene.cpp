/*
 * Builds a small canvas with an interstitial button, a rewarded continue button and a banner slot,
 * and drives them through AdsCheckController. Build creates the objects and fills in the
 * controller's references before activating it; OnEnable then listens to the gate and starts the
 * ads service. The banner slot is active before that service is registered, which works because
 * its anchor polls for it. Button clicks and gate events all end in SetStatus, which writes the
 * outcome to both the log and the label.
 */
#include "game/ads/AdsCheckScene.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/IAdsService.h"
#include "game/ads/AdsBannerAnchor.h"
#include "game/ads/InterstitialOrchestrator.h"
#include "game/ads/PlexoAdsService.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "platform/ads/PlaceholderAdView.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{

namespace
{

using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::Math::Color;
using Engine::World::SceneObject;

const Color kWalnut{0.23f, 0.14f, 0.09f, 1.0f};
const Color kCream{0.98f, 0.95f, 0.88f, 1.0f};
const Color kGreen{0.30f, 0.69f, 0.31f, 1.0f};
const Color kWood{0.62f, 0.42f, 0.25f, 1.0f};
const Color kBrown{0.24f, 0.16f, 0.10f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The units the desktop boot gives the ad SDK stand-in.
PlexoAdsSettings DesktopSettings()
{
    return PlexoAdsSettings("quillmere-desktop", "zqtm_android_rewarded_01", "zqtm_android_interstitial_01",
                            "zqtm_android_banner_01", "zqtm_android_rewarded", "end_screen", "main_banner", false);
}

void Build(Engine::World::Scene&)
{
    // The placeholder ads on screen in every mode, so the check's script plays the same headless and in the window.
    Engine::Ads::PlaceholderAdView::Install();
    SceneObject& root = SceneObject::Create("AdsCheckCanvas");
    root.AddComponent<Engine::UI::Canvas>();
    auto* scaler = root.AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    // Positions and sizes below are in units of this reference. The 900 wide panel, for instance,
    // leaves 90 on either side of a 1080 wide screen.
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    root.AddComponent<Engine::UI::UiRaycaster>();
    SceneObject& events = SceneObject::Create("EventSystem");
    events.AddComponent<Engine::UI::UiEventSystem>();
    events.AddComponent<Engine::UI::StandalonePointerModule>();

    SceneObject& backdrop = SceneObject::Create("Backdrop", root);
    backdrop.AddComponent<Engine::UI::Image>()->SetColor(kWalnut);
    Engine::UI::UiRect::Ensure(backdrop).StretchToFill();

    SceneObject& panel = Engine::UI::Place(root, "Panel", {0.5f, 0.55f}, {0.0f, 0.0f}, {900.0f, 1000.0f});
    panel.AddComponent<Engine::UI::Image>()->SetColor(kCream);
    SceneObject& title = Engine::UI::Place(panel, "Title", {0.5f, 1.0f}, {0.0f, -110.0f}, {820.0f, 120.0f});
    Engine::UI::AddLabel(title, "Ads check", 64.0f, true, kBrown);
    SceneObject& statusObject = Engine::UI::Place(panel, "Status", {0.5f, 0.0f}, {0.0f, 130.0f}, {840.0f, 160.0f});
    Engine::UI::TextLabel& status = Engine::UI::AddLabel(statusObject, "Level finished.", 40.0f, false, kBrown);

    Engine::UI::Button& interstitialButton =
        Engine::UI::AddButton(panel, "InterstitialButton", "Leave the level", {0.5f, 0.5f}, {0.0f, 160.0f},
                              {640.0f, 150.0f}, kWood, 48.0f, kWhite);
    Engine::UI::Button& continueButton =
        Engine::UI::AddButton(panel, "ContinueButton", "Continue (watch an ad)", {0.5f, 0.5f}, {0.0f, -60.0f},
                              {640.0f, 150.0f}, kGreen, 44.0f, kWhite);
    SceneObject& continueObject = continueButton.Object();
    // Inactive while the two components are added, so they come to life together and neither is
    // enabled before the other exists.
    continueObject.SetActive(false);
    continueObject.AddComponent<RewardedAdButton>();
    auto* gate = continueObject.AddComponent<RewardedGateButton>();
    continueObject.SetActive(true);

    // The banner's place: a strip along the bottom edge.
    SceneObject& slot = SceneObject::Create("BannerSlot", root);
    slot.SetActive(false);
    Engine::UI::UiRect& slotRect = Engine::UI::UiRect::Ensure(slot);
    // Anchored to the full width at height 0, so the anchor's automatic mode computes a middle of
    // 0 and picks the bottom.
    slotRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    slotRect.SetSizeOffset({0.0f, 150.0f});
    slot.AddComponent<AdsBannerAnchor>();
    slot.SetActive(true);

    SceneObject& controllerObject = SceneObject::Create("AdsCheckController", root);
    // OnEnable reads gate to attach its handlers and does not look again later, so the references
    // must be set before the object is activated. Enabled with an empty gate, the controller would
    // never hear of a reward.
    controllerObject.SetActive(false);
    auto* controller = controllerObject.AddComponent<AdsCheckController>();
    controller->status = &status;
    controller->gate = gate;
    controllerObject.SetActive(true);
    interstitialButton.OnClick().AddListener(controller, &AdsCheckController::ShowInterstitial);
}

} // namespace

void AdsCheckScene::Register()
{
    Engine::World::Scenes::Register(SceneName, &Build);
}

void AdsCheckController::OnEnable()
{
    // Without a gate only the listening is skipped; the ads service is still brought up for the
    // interstitial and the banner.
    if (RewardedGateButton* g = gate.Get())
    {
        g->ShowStarted.Add(this, &AdsCheckController::OnStarted);
        g->Authorized.Add(this, &AdsCheckController::OnAuthorized);
        g->onDenied.AddListener(this, &AdsCheckController::OnDenied);
    }
    EnsureAdsServiceAsync().ForgetLogged();
}

void AdsCheckController::OnDisable()
{
    // Takes off the same three handlers OnEnable put on. Left in place, they would be added again
    // on the next enable and one reward could count twice. The gate may be gone already when the
    // scene is torn down, hence the check.
    if (RewardedGateButton* g = gate.Get())
    {
        g->ShowStarted.Remove(this, &AdsCheckController::OnStarted);
        g->Authorized.Remove(this, &AdsCheckController::OnAuthorized);
        g->onDenied.RemoveListener(this, &AdsCheckController::OnDenied);
    }
}

Engine::World::Task<> AdsCheckController::EnsureAdsServiceAsync()
{
    std::shared_ptr<IAdsService> service;
    // A service that is already registered is used as it is; the desktop units apply only when
    // there is none.
    if (!DIVovoziDozo::ServicesLocator::TryGet(service))
    {
        service = std::make_shared<PlexoAdsService>(DesktopSettings());
        // Registered before the initialization is awaited, so the banner anchor's polling can find
        // the service while it is still starting.
        DIVovoziDozo::ServicesLocator::Register<IAdsService>(service);
    }
    InterstitialOrchestrator::EnsureCreated();
    co_await service->InitializeAsync({});
}

void AdsCheckController::ShowInterstitial()
{
    // The click handler cannot wait, so the task runs on its own.
    ShowInterstitialAsync().ForgetLogged();
}

Engine::World::Task<> AdsCheckController::ShowInterstitialAsync()
{
    InterstitialOrchestrator* orchestrator = InterstitialOrchestrator::GetOrCreate();
    // With no orchestrator the routine ends before the status changes, so the label keeps its
    // previous text.
    if (orchestrator == nullptr)
        co_return;
    SetStatus("Interstitial...");
    // Forced, as when the player leaves a finished environment: the check does not wait for the cooldown.
    co_await orchestrator->TryShowIfDueAsync("ads_check_level_end", "", true);
    // Written whether or not an interstitial appeared, because the result of the call is not
    // looked at. It marks the return of control, not a successful show.
    SetStatus("Back from the interstitial.");
}

void AdsCheckController::OnStarted()
{
    SetStatus("Rewarded ad...");
}

void AdsCheckController::OnAuthorized()
{
    // Counts for as long as the controller lives; disabling and enabling it does not start again
    // from zero.
    ++_continues;
    SetStatus("Continue granted (" + std::to_string(_continues) + ").");
}

void AdsCheckController::OnDenied()
{
    SetStatus("No reward: continue denied.");
}

void AdsCheckController::SetStatus(const std::string& text)
{
    // The log line comes first and does not depend on the label, so the outcome is recorded even
    // when the label no longer exists.
    Engine::Core::Log::Info("[AdsCheck] " + text, this);
    if (Engine::UI::TextLabel* label = status.Get())
        label->SetText(text);
}

} // namespace QLX::Playground
