#pragma once

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/ServicesModule.h"
#include "framework/services/auth/ExternalAuthToken.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/IExternalAuthTokenProvider.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "game/boot/GameBootModule.h"
#include "game/boot/NimboBootstrap.h"
#include "game/play/BoosterEconomyConfigProvider.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/shared/EconomyProgressSync.h"
#include "game/state/PlayerStateCache.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/CloudProject.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Task.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/playgames/ServerAuthCode.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace QLX::Playground::Testing
{

namespace Auth = DIVovoziDozo::Services::Auth;

// The remote values of the rows below; the authored scoring asset starts from 50/30/15/5.
inline const char* kRemoteConfig = R"({"settings":{"reward_win_3_stars":80,"reward_win_2_stars":-5,
  "reward_win_1_star":0,"ads_interstitial_cooldown_seconds":90},"overrides":[]})";

// A Google Play Games (or Game Center) sign-in service as the cloud bootstrap sees it: each token request takes the
// next answer of its list (the last one repeats).
class FakeExternalAuth : public Auth::IAuthService, public Auth::IExternalAuthTokenProvider
{
  public:
    enum class Answer
    {
        // A fresh one-time server code for `account`.
        Code,
        Empty,
        Throws,
        // A Game Center token with the four credential fields, `salt` as given.
        GameCenter,
    };
    enum class SignInOutcome
    {
        Success,
        Cancelled,
        Fails,
    };

    explicit FakeExternalAuth(std::string account, Auth::AuthProvider provider = Auth::AuthProvider::GooglePlayGames)
        : account(std::move(account)), provider(provider)
    {
    }

    Auth::PlayerIdentityPtr Current() const override { return current; }
    bool IsAvailable() override { return available; }
    Engine::World::Task<Auth::PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken) override
    {
        ++signIns;
        if (signInGate)
            co_await *signInGate;
        if (signInOutcome == SignInOutcome::Cancelled)
            throw Engine::Core::OperationCanceledError("The player closed the dialog.");
        if (signInOutcome == SignInOutcome::Fails)
            throw Engine::Core::InvalidOperationError("Play Games is not signed in.");
        current = std::make_shared<Auth::PlayerIdentity>(account, "Reader", "", provider, true);
        co_return current;
    }
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken) override
    {
        current = nullptr;
        co_return;
    }
    Auth::AuthProvider Provider() const override { return provider; }
    Engine::World::Task<Auth::ExternalAuthToken> GetExternalAuthTokenAsync(Engine::World::CancellationToken) override
    {
        ++tokenRequests;
        Answer answer = answers.empty() ? Answer::Code : answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        switch (answer)
        {
        case Answer::Throws:
            throw Engine::Core::InvalidOperationError("Server access refused.");
        case Answer::Empty:
            co_return Auth::ExternalAuthToken(provider, "");
        case Answer::GameCenter:
            co_return Auth::ExternalAuthToken(Auth::AuthProvider::GameCenter, "signature-" + account, account,
                                              "https://example.test/key.cer", salt, 1710072000);
        case Answer::Code:
            break;
        }
        co_return Auth::ExternalAuthToken(provider, Engine::PlayGames::ServerAuthCode::Issue(account));
    }

    std::string account;
    Auth::AuthProvider provider;
    std::deque<Answer> answers;
    std::string salt = "salt";
    bool available = true;
    SignInOutcome signInOutcome = SignInOutcome::Success;
    std::shared_ptr<Engine::World::Task<>> signInGate;
    Auth::PlayerIdentityPtr current;
    int tokenRequests = 0;
    int signIns = 0;
};

// A headless world for the boot area: the test host (fresh data folder, preferences and cloud), an empty bus and
// registry, the framework services' and the boot module's types registered and their statics forgotten, the
// remote configuration of the rows, and a boot scene to put the bootstrap in.
class BootTestWorld
{
  public:
    static constexpr const char* kAuthCodeKey = "cloudboot-test-code-key";

