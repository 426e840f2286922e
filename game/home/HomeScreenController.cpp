/*
 * Drives the home HUD: it fills the coin, star, name and ads labels, wires the buttons, opens
 * popups and animates the Play button and the coin counter. On enable it shows figures from local
 * progress, then a refresh coroutine resolves the active room variant, loads progress, saves a
 * changed star total and shows the figures again. A finished refresh is also what starts the daily
 * popup routine. A newly applied variant or a remove-ads purchase restarts the refresh. The
 * refresh, daily and count-up coroutines each keep a handle that is stopped before a new one
 * starts, and disabling the home stops all three.
 */
#include "game/home/HomeScreenController.h"

#include "framework/core/ServicesLocator.h"
#include "framework/ui/UICanvasLayer.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIPopupModalScope.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/ads/AdsVantorInputBlocker.h"
#include "game/play/GameplayExitPopup.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/app/App.h"
#include "platform/cloud/Auth.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/WebRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <set>

namespace QLX::Playground
{

using DIVovoziDozo::UI::UICoreRoot;
using DIVovoziDozo::UI::UIPopupManager;
using Engine::Core::Format;
using Engine::Core::Log;
using Engine::World::Inactive;
using Engine::World::Routine;
using Engine::World::SceneObject;
namespace Wait = Engine::World::Wait;
namespace Strings = Engine::Core::Strings;

namespace
{
constexpr const char* kTag = "[HomeScreenController] ";

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

// Writes the same format that IsTodayUtc parses, so a stored date can be compared as text.
std::string TodayUtc()
{
    return Engine::Core::Clock::UtcNow().ToString(HomeScreenController::DailyPopupDateFormat);
}

// Exactly "yyyy-MM-dd" and equal to today's UTC date.
bool IsTodayUtc(const std::string& text)
{
    Engine::Core::DateTime parsed;
    if (!Engine::Core::DateTime::TryParseExact(text, HomeScreenController::DailyPopupDateFormat, parsed))
        return false;
    return parsed.ToString(HomeScreenController::DailyPopupDateFormat) == TodayUtc();
}

// Precondition: the task has finished. What is neither faulted nor canceled reads as "completed",
// so a task still running would too.
std::string TaskStatusText(const Engine::World::detail::TaskBase& task)
{
    if (task.IsFaulted())
        return "faulted";
    if (task.IsCanceled())
        return "canceled";
    return "completed";
}

// Gives "none" when the task carries no exception, so the log can call this for a successful save
// as well.
std::string TaskErrorText(const Engine::World::detail::TaskBase& task)
{
    auto error = task.Exception();
    if (!error)
        return "none";
    return error->BaseError().Message();
}
} // namespace

HomeScreenController::HomeScreenController() = default;
HomeScreenController::~HomeScreenController() = default;

const Engine::Core::FieldList& HomeScreenController::Fields()
{
    using H = HomeScreenController;
    // Built on the first call and then shared by all instances. The keys are plain strings, so
    // renaming a member doesn't rename its key.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<H>()
            .Add("playerNameLabel", &H::playerNameLabel)
            .Add("coinsLabel", &H::coinsLabel)
            .Add("totalStarsGlobalLabel", &H::totalStarsGlobalLabel)
            .Add("totalStarsLabel", &H::totalStarsLabel)
            .Add("starsOwnedLabel", &H::starsOwnedLabel)
            .Add("starsFillAnchor", &H::starsFillAnchor)
            .Add("unlockDoorMarker", &H::unlockDoorMarker)
            .Add("avatarImage", &H::avatarImage)
            .Add("adsStatusLabel", &H::adsStatusLabel)
            .Add("playButton", &H::playButton)
            .Add("playButtonName", &H::playButtonName)
            .Add("playHideDuration", &H::playHideDuration)
            .Add("playShowDuration", &H::playShowDuration)
            .Add("playPopScale", &H::playPopScale)
            .Add("playPopRatio", &H::playPopRatio)
            .Add("settingsButton", &H::settingsButton)
            .Add("optionsPopupPrefab", &H::optionsPopupPrefab)
            .Add("mapButton", &H::mapButton)
            .Add("mapScreenId", &H::mapScreenId)
            .Add("shopButton", &H::shopButton)
            .Add("storePopupPrefab", &H::storePopupPrefab)
            .Add("dailyPopupPrefab", &H::dailyPopupPrefab)
            .Add("autoOpenDailyPopupOnHomeEnter", &H::autoOpenDailyPopupOnHomeEnter)
            .Add("dailyPopupOpenDelaySeconds", &H::dailyPopupOpenDelaySeconds)
            .Add("dailyPopupOpenRetryDurationSeconds", &H::dailyPopupOpenRetryDurationSeconds)
            .Add("quitButton", &H::quitButton)
            .Add("quitPopupPrefab", &H::quitPopupPrefab)
            .Add("quitPopupCanvas", &H::quitPopupCanvas)
            .Add("quitConfirmButtonName", &H::quitConfirmButtonName)
            .Add("quitCancelButtonName", &H::quitCancelButtonName)
            .Add("enableEnvironmentGateLogs", &H::enableEnvironmentGateLogs)
            .Add("coinsStepPrimaryVfx", &H::coinsStepPrimaryVfx)
            .Add("coinsStepSecondaryVfx", &H::coinsStepSecondaryVfx)
            .Add("coinsStepAmount", &H::coinsStepAmount)
            .Add("coinsStepDelaySeconds", &H::coinsStepDelaySeconds);
    return list;
}

// ---- lifecycle ----

void HomeScreenController::OnEnable()
{
    // Base for ElapsedSinceEnable. The snapshot numbers restart with it, while _refreshSequence
    // isn't reset here and goes on counting.
    _homeEnabledAtRealtime = Engine::World::Time::RealSinceStart();
    _localSnapshotSequence = 0;
    Runtime::BootTraceDiagnostics::Mark(
        TraceSource, "HOME_ON_ENABLE",
        Format("autoOpenDaily={0} playButtonAssigned={1} mapButtonAssigned={2} shopButtonAssigned={3}",
               Bool(autoOpenDailyPopupOnHomeEnter), Bool(playButton.Get() != nullptr), Bool(mapButton.Get() != nullptr),
               Bool(shopButton.Get() != nullptr)),
        this);
    BindButtons();
    BindVariantSwitcher();
    ResolveCoinStepEffects();
    ApplyBackdropStyle();
    // Removing the held subscription first keeps a repeated enable from handling a purchase twice.
    // The callback holds a Ref and not a bare pointer, so an update that arrives after the
    // controller is gone does nothing.
    UI::Store::StorePurchaseEvents::Purchased().Remove(_purchaseSubscription);
    _purchaseSubscription = UI::Store::StorePurchaseEvents::Purchased().Add(
        [self = Engine::World::Ref<HomeScreenController>(this)](const UI::Store::StorePurchaseUpdate& update)
        {
            if (HomeScreenController* home = self.Get())
                home->HandlePurchase(update);
        });
    // The local figures go up before the refresh has waited for anything; a successful refresh
    // then replaces them.
    ApplyLocalSnapshotImmediate();
    RestartRefresh();
}

void HomeScreenController::OnDisable()
{
    Runtime::BootTraceDiagnostics::Mark(TraceSource, "HOME_ON_DISABLE", "Home screen disabled.", this);
    StopRefresh();
    UnbindButtons();
    UnbindVariantSwitcher();
    UI::Store::StorePurchaseEvents::Purchased().Remove(_purchaseSubscription);
    _purchaseSubscription = {};
    StopDailyPopupAutoOpenRoutine();
    // A count-up cut off here leaves _displayedCoins at the last step shown, and the next
    // ApplyCoinsValue goes on from that number.
    if (_countUpRoutine.IsRunning())
        StopRoutine(_countUpRoutine);
    _countUpRoutine = {};
}

void HomeScreenController::OnDestroy()
{
    // OnDisable leaves the Play tween alone; it is killed here or by the next hide or show.
    KillPlayTween();
}

// Asks more than the enabled flag: the object must also be active in the hierarchy and not waiting
// to be destroyed. Each StartRoutine call in this class sits behind this check.
bool HomeScreenController::IsActiveAndEnabled() const
{
    return Enabled() && Object().ActiveInHierarchy() && !IsPendingDestroy();
}

float HomeScreenController::ElapsedSinceEnable() const
{
    return std::max(0.0f, Engine::World::Time::RealSinceStart() - _homeEnabledAtRealtime);
}

void HomeScreenController::GateMessage(const std::string& message)
{
    // The boot trace gets the message in any case; the flag governs only the copy in the log.
    Runtime::BootTraceDiagnostics::Mark(TraceSource, "HOME_GATE", message, this);
    if (enableEnvironmentGateLogs)
        Log::Info("[HomeGateFlow] " + message, this);
}

// ---- buttons ----

Engine::UI::Button* HomeScreenController::FindButtonByName(const std::string& name) const
{
    // A blank name finds nothing. The search below takes in inactive children and ignores case,
    // and the first match wins when several buttons share a name.
    if (Strings::IsNullOrWhiteSpace(name))
        return nullptr;
    for (auto* button : Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
        if (Strings::Equals(button->Object().Name(), name, Engine::Core::StringComparison::OrdinalIgnoreCase))
            return button;
    return nullptr;
}

// The four table buttons share one path: keep an assigned reference, else look it up by name, else
// warn and go on with the next. The quit button stands apart: it has no name to fall back on, and
// on iOS it is hidden instead of bound.
void HomeScreenController::BindButtons()
{
    struct Binding
    {
        // Points at the member itself, so a button found by name is written back and UnbindButtons
        // later reaches the same one.
        Engine::World::Ref<Engine::UI::Button>* field;
        std::string name;
        const char* missing;
        void (HomeScreenController::*handler)();
    };
    const Binding bindings[] = {
        {&playButton, playButtonName, "Play button not found.", &HomeScreenController::RequestPlay},
        {&settingsButton, "settings Button", "settings Button not found.", &HomeScreenController::OpenOptions},
        {&mapButton, "mappa", "Map button not found.", &HomeScreenController::OpenMap},
        {&shopButton, "Shop", "Shop button not found.", &HomeScreenController::OpenStore},
    };
    for (const auto& binding : bindings)
    {
        if (binding.field->Get() == nullptr)
            *binding.field = FindButtonByName(binding.name);
        Engine::UI::Button* button = binding.field->Get();
        if (button == nullptr)
        {
            Log::Warning(std::string(kTag) + binding.missing, this);
            continue;
        }
        // Removing before adding keeps a single listener when the home is enabled again; with two,
        // one click would run the handler twice.
        button->OnClick().RemoveListener(this, binding.handler);
        button->OnClick().AddListener(this, binding.handler);
    }
    if (Engine::UI::Button* quit = quitButton.Get())
    {
        if (Engine::App::App::Platform() == Engine::App::AppPlatform::iOS)
        {
            quit->Object().SetActive(false);
        }
        else
        {
            quit->OnClick().RemoveListener(this, &HomeScreenController::OpenQuitPopup);
            quit->OnClick().AddListener(this, &HomeScreenController::OpenQuitPopup);
        }
    }
}

// Mirrors BindButtons handler by handler. A button added there needs its line here too, or its
// listener outlives the disable.
void HomeScreenController::UnbindButtons()
{
    if (auto* b = playButton.Get())
        b->OnClick().RemoveListener(this, &HomeScreenController::RequestPlay);
    if (auto* b = settingsButton.Get())
        b->OnClick().RemoveListener(this, &HomeScreenController::OpenOptions);
    if (auto* b = mapButton.Get())
        b->OnClick().RemoveListener(this, &HomeScreenController::OpenMap);
    if (auto* b = shopButton.Get())
        b->OnClick().RemoveListener(this, &HomeScreenController::OpenStore);
    if (auto* b = quitButton.Get())
        b->OnClick().RemoveListener(this, &HomeScreenController::OpenQuitPopup);
}

// Three gates come before the start: the input blocker, an open popup, and a room selector to take
// the press. The start itself is left to the playPressed hook. A missing UI root counts as "no
// popup open" and doesn't stop the press.
void HomeScreenController::RequestPlay()
{
    if (AdsVantorInputBlocker::IsBlocked())
        return;
    UICoreRoot* root = UICoreRoot::Active();
    if (root != nullptr && root->PopupManager() != nullptr && root->PopupManager()->HasOpenPopup())
        return;
    const auto& room = HomeSceneLinks::RoomHooks();
    // Each hook is tested before it is called, since calling an empty std::function throws.
    if (!room.selectorPresent || !room.selectorPresent() || !room.playPressed)
    {
        Log::Warning(std::string(kTag) + "RoomLevelSelector not found. Cannot start play.", this);
        return;
    }
    room.playPressed();
}

// Unlike RequestPlay and OpenMap, this doesn't ask whether a popup is open; the request goes to
// the popup manager either way. OpenStore takes the same path with its own prefab.
void HomeScreenController::OpenOptions()
{
    if (AdsVantorInputBlocker::IsBlocked())
        return;
    UICoreRoot* root = UICoreRoot::Active();
    if (root == nullptr || root->PopupManager() == nullptr)
    {
        Log::Warning(std::string(kTag) + "UICore popup manager not available.", this);
        return;
    }
    if (optionsPopupPrefab.Get() == nullptr)
    {
        Log::Warning(std::string(kTag) + "Options popup prefab not assigned.", this);
        return;
    }
    root->PopupManager()->ShowPopup(optionsPopupPrefab.Get());
}

void HomeScreenController::OpenStore()
{
    if (AdsVantorInputBlocker::IsBlocked())
        return;
    UICoreRoot* root = UICoreRoot::Active();
    if (root == nullptr || root->PopupManager() == nullptr)
    {
        Log::Warning(std::string(kTag) + "UICore popup manager not available.", this);
        return;
    }
    if (storePopupPrefab.Get() == nullptr)
    {
        Log::Warning(std::string(kTag) + "Store popup prefab not assigned.", this);
        return;
    }
    root->PopupManager()->ShowPopup(storePopupPrefab.Get());
}

void HomeScreenController::OpenMap()
{
    if (AdsVantorInputBlocker::IsBlocked())
        return;
    UICoreRoot* root = UICoreRoot::Active();
    // Tested before the navigator, so a map press under an open popup is dropped without a
    // warning.
    if (root != nullptr && root->PopupManager() != nullptr && root->PopupManager()->HasOpenPopup())
        return;
    if (root == nullptr || root->Navigator() == nullptr)
    {
        Log::Warning(std::string(kTag) + "UICore navigator not available.", this);
        return;
    }
    root->Navigator()->ShowScreen(mapScreenId, true, {}, true);
}

// Instantiates the popup directly and not through ShowPopup, so it has to find a parent, attach
// the modal backdrop and remember the instance by itself. While that instance lives, another press
// does nothing.
void HomeScreenController::OpenQuitPopup()
{
    if (AdsVantorInputBlocker::IsBlocked())
        return;
    // An instance waiting to be destroyed may still be reachable through the Ref, so it is tested
    // apart; it no longer counts as open.
    if (_activeQuitPopup.Get() != nullptr && !_activeQuitPopup->IsPendingDestroy())
        return;
    const Engine::World::Template* prefab = quitPopupPrefab.Get();
    if (prefab == nullptr)
    {
        Log::Warning(std::string(kTag) + "Quit popup prefab not assigned.", this);
        return;
    }
    Engine::UI::UiRect* parent = ResolvePopupParent();
    if (parent == nullptr)
    {
        Log::Warning(std::string(kTag) + "Popup parent not found; cannot open quit popup.", this);
        return;
    }
    SceneObject& instance = Engine::World::Instantiate(*prefab, parent, false);
    instance.SetActive(true);
    AttachModalBackdrop(instance);
    _activeQuitPopup = &instance;
    auto* kit = instance.GetComponent<Engine::UI::KitPopup>();
    // Added and configured before Open, so the button names and the QuitApp action are in place
    // when the popup appears.
    auto* exitPopup = instance.AddComponent<GameplayExitPopup>();
    exitPopup->Configure(kit, nullptr, nullptr, DIVovoziDozo::SceneFlow::AppState::Home, false, false, nullptr, false,
                         quitConfirmButtonName, quitCancelButtonName, ExitAction::QuitApp);
    if (kit == nullptr)
    {
        Log::Warning(std::string(kTag) + "Popup component not found on quit popup instance.", this);
        return;
    }
    kit->Open();
}

// Goes from the most specific parent to the least: the assigned canvas, the popup layer of the UI
// root, a canvas above this object, then the first active canvas found. Null comes back only when
// all four fail, and the quit and daily popups then warn and don't open.
Engine::UI::UiRect* HomeScreenController::ResolvePopupParent() const
{
    if (auto* canvas = quitPopupCanvas.Get())
        return &Engine::UI::UiRect::Ensure(canvas->Object());
    if (UICoreRoot* root = UICoreRoot::Active())
        if (auto* layer = root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Popup))
            return layer;
    if (auto* canvas = Object().GetInParent<Engine::UI::Canvas>(Inactive::Include))
        return &Engine::UI::UiRect::Ensure(canvas->Object());
    if (auto* canvas = Engine::World::FindFirst<Engine::UI::Canvas>(Inactive::Exclude))
        return &Engine::UI::UiRect::Ensure(canvas->Object());
    return nullptr;
}

// Turns off the popup's own background and ties the instance to the popup manager through a modal
// scope. Without a manager it returns first, so the popup keeps its background.
void HomeScreenController::AttachModalBackdrop(SceneObject& instance)
{
    UICoreRoot* root = UICoreRoot::Active();
    if (root == nullptr || root->PopupManager() == nullptr)
        return;
    if (auto* kit = instance.GetComponent<Engine::UI::KitPopup>())
        kit->SetBackground(false);
    // A scope the template already carries is reused, so a second one isn't added.
    auto* scope = instance.GetComponent<DIVovoziDozo::UI::UIPopupModalScope>();
    if (scope == nullptr)
        scope = instance.AddComponent<DIVovoziDozo::UI::UIPopupModalScope>();
    if (scope != nullptr)
        scope->Initialize(root->PopupManager());
}

// The quit popup is tested by itself because it is instantiated outside ShowPopup. Either kind
// holds the daily popup back.
bool HomeScreenController::IsBlockingPopupOpen() const
{
    if (_activeQuitPopup.Get() != nullptr && !_activeQuitPopup->IsPendingDestroy())
        return true;
    UICoreRoot* root = UICoreRoot::Active();
    return root != nullptr && root->PopupManager() != nullptr && root->PopupManager()->HasOpenPopup();
}

// Called from OnEnable. If no popup manager exists at that moment, the style isn't applied until
// the home is enabled again.
void HomeScreenController::ApplyBackdropStyle()
{
    UICoreRoot* root = UICoreRoot::Active();
    if (root == nullptr || root->PopupManager() == nullptr)
        return;
    root->PopupManager()->SetBackdropStyle(&popupBackdropStyle);
}

// ---- environment switcher ----

void HomeScreenController::BindVariantSwitcher()
{
    const auto& room = HomeSceneLinks::RoomHooks();
    if (!room.switcherPresent || !room.switcherPresent())
    {
        GateMessage("BindVariantSwitcher failed. switcher not found.");
        return;
    }
    // Dropping an earlier subscription first keeps one applied variant from being handled twice.
    UnbindVariantSwitcher();
    _switcherBound = true;
    if (room.subscribeVariantApplied)
    {
        Engine::World::Ref<HomeScreenController> self(this);
        _variantUnsubscribe = room.subscribeVariantApplied(
            [self](const std::optional<HomeRoomVariant>& variant)
            {
                if (HomeScreenController* home = self.Get())
                    home->HandleVariantApplied(variant);
            });
    }
    GateMessage(Format("BindVariantSwitcher success. switcherInstance={0}.", "RoomVariantSwitcher"));
}

void HomeScreenController::UnbindVariantSwitcher()
{
    if (_variantUnsubscribe)
        _variantUnsubscribe();
    // Cleared so that a second call does nothing: BindVariantSwitcher and OnDisable both come
    // through here.
    _variantUnsubscribe = {};
}

void HomeScreenController::HandleVariantApplied(const std::optional<HomeRoomVariant>& variant)
{
    GateMessage("VariantApplied received. variant='" + (variant ? variant->id : std::string("null")) + "'.");
    // The same pair as on enable: local figures for the new variant at once, then a fresh load.
    // The restart also stops a refresh still running for the previous variant, whose figures could
    // otherwise overwrite the new ones.
    ApplyLocalSnapshotImmediate();
    RestartRefresh();
}

std::string HomeScreenController::FormatVariant(const std::optional<HomeRoomVariant>& variant)
{
    if (!variant)
        return "null";
    return Format("id='{0}' range={1}-{2}", variant->id, variant->startLevel, variant->endLevel);
}

// Both ends of the range belong to it, and ids begin at 1. A range of 0 to 3 gives 1, 2, 3. A
// range of 5 to 2 has its end raised to the start and gives just 5. So only a missing variant
// gives an empty list, and RefreshRoutine reads an empty list that way.
std::vector<int32_t> HomeScreenController::BuildLevelIds(const std::optional<HomeRoomVariant>& variant)
{
    std::vector<int32_t> ids;
    if (!variant)
        return ids;
    const int32_t start = std::max(1, variant->startLevel);
    const int32_t end = std::max(start, variant->endLevel);
    for (int32_t id = start; id <= end; ++id)
        ids.push_back(id);
    return ids;
}

// A level adds 0 to 3 stars whatever its entry says: entries of 2, 5 and -1 add up to 2 + 3 + 0 =
// 5.
int32_t HomeScreenController::SumStars(const Runtime::LevelProgressData& progress, const std::vector<int32_t>& levelIds)
{
    int32_t sum = 0;
    for (int32_t id : levelIds)
        sum += std::clamp(progress.GetStars(id), 0, 3);
    return std::max(0, sum);
}

// Gives the stars needed for the next environment as a fraction of the bar. A positive requirement
// from the switcher wins over the variant's own. With maxStars at 30, a requirement of 24 puts the
// marker at 0.8 and one of 45 is held at 1. Without a variant, or with maxStars at 0 or less,
// there is no marker and no division.
std::optional<float> HomeScreenController::ComputeDoorMarker(const std::optional<HomeRoomVariant>& variant,
                                                             int32_t maxStars)
{
    if (!variant || maxStars <= 0)
        return std::nullopt;
    int32_t needed = 0;
    const auto& room = HomeSceneLinks::RoomHooks();
    const int32_t perEnvironment = room.requiredStarsPerEnvironment ? room.requiredStarsPerEnvironment() : 0;
    if (perEnvironment > 0)
        needed = perEnvironment;
    else
        needed = std::max(0, variant->requiredStarsToUnlockNext);
    return std::clamp(static_cast<float>(needed) / static_cast<float>(maxStars), 0.0f, 1.0f);
}

// ---- local snapshot ----

void HomeScreenController::ApplyLocalSnapshotImmediate()
{
    // Everything from here on runs without waiting: progress comes from LoadLocalOnly and the
    // variant is whatever the switcher can name right now. The reason text serves only the gate
    // log.
    const int32_t number = ++_localSnapshotSequence;
    const float elapsed = ElapsedSinceEnable();
    Runtime::LevelProgressData progress = Runtime::LevelProgressStore::LoadLocalOnly();

    std::string reason;
    std::optional<HomeRoomVariant> variant;
    std::optional<HomeRoomVariant> current;
    const auto& room = HomeSceneLinks::RoomHooks();
    const bool switcherFound = room.switcherPresent && room.switcherPresent();
    if (!switcherFound)
    {
        reason = "variant_switcher_missing";
    }
    else
    {
        if (room.currentVariant)
            current = room.currentVariant();
        if (room.tryGetActiveVariant)
            variant = room.tryGetActiveVariant();
        // The switcher's current variant stands in when no active one is known. It keeps its own
        // variable because the log for the empty case names both.
        if (!variant)
            variant = current;
        if (!variant)
            reason = "active_variant_unresolved";
    }

    const int32_t coins = std::max(0, progress.coins);
    const int32_t globalStars = std::max(0, progress.totalStars);
    if (variant)
    {
        const std::vector<int32_t> ids = BuildLevelIds(variant);
        const int32_t fromLevels = SumStars(progress, ids);
        const int32_t fromEnvCache = progress.GetEnvironmentStars(variant->id);
        // The floor of 1 keeps the division below defined.
        const int32_t maxStars = std::max(1, StarsPerLevel * static_cast<int32_t>(ids.size()));
        // The larger of two counts is shown, the sum over the levels or the stored environment
        // total. With 12 from the levels, 15 stored and maxStars at 30, the label reads 15 and the
        // bar is half full.
        const int32_t owned = std::max(fromLevels, fromEnvCache);
        const float fill = static_cast<float>(owned) / static_cast<float>(maxStars);
        ShowFigures(coins, globalStars, maxStars, owned, std::clamp(fill, 0.0f, 1.0f),
                    ComputeDoorMarker(variant, maxStars), progress);
        GateMessage(Format("LocalSnapshot#{0} ready elapsedSinceEnable={1:0.000}s ", number, elapsed) +
                    Format("variant={0} envLevelCount={1} ", FormatVariant(variant), ids.size()) +
                    Format("starsOwned={0} starsMax={1} ", owned, maxStars) +
                    Format("fromLevels={0} fromEnvCache={1} ", fromLevels, fromEnvCache) +
                    Format("globalStars={0}.", globalStars));
        return;
    }
    // Without a variant the two environment star labels go blank, the bar empties and the marker
    // hides, while coins, global stars and the player's name still show.
    ShowFigures(coins, globalStars, std::nullopt, std::nullopt, 0.0f, std::nullopt, progress);
    GateMessage(Format("LocalSnapshot#{0} empty reason={1} elapsedSinceEnable={2:0.000}s ", number, reason, elapsed) +
                Format("variantSwitcherFound={0} activeVariant={1} ", Bool(switcherFound), FormatVariant(variant)) +
                Format("currentVariant={0} levelsCount={1} ", switcherFound ? FormatVariant(current) : "null",
                       progress.levels.size()) +
                Format("envStarsCount={0} globalStars={1}.", progress.environmentStars.size(), globalStars));
}

// The local snapshot and the refresh both write the HUD through here, so their figures look the
// same. An absent maxStars or owned becomes an empty label and not a 0. Coins are set without
// animation, which also ends a count-up in progress.
void HomeScreenController::ShowFigures(int32_t coins, int32_t globalStars, std::optional<int32_t> maxStars,
                                       std::optional<int32_t> owned, float fill, std::optional<float> marker,
                                       const Runtime::LevelProgressData& progress)
{
    ApplyCoinsValue(coins, false);
    SetLabel(totalStarsGlobalLabel, Format("{0}", globalStars));
    SetLabel(totalStarsLabel, maxStars ? Format("{0}", *maxStars) : std::string());
    SetLabel(starsOwnedLabel, owned ? Format("{0}", *owned) : std::string());
    if (auto* bar = starsFillAnchor.Get())
        bar->SetAnchorMaxX(std::clamp(fill, 0.0f, 1.0f));
    ShowDoorMarker(marker);
    SetLabel(playerNameLabel, Strings::IsNullOrWhiteSpace(progress.displayName) ? "Player" : progress.displayName);
    SetLabel(adsStatusLabel, progress.adsRemoved ? "Ads removed" : "Ads active");
    // The avatar is visible only while it has a sprite.
    if (auto* avatar = avatarImage.Get())
        avatar->SetEnabled(avatar->GetSprite() != nullptr);
}

void HomeScreenController::ShowDoorMarker(std::optional<float> marker)
{
    Engine::UI::UiRect* rect = unlockDoorMarker.Get();
    if (rect == nullptr)
        return;
    if (!marker)
    {
        rect->Object().SetActive(false);
        return;
    }
    rect->Object().SetActive(true);
    // Both horizontal anchors get the same fraction, so the marker sits at one point of its
    // parent: 0.8 is 80 percent of the way across.
    rect->SetAnchorMinX(*marker);
    rect->SetAnchorMaxX(*marker);
}

void HomeScreenController::SetLabel(const Engine::World::Ref<Engine::UI::RichTextLabel>& label, const std::string& text)
{
    if (auto* target = label.Get())
        target->SetText(text);
}

// ---- refresh ----

void HomeScreenController::RequestRefresh()
{
    // Returning here leaves an inactive home untouched, whereas RestartRefresh would first stop a
    // running routine.
    if (!IsActiveAndEnabled())
        return;
    RestartRefresh();
}

void HomeScreenController::StopRefresh()
{
    if (_refreshRoutine.IsRunning())
        StopRoutine(_refreshRoutine);
    _refreshRoutine = {};
}

// At most one refresh runs at a time. The old one is stopped even when the home is inactive and no
// new one follows.
void HomeScreenController::RestartRefresh()
{
    StopRefresh();
    if (!IsActiveAndEnabled())
        return;
    _refreshRoutine = StartRoutine(RefreshRoutine());
}

// Works in stages: resolve the variant, load progress, work out the figures and save a changed
// environment total, then show everything. The HUD is written once, near the end, so a run stopped
// at one of its waits leaves no half-updated figures.
Routine HomeScreenController::RefreshRoutine()
{
    // Ties together the log lines of one run; a restarted run gets a new number.
    const int32_t id = ++_refreshSequence;
    const float started = Engine::World::Time::RealSinceStart();
    auto msSince = [](float since) { return (Engine::World::Time::RealSinceStart() - since) * 1000.0f; };
    GateMessage(Format("RefreshRoutine#{0} start elapsedSinceEnable={1:0.000}s.", id, ElapsedSinceEnable()));

    ResolvedVariant resolved;
    // The routine fills in a local of this coroutine, which stays alive across the wait.
    co_await ResolveActiveVariantRoutine(resolved);
    GateMessage(Format("RefreshRoutine#{0} activeVariant={1} ", id, FormatVariant(resolved.variant)) +
                Format("resolveMs={0:0}.", msSince(started)));

    const std::vector<int32_t> levelIds = BuildLevelIds(resolved.variant);
    GateMessage(Format("RefreshRoutine#{0} environmentLevelIdsCount={1}.", id, levelIds.size()));

    const float loadStarted = Engine::World::Time::RealSinceStart();
    // An empty list picks the overload without level ids, so a missing variant isn't passed on as
    // a request for zero levels.
    Engine::World::Task<Runtime::LevelProgressData> load = levelIds.empty()
                                                               ? Runtime::LevelProgressStore::LoadAsync()
                                                               : Runtime::LevelProgressStore::LoadAsync(levelIds, {});
    // Looking once per frame lets the scene go on while the load runs.
    while (!load.IsCompleted())
        co_await Wait::NextFrame();
    if (!load.IsCompletedSuccessfully())
    {
        // A failed load ends the run here. The figures already on screen stay, and neither the
        // gate lights nor the daily popup are reached.
        GateMessage(Format("RefreshRoutine#{0} loadTask failed status={1} error='{2}' ", id,
                           load.IsFaulted() ? "faulted" : "canceled", TaskErrorText(load)) +
                    Format("loadMs={0:0}.", msSince(loadStarted)));
        co_return;
    }
    Runtime::LevelProgressData progress = load.Result();
    GateMessage(Format("RefreshRoutine#{0} loadTask ok totalStars={1} ", id, progress.totalStars) +
                Format("levelsCount={0} ", progress.levels.size()) +
                Format("envStarsCount={0} ", progress.environmentStars.size()) +
                Format("loadMs={0:0}.", msSince(loadStarted)));

    const int32_t globalStars = std::max(0, progress.totalStars);
    int32_t maxStars = 0;
    int32_t owned = 0;
    std::optional<float> marker;
    if (levelIds.empty())
    {
        // Without an environment to measure, the bar covers the whole game: StarsPerLevel times
        // the levels counted, against the global star total. The marker stays empty.
        int total = 0;
        co_await CountGameLevelsRoutine(total);
        _lastCountedLevels = total;
        maxStars = std::max(0, StarsPerLevel * total);
        owned = globalStars;
        GateMessage(Format("RefreshRoutine#{0} no active variant. totalLevels={1} starsMaxForProgress={2}.", id, total,
                           maxStars));
    }
    else
    {
        maxStars = StarsPerLevel * static_cast<int32_t>(levelIds.size());
        // Only the level sum counts here; the stored total is compared with it below. The local
        // snapshot differs in that it shows the larger of the two.
        owned = SumStars(progress, levelIds);
        marker = ComputeDoorMarker(resolved.variant, maxStars);
        const std::string envId = resolved.variant->id;
        GateMessage(Format("RefreshRoutine#{0} env='{1}' starsOwnedForProgress={2} ", id, envId, owned) +
                    Format("starsMaxForProgress={0} showUnlockMarker={1} marker01={2:0.###}.", maxStars,
                           Bool(marker.has_value()), marker.value_or(0.0f)));
        // A total is stored under its environment id, so with a blank id nothing is compared or
        // saved.
        if (!Strings::IsNullOrWhiteSpace(envId))
        {
            const int32_t stored = progress.GetEnvironmentStars(envId);
            GateMessage(Format("RefreshRoutine#{0} env='{1}' storedEnvStars={2} ", id, envId, stored) +
                        Format("computedEnvStars={0}.", owned));
            // Saving only on a difference spares a write when nothing changed. A stored 10 against
            // a computed 12 saves 12, and a lower computed value is saved just the same.
            if (stored != owned)
            {
                progress.SetEnvironmentStars(envId, owned);
                GateMessage(Format("RefreshRoutine#{0} env='{1}' saving environmentStars -> {2}.", id, envId, owned));
                Engine::World::Task<> save = Runtime::LevelProgressStore::SaveAsync(progress);
                while (!save.IsCompleted())
                    co_await Wait::NextFrame();
                // A failed save is logged and no more; the run goes on and shows the computed
                // figures.
                GateMessage(Format("RefreshRoutine#{0} env='{1}' saveTask status={2} error='{3}'.", id, envId,
                                   TaskStatusText(save), TaskErrorText(save)));
            }
        }
    }

    // When no levels were found maxStars is 0, and the bar stays empty instead of dividing by it.
    const float fill = maxStars < 1 ? 0.0f : static_cast<float>(owned) / static_cast<float>(maxStars);
    ShowFigures(std::max(0, progress.coins), globalStars, maxStars, owned, std::clamp(fill, 0.0f, 1.0f), marker,
                progress);

    const auto& room = HomeSceneLinks::RoomHooks();
    // Comes after the save, so the gate lights are refreshed once the environment total is
    // settled.
    const int indicators = room.refreshGateIndicators ? room.refreshGateIndicators() : 0;
    if (indicators > 0)
        GateMessage(Format("RefreshEnvironmentGateIndicators: refreshed={0}.", indicators));
    else
        GateMessage("RefreshEnvironmentGateIndicators: no indicators found.");

    // Started from here and not from OnEnable, so a run whose load failed doesn't lead to the
    // daily popup.
    TryStartDailyPopupAfterCloudRefresh(id);
    GateMessage(Format("RefreshRoutine#{0} complete starFill01={1:0.###} ", id, std::clamp(fill, 0.0f, 1.0f)) +
                Format("starsOwnedForProgress={0} starsMaxForProgress={1}.", owned, maxStars));
}

// Hands its answer back through the reference, which must outlive the wait. The switcher may need
// some frames before it can name a variant, so both hooks are asked once per frame, for at most
// ActiveVariantResolveFrames tries. The active variant is asked for first in each try.
Routine HomeScreenController::ResolveActiveVariantRoutine(ResolvedVariant& result)
{
    const float started = Engine::World::Time::RealSinceStart();
    int waited = 0;
    const auto& room = HomeSceneLinks::RoomHooks();
    if (!room.switcherPresent || !room.switcherPresent())
    {
        result = {std::nullopt, "switcher_missing"};
    }
    else
    {
        // Set beforehand, so running out of tries needs no case of its own.
        result = {std::nullopt, "timeout_no_variant"};
        for (int attempt = 0; attempt < ActiveVariantResolveFrames; ++attempt)
        {
            if (room.tryGetActiveVariant)
                if (auto active = room.tryGetActiveVariant())
                {
                    result = {active, "try_get_active"};
                    break;
                }
            // A current variant without an id is passed over and the wait goes on.
            if (room.currentVariant)
                if (auto current = room.currentVariant(); current && !current->id.empty())
                {
                    result = {current, "current_variant"};
                    break;
                }
            // There is no wait after the last try: 3 tries would wait 2 frames.
            if (attempt + 1 >= ActiveVariantResolveFrames)
                break;
            co_await Wait::NextFrame();
            ++waited;
        }
    }
    GateMessage(Format("ResolveActiveVariant source={0} waitedFrames={1} ", result.source, waited) +
                Format("elapsedMs={0:0} ", (Engine::World::Time::RealSinceStart() - started) * 1000.0f) +
                "result=" + FormatVariant(result.variant) + ".");
}

// Counts distinct level names, one per line. Names go into a set in lower case, so "A.qlx" and
// "a.qlx" count once, and lines with another ending are left out. A CRLF pair ends a line twice;
// the empty second line is dropped by flush.
int HomeScreenController::CountManifestLevels(const std::string& manifestText)
{
    std::set<std::string> names;
    std::string line;
    auto flush = [&]()
    {
        const std::string trimmed = Strings::Trim(line);
        line.clear();
        if (!trimmed.empty() && Strings::EndsWith(trimmed, ".qlx", Engine::Core::StringComparison::OrdinalIgnoreCase))
            names.insert(Strings::ToLowerInvariant(trimmed));
    };
    for (char c : manifestText)
    {
        if (c == '\r' || c == '\n')
            flush();
        else
            line.push_back(c);
    }
    // The last line may have no line break after it, so it is flushed by hand. If it had one, the
    // buffer is empty and this adds nothing.
    flush();
    return static_cast<int>(names.size());
}

std::string HomeScreenController::ManifestUrl()
{
    std::string path = Engine::IO::Path::Combine(Engine::IO::Paths::ShippedFiles(), LevelsFolder, ManifestFileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.find("://") == std::string::npos)
        path = "file://" + path;
    return path;
}

// Asks up to four sources in turn and keeps the first count above 0: the manifest, the files in
// the level folder, the ranges of all room variants, and the shelf level nodes. A set in each of
// them keeps a duplicate from counting twice.
Routine HomeScreenController::CountGameLevelsRoutine(int& result)
{
    result = 0;
    {
        Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(ManifestUrl());
        request.Send();
        while (!request.IsDone())
            co_await Wait::NextFrame();
        if (request.Result() == Engine::IO::WebRequestResult::Success)
            result = CountManifestLevels(request.Text());
        request.Dispose();
    }
    if (result <= 0)
    {
        // A file system error counts as "no levels found", so the sources below still get their
        // turn.
        try
        {
            const std::string folder = Engine::IO::Path::Combine(Engine::IO::Paths::ShippedFiles(), LevelsFolder);
            std::set<std::string> names;
            if (Engine::IO::Directory::Exists(folder))
                for (const auto& file : Engine::IO::Directory::GetFiles(folder, "*.qlx"))
                    names.insert(Strings::ToLowerInvariant(Engine::IO::Path::GetFileName(file)));
            result = static_cast<int>(names.size());
        }
        catch (const std::exception&)
        {
            result = 0;
        }
    }
    const auto& room = HomeSceneLinks::RoomHooks();
    if (result <= 0 && room.allVariants)
    {
        // Ranges may overlap: 1 to 10 and 8 to 15 give 15 different levels, not 18.
        std::set<int32_t> ids;
        for (const auto& variant : room.allVariants())
            for (int32_t id : BuildLevelIds(variant))
                ids.insert(id);
        result = static_cast<int>(ids.size());
    }
    if (result <= 0 && room.shelfNodeLevelIds)
    {
        std::set<int32_t> ids;
        for (int32_t id : room.shelfNodeLevelIds())
            ids.insert(id);
        result = static_cast<int>(ids.size());
    }
    result = std::max(0, result);
}

// ---- daily popup auto-open ----

std::string HomeScreenController::GetDailyPopupSeenLocalKey()
{
    // The key ends in the player id, so players who share a device have separate seen dates. A
    // blank id or an exception while reading it leads to "anonymous".
    std::string playerId;
    try
    {
        playerId = Strings::Trim(Engine::Cloud::Auth::PlayerId());
    }
    catch (const std::exception&)
    {
        playerId.clear();
    }
    if (playerId.empty())
        playerId = "anonymous";
    return std::string(DailyPopupSeenLocalKeyPrefix) + playerId;
}

void HomeScreenController::MarkDailyPopupSeenTodayLocal()
{
    // A date is stored and not a flag, so the mark stops counting by itself once the UTC day
    // changes. The auto-open routine doesn't set it when it opens the popup.
    Engine::Prefs::Preferences::SetString(GetDailyPopupSeenLocalKey(), TodayUtc());
    Engine::Prefs::Preferences::Save();
}

void HomeScreenController::ClearDailyPopupSeenLocal()
{
    const std::string key = GetDailyPopupSeenLocalKey();
    // With no entry there is nothing to delete, and the write to storage is spared.
    if (!Engine::Prefs::Preferences::HasKey(key))
        return;
    Engine::Prefs::Preferences::DeleteKey(key);
    Engine::Prefs::Preferences::Save();
}

bool HomeScreenController::WasDailyPopupSeenTodayLocal()
{
    const std::string key = GetDailyPopupSeenLocalKey();
    if (!Engine::Prefs::Preferences::HasKey(key))
        return false;
    // Text in another format or a date from another day reads as not seen.
    return IsTodayUtc(Engine::Prefs::Preferences::GetString(key));
}

bool HomeScreenController::WasDailyPopupSeenTodayCloud()
{
    CloudDailyState daily;
    // Without a daily payload the answer is "not seen", so callers that need certainty have to
    // check for the payload themselves.
    if (!PlayerStateCache::TryGetDaily(daily))
        return false;
    return IsTodayUtc(daily.lastPopupSeenDateUtc);
}

// Goes on only when the player state is online and has a daily payload, since the cloud's seen
// date is one of the things that hold the popup back. A refusal for either reason also stops a
// routine left from an earlier refresh.
void HomeScreenController::TryStartDailyPopupAfterCloudRefresh(int32_t refreshId)
{
    if (!autoOpenDailyPopupOnHomeEnter)
    {
        GateMessage(Format("RefreshRoutine#{0} daily auto-open disabled.", refreshId));
        return;
    }
    if (!PlayerStateCache::IsOnline())
    {
        GateMessage(Format("RefreshRoutine#{0} daily auto-open skipped: cloud refresh not online.", refreshId));
        StopDailyPopupAutoOpenRoutine();
        return;
    }
    CloudDailyState daily;
    if (!PlayerStateCache::TryGetDaily(daily))
    {
        GateMessage(Format("RefreshRoutine#{0} daily auto-open skipped: cloud daily payload missing.", refreshId));
        StopDailyPopupAutoOpenRoutine();
        return;
    }
    StartDailyPopupAutoOpenRoutine();
}

void HomeScreenController::StartDailyPopupAutoOpenRoutine()
{
    // Stopping first means that a later refresh which gets this far starts the delay and the retry
    // time afresh.
    StopDailyPopupAutoOpenRoutine();
    if (!autoOpenDailyPopupOnHomeEnter)
    {
        GateMessage("Daily auto-open disabled.");
        return;
    }
    if (dailyPopupPrefab.Get() == nullptr)
    {
        GateMessage("Daily auto-open skipped: dailyPopupPrefab is null.");
        return;
    }
    GateMessage("Daily auto-open routine started.");
    if (IsActiveAndEnabled())
        _dailyRoutine = StartRoutine(DailyPopupAutoOpenRoutine());
}

void HomeScreenController::StopDailyPopupAutoOpenRoutine()
{
    if (_dailyRoutine.IsRunning())
        StopRoutine(_dailyRoutine);
    _dailyRoutine = {};
}

// After the delay it tries once per frame until the popup opens, turns out to be seen already, the
// home goes inactive or the retry time runs out. The time is tested after the attempt, so a limit
// of 0 still allows one try.
Routine HomeScreenController::DailyPopupAutoOpenRoutine()
{
    if (dailyPopupOpenDelaySeconds > 0.0f)
        co_await Wait::RealSeconds(dailyPopupOpenDelaySeconds);
    float elapsed = 0.0f;
    const float limit = std::max(0.0f, dailyPopupOpenRetryDurationSeconds);
    while (true)
    {
        if (!IsActiveAndEnabled())
            co_return;
        // Either record is enough: the cloud date or the date kept on this device.
        if (WasDailyPopupSeenTodayCloud() || WasDailyPopupSeenTodayLocal())
        {
            GateMessage("Daily auto-open skipped: popup already seen today.");
            co_return;
        }
        CloudDailyState daily;
        if (!PlayerStateCache::TryGetDaily(daily))
        {
            // The payload may be gone by now, so a refresh is awaited. The home's state and the
            // seen dates are then checked once more, because both may have changed during the
            // wait. The frames spent here don't count toward elapsed.
            Engine::World::Task<bool> refresh = PlayerStateCache::RefreshAsync({}, false, {}, false);
            while (!refresh.IsCompleted())
                co_await Wait::NextFrame();
            if (!IsActiveAndEnabled())
                co_return;
            if (WasDailyPopupSeenTodayCloud() || WasDailyPopupSeenTodayLocal())
            {
                GateMessage("Daily auto-open skipped after refresh: popup already seen today.");
                co_return;
            }
        }
        // The order matters: TryOpenDailyPopup creates the popup, so it must run only when input
        // is free and no other popup is open.
        if (!AdsVantorInputBlocker::IsBlocked() && !IsBlockingPopupOpen() && TryOpenDailyPopup())
        {
            GateMessage("Daily popup opened. Seen flag will be set only on successful claim.");
            co_return;
        }
        if (elapsed >= limit)
        {
            GateMessage("Daily auto-open timeout reached.");
            co_return;
        }
        co_await Wait::NextFrame();
        // Unscaled time keeps the limit running even while game time is paused or slowed.
        elapsed += Engine::World::Time::UnscaledDelta();
    }
}

// The template is checked before it is instantiated, so a wrong prefab puts nothing into the
// scene. False means "not opened", and DailyPopupAutoOpenRoutine then tries again until its time
// is up.
bool HomeScreenController::TryOpenDailyPopup()
{
    const Engine::World::Template* prefab = dailyPopupPrefab.Get();
    if (prefab == nullptr)
        return false;
    // A hook nobody filled in is treated like a template without the controller.
    const auto& check = HomeSceneLinks::StoreHooks().holdsDailyPopupController;
    if (!check || !check(prefab->Root()))
    {
        Log::Warning(std::string(kTag) + "dailyPopupPrefab does not contain DailyPopupController.", this);
        return false;
    }
    Engine::UI::UiRect* parent = ResolvePopupParent();
    if (parent == nullptr)
    {
        Log::Warning(std::string(kTag) + "Popup parent not found; cannot open daily popup.", this);
        return false;
    }
    SceneObject& instance = Engine::World::Instantiate(*prefab, parent, false);
    instance.SetActive(true);
    AttachModalBackdrop(instance);
    if (auto* kit = instance.GetComponent<Engine::UI::KitPopup>())
    {
        kit->Open();
        return true;
    }
    Log::Warning(std::string(kTag) + "Popup component not found on daily popup instance.", this);
    // The instance can't be opened without a KitPopup, and if it stayed, a retry would put another
    // one beside it.
    Engine::World::Destroy(instance);
    return false;
}

// ---- coins ----

void HomeScreenController::RefreshCoinsFromWallet()
{
    CloudWallet wallet;
    // Without a cached wallet the amount on screen stays as it is and doesn't drop to 0.
    if (!PlayerStateCache::TryGetWallet(wallet))
        return;
    ApplyCoinsValue(std::max(0, wallet.coins), false);
}

void HomeScreenController::HandlePurchase(const UI::Store::StorePurchaseUpdate& update)
{
    // The ads label is written from loaded progress, so a remove-ads purchase needs a refresh to
    // show.
    if (GameAdsProductIds::IsRemoveAdsProduct(update.PurchaseId()))
        RestartRefresh();
    // Coins of 0 or more is the new total and wins over the delta. Otherwise a non-zero delta
    // tells only that the balance changed and in which direction; the amount comes from the player
    // state cache. With Coins at -1 and a delta of 0 the counter stays as it is.
    if (update.Coins() >= 0)
        ApplyCoinsValue(update.Coins(), true);
    else if (update.CoinsDelta() != 0)
        ApplyCoinsValue(std::max(0, PlayerStateCache::GetCoins()), update.CoinsDelta() > 0);
}

// _displayedCoins holds the number on screen, and a negative value means it isn't known yet.
// Without a label the number is still kept, so a later call has a starting point.
void HomeScreenController::ApplyCoinsValue(int32_t targetCoins, bool animateIncrease)
{
    const int32_t target = std::max(0, targetCoins);
    Engine::UI::RichTextLabel* label = coinsLabel.Get();
    if (label == nullptr)
    {
        _displayedCoins = target;
        return;
    }
    // The label's own text supplies the first number, so a count-up can start from what the player
    // already sees. Text that isn't a number is replaced by the target, which leaves nothing to
    // count.
    if (_displayedCoins < 0)
    {
        int32_t shown = 0;
        if (Engine::Core::TryParseInt32(label->Text(), shown))
        {
            _displayedCoins = std::max(0, shown);
        }
        else
        {
            _displayedCoins = target;
            label->SetText(Format("{0}", target));
        }
    }
    if (_countUpRoutine.IsRunning())
        StopRoutine(_countUpRoutine);
    _countUpRoutine = {};
    // Only a rise is animated. From 50 to 80 counts up when asked to; from 80 to 50, or while the
    // home is inactive, the label jumps to the target.
    if (!animateIncrease || _displayedCoins >= target || !IsActiveAndEnabled())
    {
        _displayedCoins = target;
        label->SetText(Format("{0}", target));
        return;
    }
    _countUpRoutine = StartRoutine(CoinsCountUpRoutine(target));
}

Routine HomeScreenController::CoinsCountUpRoutine(int32_t target)
{
    target = std::max(0, target);
    // A step of 0 or less is raised to 1, or the loop below would never reach its target.
    const int32_t step = std::max(1, coinsStepAmount);
    while (coinsLabel.Get() != nullptr && _displayedCoins < target)
    {
        // The last step is cut to what is left, so the count can't pass the target: from 95 to 120
        // in steps of 10 it shows 105, 115, 120.
        _displayedCoins += std::min(step, target - _displayedCoins);
        coinsLabel->SetText(Format("{0}", _displayedCoins));
        PlayCoinStepEffects();
        // Leaving here spares the wait after the final step.
        if (_displayedCoins >= target)
            break;
        if (coinsStepDelaySeconds > 0.0f)
            co_await Wait::RealSeconds(coinsStepDelaySeconds);
        else
            co_await Wait::NextFrame();
    }
}

// Fills in only the references still unset, by object name below "CoinsCounterVFX". It returns at
// once when both are set, so it can be called on each coin step.
void HomeScreenController::ResolveCoinStepEffects()
{
    if (coinsStepPrimaryVfx.Get() != nullptr && coinsStepSecondaryVfx.Get() != nullptr)
        return;
    SceneObject* holder = Object().FindDescendant("CoinsCounterVFX", true);
    if (holder == nullptr)
        return;
    if (coinsStepPrimaryVfx.Get() == nullptr)
        if (SceneObject* child = holder->FindDescendant("PS_PulseRing"))
            if (auto* system = child->GetComponent<Engine::Anim::ParticleSystem>())
                coinsStepPrimaryVfx = system;
    if (coinsStepSecondaryVfx.Get() == nullptr)
        if (SceneObject* child = holder->FindDescendant("PS_StarsBurst"))
            if (auto* system = child->GetComponent<Engine::Anim::ParticleSystem>())
                coinsStepSecondaryVfx = system;
}

void HomeScreenController::PlayCoinStepEffects()
{
    ResolveCoinStepEffects();
    for (auto* ref : {&coinsStepPrimaryVfx, &coinsStepSecondaryVfx})
    {
        Engine::Anim::ParticleSystem* system = ref->Get();
        if (system == nullptr)
            continue;
        system->Object().SetActive(true);
        // Clearing before Play restarts the effect even while particles of the previous step are
        // still alive.
        system->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
        system->Play(true);
        // A looping system would go on emitting after the step, so a helper routine stops it one
        // frame later.
        if (system->Main().loop && IsActiveAndEnabled())
            StartRoutine(StopLoopingEmissionNextFrame(*ref));
    }
}

// Takes the Ref by value, because the routine resumes after the caller has moved on. The system is
// looked up again since it may be gone by then. StopEmitting lets the particles already out
// finish, unlike the clear before Play.
Routine HomeScreenController::StopLoopingEmissionNextFrame(Engine::World::Ref<Engine::Anim::ParticleSystem> system)
{
    co_await Wait::NextFrame();
    if (auto* live = system.Get(); live != nullptr && live->Main().loop)
        live->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmitting);
}

