#pragma once

#include "framework/records/AppState.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

#include <memory>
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

namespace QLX::Playground
{

class NimboBootstrap;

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

    static const Engine::Core::FieldList& Fields();

    // Authored settings.
    Engine::World::Ref<DIVovoziDozo::SceneFlow::SceneFlowBootstrap> sceneFlowBootstrap;
    Engine::World::Ref<Engine::UI::RichTextLabel> statusLabel;
    AppState nextState = AppState::Home;
    bool loadProgressAfterLogin = true;
    std::string defaultSlotName = "Profile 1";
    bool forceGuestOnLoginFailure = true;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    Engine::World::Routine BootRoutine();
    Engine::World::Routine InitializeNimboRoutine();
    Engine::World::Routine SignInAnonymouslyRoutine();
    Engine::World::Routine SignInRoutine();
    Engine::World::Routine SignInWithExternalNimboRoutine();
    Engine::World::Routine HandleExternalLoginFailure(std::string provider, std::string error);
    Engine::World::Routine EnsureGuestCoreSignInRoutine(bool forceGuestService);
    std::shared_ptr<DIVovoziDozo::Services::Auth::IAuthService> ReplaceAuthServiceWithGuest();
    void DisableCloudSyncUntilExternalLogin();
    void RequestNextState();

    void Trace(const std::string& step, const std::string& details = {}) const;
    void TraceWarn(const std::string& step, const std::string& details = {}) const;

    std::string _bootTraceId;
    Engine::World::Ref<NimboBootstrap> _nimbo;
    bool _externalNimboLinked = false;
    bool _coreAuthSignedIn = false;
    std::string _pendingDisplayName;
    std::string _lastLoadedPayload;
    bool _bootStarted = false;
    bool _bootFinished = false;
};

} // namespace QLX::Playground
