#pragma once

#include "framework/records/AppState.h"
#include "game/state/LevelProgressData.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/playgames/SignInStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class RichTextLabel;
}
namespace DIVovoziDozo::SceneFlow
{
class SceneFlowBootstrap;
}
namespace DIVovoziDozo::Services::Auth
{
class GuestAuthService;
class IAuthService;
} // namespace DIVovoziDozo::Services::Auth

namespace Engine::Cloud
{
class RemoteConfig;
}
namespace QLX::Playground::UI
{
class BootLoginFailurePopup;
}

namespace QLX::Playground
{

class NimboBootstrap;

// The update gate's answer: whether the boot stops, the two builds, where the store is and why.
class ForceUpdateDecision
{
  public:
    ForceUpdateDecision(bool shouldBlock, std::int32_t localBuild, std::int32_t requiredBuild, std::string storeUrl,
                        std::string reason);
    static ForceUpdateDecision Allow(std::int32_t localBuild, std::string reason);
    static ForceUpdateDecision Block(std::int32_t localBuild, std::int32_t requiredBuild, std::string storeUrl,
                                     std::string reason);

    bool ShouldBlock() const { return _shouldBlock; }
    std::int32_t LocalBuild() const { return _localBuild; }
    std::int32_t RequiredBuild() const { return _requiredBuild; }
    const std::string& StoreUrl() const { return _storeUrl; }
    const std::string& Reason() const { return _reason; }

  private:
    bool _shouldBlock;
    std::int32_t _localBuild;
    std::int32_t _requiredBuild;
    std::string _storeUrl;
    std::string _reason;
};

// The boot scene's own start-up, run once the framework's boot components and the cloud bootstrap are in the
// scene: a status text, the cloud services, the sign-in (with a guest fallback), and finally one scene-flow request
// for the first real state. One routine, each step a child routine run to its end; a sign-in failure never stops
// it. Every step writes an auth-flow log line with a snapshot of the sign-in state and a boot trace line, so one
// line tells where the boot stands.
class SceneBootController : public Engine::World::Component
{
  public:
    using AppState = DIVovoziDozo::SceneFlow::AppState;
    static constexpr const char* TraceSource = "SceneBootController";
    static constexpr const char* MigratedKey = "Quillmere.CloudSave.Migrated.v1";

    SceneBootController();
    ~SceneBootController() override;

    // Raised once per boot when the progress step ends, with the active slot's raw payload.
    Engine::Core::Event<const std::string&> SaveDataLoaded;
    const std::string& LastLoadedPayload() const { return _lastLoadedPayload; }

    // Writes the text into the status label when one is set.
    void SetStatusLabel(const std::string& message);
    void LogAuthFlowInfo(const std::string& step, const std::string& message);
    void LogAuthFlowWarn(const std::string& step, const std::string& message);
    std::string BuildAuthStateSnapshot() const;
    static std::string BuildNimboAuthSnapshot();

    bool CoreAuthSignedIn() const { return _coreAuthSignedIn; }
    bool ExternalNimboLinked() const { return _externalNimboLinked; }
    const std::string& PendingDisplayName() const { return _pendingDisplayName; }
    const std::string& BootTraceId() const { return _bootTraceId; }
    // The boot routine has run to its end (or stopped at the update gate).
    bool IsBootFinished() const { return _bootFinished; }

    // The progress the boot works with (local, or clean on a first cloud login, or the background refresh's).
    const std::optional<Runtime::LevelProgressData>& BootProgress() const { return _bootProgress; }
    // The background refresh from the server started by the progress step; it outlives the boot routine.
    const Engine::World::Task<>& CloudRefreshTask() const { return _cloudRefresh; }
    // Starts the background refresh unless one is still running.
    void StartCloudProgressRefresh();
    // The trimmed cloud player id; empty when not signed in.
    static std::string ResolveSignedInPlayerId();

    // How a finished background refresh reaches the home screen, which registers itself here when it exists.
    // Called only while the boot controller that started the refresh still exists.
    static void SetHomeRefreshHandler(std::function<void()> handler);

    // The update gate's pieces.
    Engine::World::Task<ForceUpdateDecision> EvaluateMandatoryUpdateAsync();
    std::string BuildMandatoryUpdateMessage(const ForceUpdateDecision& decision) const;
    // "android", "ios", "editor" or "other".
    static std::string ResolveRemotePlatformName();
    static std::int32_t ResolveLocalBuildNumber();
    // The package's version code through the Android bridge; 0 without one or when it cannot be read.
    static std::int32_t TryGetAndroidBuildNumber();
    static std::int32_t ParseBuildNumber(const std::string& raw);
    std::int32_t ResolveMinSupportedBuild(const Engine::Cloud::RemoteConfig* config) const;
    std::string ResolveStoreUrl(const Engine::Cloud::RemoteConfig* config) const;
    static bool ReadRemoteBool(const Engine::Cloud::RemoteConfig* config, const std::string& key, bool fallback);
    static std::int32_t ReadRemoteInt(const Engine::Cloud::RemoteConfig* config, const std::string& key,
                                      std::int32_t fallback);
    static std::string ReadRemoteString(const Engine::Cloud::RemoteConfig* config, const std::string& key,
                                        const std::string& fallback);
    bool MandatoryUpdateBlocked() const { return _mandatoryUpdateBlocked; }
    bool MandatoryUpdateActionTriggered() const { return _mandatoryUpdateActionTriggered; }
    // The popup's buttons: the first one quits, later ones do nothing.
    void HandleMandatoryUpdateAction();