// ---- Play button ----

void HomeScreenController::NotifyPreLevelPopupOpened()
{
    HidePlayButton();
}

void HomeScreenController::NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult result)
{
    // Only a cancel brings the button back; after other results it stays hidden.
    if (result == DIVovoziDozo::UI::UIPopupResult::Cancel)
        ShowPlayButton();
}

void HomeScreenController::PrepareButtonVisuals()
{
    Engine::UI::Button* button = playButton.Get();
    if (button == nullptr)
        return;
    if (_playCanvasGroup.Get() == nullptr)
    {
        auto* group = button->Object().GetComponent<Engine::UI::UiGroup>();
        if (group == nullptr)
            group = button->Object().AddComponent<Engine::UI::UiGroup>();
        _playCanvasGroup = group;
    }
    // Taken once, before a tween here has touched the scale. Read later it could be zero or caught
    // in mid-pop, and the button would come back at that size.
    if (!_playRestScaleTaken)
    {
        _playRestScale = button->Object().Transform().LocalScale();
        _playRestScaleTaken = true;
    }
}

void HomeScreenController::KillPlayTween()
{
    if (_playTween.IsValid())
        _playTween.Kill(false);
    _playTween = {};
}

// Pops the button a little larger, shrinks it to zero and then switches it off. The ratio splits
// the duration: 0.3 seconds with a ratio of 0.4 gives 0.12 for the pop and 0.18 for the shrink.
void HomeScreenController::HidePlayButton()
{
    Engine::UI::Button* button = playButton.Get();
    if (button == nullptr)
        return;
    PrepareButtonVisuals();
    KillPlayTween();
    if (auto* group = _playCanvasGroup.Get())
    {
        // Puts back what the callback of an earlier hide switched off. Input goes off again only
        // when this tween completes.
        group->SetAlpha(1.0f);
        group->SetBlocksRaycasts(true);
        group->SetInteractable(true);
    }
    button->SetInteractable(true);
    const float phase1 = std::max(0.0f, playHideDuration * playPopRatio);
    const float phase2 = std::max(0.0f, playHideDuration - phase1);
    // Held between 1 and 1.2, so the first phase can't shrink the button or blow it up.
    const float overshoot = std::clamp(playPopScale, 1.0f, 1.2f);
    Engine::World::Transform& transform = button->Object().Transform();
    _playTween = Engine::Tween::Tweens::NewSequence();
    // A pop of zero length is left out and the sequence goes straight to the shrink.
    if (phase1 > 0.0f)
        _playTween.Append(
            Engine::Tween::Tweens::Scale(transform, _playRestScale * overshoot, phase1).SetEase(playHidePopEase));
    _playTween.Append(Engine::Tween::Tweens::Scale(transform, Engine::Math::Vector3(0.0f, 0.0f, 0.0f), phase2)
                          .SetEase(playHideShrinkEase));
    _playTween.UseUnscaledTime(true);
    Engine::World::Ref<HomeScreenController> self(this);
    _playTween.OnComplete(
        [self]()
        {
            // The controller and the button are looked up again, since either may have been
            // destroyed while the tween ran.
            HomeScreenController* home = self.Get();
            if (home == nullptr)
                return;
            if (Engine::UI::Button* b = home->playButton.Get())
            {
                b->SetInteractable(false);
                if (auto* group = home->_playCanvasGroup.Get())
                {
                    group->SetBlocksRaycasts(false);
                    group->SetInteractable(false);
                }
                b->Object().SetActive(false);
            }
        });
}