    BootTestWorld()
    {
        ResetStatics();
        DIVovoziDozo::Services::ServicesModule::RegisterTypes();
        GameBootModule::RegisterTypes();
        Engine::PlayGames::PlayGamesStandIn::SetAuthCodeKey(kAuthCodeKey);
        Engine::Cloud::CloudProject::SetRemoteConfiguration(kRemoteConfig);
        Engine::World::Scenes::Register("Boot", [](Engine::World::Scene&) {});
        host.Start("Boot");
        host.Step();
        scoring = Engine::Assets::Asset::Create<ScoringConfig>();
        boosters = Engine::Assets::Asset::Create<BoostersConfig>();
    }
    ~BootTestWorld() { ResetStatics(); }
    BootTestWorld(const BootTestWorld&) = delete;
    BootTestWorld& operator=(const BootTestWorld&) = delete;

    static void ResetStatics()
    {
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::Services::ServicesModule::ResetStatics();
        GameBootModule::ResetStatics();
        NimboBootstrap::ResetSlotsForTests();
        EconomyProgressSync::ResetForTests();
        BoosterEconomyConfigProvider::ResetForTests();
        PlayerStateCache::ResetForTests();
    }

    void Step(int frames = 1) { host.Step(frames); }

    template <class T> decltype(auto) Await(const Engine::World::Task<T>& task, int maxFrames = 60)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // A bootstrap made at run time, its settings set before it goes live as the scene would author them. Its
    // creation starts the initialisation.
    NimboBootstrap* CreateBootstrap(const std::function<void(NimboBootstrap&)>& configure = {})
    {
        auto& object = Engine::World::SceneObject::Create("NimboBootstrap");
        object.SetActive(false);
        auto* boot = object.AddComponent<NimboBootstrap>();
        boot->scoringConfig = scoring.Get();
        boot->boostersConfig = boosters.Get();
        if (configure)
            configure(*boot);
        object.SetActive(true);
        return boot;
    }

    // The bootstrap's own start, run to its end.
    NimboBootstrap* StartBootstrap(const std::function<void(NimboBootstrap&)>& configure = {})
    {
        NimboBootstrap* boot = CreateBootstrap(configure);
        Await(boot->InitializeIfNeededAsync(false));
        return boot;
    }

    void StartCloudSignedIn()
    {
        Await(Engine::Cloud::Cloud::InitializeAsync({}));
        Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    }

    static int Fetches() { return Engine::Cloud::CloudFaults::CallCount("RemoteConfig.Fetch"); }

    template <class T> static std::shared_ptr<T> Registered()
    {
        std::shared_ptr<T> found;
        DIVovoziDozo::ServicesLocator::TryGet(found);
        return found;
    }

    Engine::App::TestHost host;
    Engine::Assets::AssetRef<ScoringConfig> scoring;
    Engine::Assets::AssetRef<BoostersConfig> boosters;
};

// The account `account` is linked to a first anonymous player, who then leaves the device with its credentials;
// a second anonymous player is signed in. Gives the first player's id.
inline std::string LinkAccountToAnotherPlayer(BootTestWorld& world, const std::string& account)
{
    world.StartCloudSignedIn();
    const std::string owner = Engine::Cloud::Auth::PlayerId();
    world.Await(Engine::Cloud::Auth::LinkWithGooglePlayGamesAsync(Engine::PlayGames::ServerAuthCode::Issue(account)));
    Engine::Cloud::Auth::SignOut(true);
    return owner;
}

inline std::vector<std::string> LinesWith(const Engine::Core::Log::ScopedCapture& log, const std::string& fragment)
{
    std::vector<std::string> out;
    for (const auto& entry : log.Entries())
        if (entry.text.find(fragment) != std::string::npos)
            out.push_back(entry.text);
    return out;
}

// The steps of the bootstrap's trace lines, in order.
inline std::vector<std::string> TraceSteps(const Engine::Core::Log::ScopedCapture& log)
{
    std::vector<std::string> steps;
    for (const auto& entry : log.Entries())
    {
        if (entry.text.rfind("[BOOT_TLM]", 0) != 0 || entry.text.find("source=NimboBootstrap ") == std::string::npos)
            continue;
        const size_t at = entry.text.find(" step=") + 6;
        const size_t end = entry.text.find(' ', at);
        steps.push_back(entry.text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return steps;
}

inline bool HasStep(const Engine::Core::Log::ScopedCapture& log, const std::string& step)
{
    for (const std::string& s : TraceSteps(log))
        if (s == step)
            return true;
    return false;
}

} // namespace QLX::Playground::Testing