    static const Engine::Core::FieldList& Fields();

    // Authored settings.
    Engine::World::Ref<DIVovoziDozo::SceneFlow::SceneFlowBootstrap> sceneFlowBootstrap;
    Engine::World::Ref<Engine::UI::RichTextLabel> statusLabel;
    AppState nextState = AppState::Home;
    bool loadProgressAfterLogin = true;
    std::string defaultSlotName = "Profile 1";
    bool forceGuestOnLoginFailure = true;
    bool enforceMandatoryUpdate = true;
    bool blockWhenRemoteConfigUnavailable = false;
    std::string forceUpdateEnabledKey = "force_update_enabled";
    std::string minSupportedBuildAndroidKey = "min_supported_build_android";
    std::string minSupportedBuildIosKey = "min_supported_build_ios";
    std::string storeUrlAndroidKey = "store_url_android";
    std::string storeUrlIosKey = "store_url_ios";
    std::string fallbackStoreUrlAndroid;
    std::string fallbackStoreUrlIos;
    std::string forceUpdateMessageTable = "QuillmereQuest_UI";
    std::string forceUpdateMessageKey = "Update_Text";
    Engine::World::Ref<UI::BootLoginFailurePopup> forceUpdatePopup;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    Engine::World::Routine BootRoutine();
    Engine::World::Routine InitializeNimboRoutine();
    Engine::World::Routine SignInAnonymouslyRoutine();
    Engine::World::Routine TryAutoGooglePlayGamesLinkRoutine();
    Engine::World::Task<Engine::PlayGames::SignInStatus> AutoAuthenticateGooglePlayGamesAsync();
    Engine::World::Routine SignInRoutine();
    Engine::World::Routine SignInWithExternalNimboRoutine();
    Engine::World::Routine HandleExternalLoginFailure(std::string provider, std::string error);
    Engine::World::Routine EnsureGuestCoreSignInRoutine(bool forceGuestService);
    std::shared_ptr<DIVovoziDozo::Services::Auth::IAuthService> ReplaceAuthServiceWithGuest();
    Engine::World::Routine EnforceMandatoryUpdateRoutine();
    Engine::World::Routine ResolveMandatoryUpdatePopupMessageRoutine(ForceUpdateDecision decision,
                                                                     std::function<void(std::string)> onResolved);
    void ApplyMandatoryUpdateDecision(const ForceUpdateDecision& decision, const std::string& popupMessage);
    void ShowMandatoryUpdatePopup(const ForceUpdateDecision& decision, std::string popupMessage);
    void QuitApplicationForMandatoryUpdate();
    Engine::World::Routine SyncCloudIfNeededRoutine();
    Engine::World::Routine LoadProgressRoutine(bool startCloudRefresh);
    Engine::World::Routine EnsureCleanStateForFirstCloudLoginRoutine(bool mirrorHydrated);
    Engine::World::Routine PersistPendingDisplayNameRoutine();
    Engine::World::Routine PersistDisplayNameRoutine(std::string displayName);
    Engine::World::Routine ApplySavedOptionsRoutine();
    Engine::World::Routine ApplyLocaleOptionRoutine(std::string localeCode);
    void ApplyAudioOptions(const Runtime::LevelProgressData& data);
    Runtime::LevelProgressData& ResolveLocalProgress();
    static Engine::World::Task<> RefreshProgressFromCloudAsync(Engine::World::Ref<SceneBootController> self);
    template <class T> Engine::World::Routine WaitForTask(Engine::World::Task<T> task, std::string context);
    void DisableCloudSyncUntilExternalLogin();
    void EnsureLettraSettingsOnBoot();
    void ApplyFmodBusPreferencesOnBoot();
    void RequestNextState();

    void Trace(const std::string& step, const std::string& details = {}) const;
    void TraceWarn(const std::string& step, const std::string& details = {}) const;

    std::string _bootTraceId;
    Engine::World::Ref<NimboBootstrap> _nimbo;
    bool _externalNimboLinked = false;
    bool _coreAuthSignedIn = false;
    std::string _pendingDisplayName;
    std::string _lastLoadedPayload;
    std::optional<Runtime::LevelProgressData> _bootProgress;
    Engine::World::Task<> _cloudRefresh;
    bool _mandatoryUpdateBlocked = false;
    bool _mandatoryUpdateActionTriggered = false;
    bool _bootStarted = false;
    bool _bootFinished = false;
};

} // namespace QLX::Playground