// The reverse of HidePlayButton: from zero the button grows past its rest scale and settles on it.
// With a rest scale of 1 and a pop scale of 1.1 it goes 0, 1.1, 1.
void HomeScreenController::ShowPlayButton()
{
    Engine::UI::Button* button = playButton.Get();
    if (button == nullptr)
        return;
    // Has to come before the scale is set to zero below, or a first call would take zero as the
    // rest scale.
    PrepareButtonVisuals();
    // A hide still running would otherwise reach its callback and switch the button off again.
    KillPlayTween();
    button->Object().SetActive(true);
    Engine::World::Transform& transform = button->Object().Transform();
    transform.SetLocalScale(Engine::Math::Vector3(0.0f, 0.0f, 0.0f));
    if (auto* group = _playCanvasGroup.Get())
    {
        // The callback of a finished hide left the group and the button without input, so both are
        // switched on again before the button grows.
        group->SetAlpha(1.0f);
        group->SetBlocksRaycasts(true);
        group->SetInteractable(true);
    }
    button->SetInteractable(true);
    const float phase1 = std::max(0.0f, playShowDuration * playPopRatio);
    const float phase2 = std::max(0.0f, playShowDuration - phase1);
    const float overshoot = std::clamp(playPopScale, 1.0f, 1.2f);
    _playTween = Engine::Tween::Tweens::NewSequence();
    if (phase1 > 0.0f)
        _playTween.Append(
            Engine::Tween::Tweens::Scale(transform, _playRestScale * overshoot, phase1).SetEase(playShowGrowEase));
    _playTween.Append(Engine::Tween::Tweens::Scale(transform, _playRestScale, phase2).SetEase(playShowSettleEase));
    _playTween.UseUnscaledTime(true);
}

} // namespace QLX::Playground
