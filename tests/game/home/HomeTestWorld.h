/*
 * Runs the home's code without a real device or scene, by driving a test host frame by frame.
 * Building a HomeTestWorld clears the shared statics, installs the server and UI, starts the host
 * and, by default, signs a player in; its destructor uninstalls the server and clears the statics
 * again. Tests then load scenes and step frames, and asynchronous work moves on only while the
 * host is stepped. FakeRoom answers the room hooks from plain fields, and has to be installed
 * after the world is built because the constructor resets HomeSceneLinks.
 */
#pragma once

#include "framework/audio/AudioTypes.h"
#include "framework/audio/IAudioService.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/sceneflow/SceneReadyGate.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/ads/AdsVantorInputBlocker.h"
#include "game/home/HomeModule.h"
#include "game/home/HomeSceneLinks.h"
#include "game/home/OptionsScreenController.h"
#include "game/rooms/RoomHooks.h"
#include "game/serverhost/ServerHost.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "platform/app/App.h"
#include "platform/app/TestHost.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Task.h"
#include "platform/l10n/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground::Testing
{

// The audio service as the options popup sees it: one volume per channel, each change counted.
class FakeAudioService : public DIVovoziDozo::Audio::IAudioService
{
  public:
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override { co_return; }
    void PlayMusic(const std::string&, const DIVovoziDozo::Audio::AudioPlaybackOptions&) override {}
    void StopMusic(float) override {}
    DIVovoziDozo::Audio::AudioHandle PlaySfx(const std::string&, DIVovoziDozo::Audio::AudioChannel,
                                             const DIVovoziDozo::Audio::AudioPlaybackOptions&) override
    {
        return {};
    }
    // Counts every call, even one that sets the volume a channel already has, so a test can tell a
    // repeated write from none.
    void SetVolume(DIVovoziDozo::Audio::AudioChannel channel, float volume) override
    {
        volumes[channel] = volume;
        ++changes;
    }
    // A channel that was never set reads as full volume, 1.0. The lookup uses find, so reading
    // adds no entry and volumes holds just the channels that were written.
    float GetVolume(DIVovoziDozo::Audio::AudioChannel channel) const override
    {
        auto found = volumes.find(channel);
        return found == volumes.end() ? 1.0f : found->second;
    }
    void SetMuted(DIVovoziDozo::Audio::AudioChannel, bool) override {}
    bool IsMuted(DIVovoziDozo::Audio::AudioChannel) const override { return false; }
    bool TryGetEntry(const std::string&, DIVovoziDozo::Audio::AudioEntry&) override { return false; }
    bool RegisterRuntimeEntry(const DIVovoziDozo::Audio::AudioEntry&, bool) override { return false; }

    std::map<DIVovoziDozo::Audio::AudioChannel, float> volumes;
    int changes = 0;
};

// A headless world for the home: the test host (fresh data folder, preferences and cloud), the game server in the
// embedded cloud (a development one by default), a player signed in, the UI core root the boot scene leaves
// behind, and the home's statics forgotten.
class HomeTestWorld
{
  public:
    // The order matters: statics are cleared before anything is installed, and the server, UI and
    // home types are in place before the host runs its first scene. With signIn false, the world
    // is left without the cloud initialised here and without a player.
    explicit HomeTestWorld(bool developmentServer = true, bool signIn = true)
    {
        ResetStatics();
        ServerHostOptions options;
        options.development = developmentServer;
        ServerHost::Install(options);
        Engine::UI::UiSystem::Install();
        HomeModule::RegisterTypes();
        // The first scene is empty because MakeUiRoot builds the UI root by hand once the host is
        // running.
        Engine::World::Scenes::Register("HomeTestBoot", [](Engine::World::Scene&) {});
        host.Start("HomeTestBoot");
        host.Step();
        MakeUiRoot();
        if (signIn)
        {
            // Initialisation is stepped to its end before sign-in starts, as the two calls are not
            // made to overlap.
            StepUntil(Engine::Cloud::Cloud::InitializeAsync({}));
            StepUntil(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        }
    }
    // The body runs before the members are destroyed, so the host still exists while the server is
    // uninstalled and the statics are cleared.
    ~HomeTestWorld()
    {
        ServerHost::Uninstall();
        ResetStatics();
    }
    // A copy would run the destructor a second time and uninstall the process-wide server under
    // the world still in use.
    HomeTestWorld(const HomeTestWorld&) = delete;
    HomeTestWorld& operator=(const HomeTestWorld&) = delete;

    // Called at both ends of a world's life, so state left by an earlier test does not leak in and
    // this one leaves none behind. A new static that the home keeps needs its reset added here.
    static void ResetStatics()
    {
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::UI::UICoreRoot::ResetState();
        PlayerStateCache::ResetForTests();
        Runtime::LevelProgressRuntime::ResetForTests();
        HomeSceneLinks::ResetForTests();
        RoomHooks::ResetState();
        OptionsScreenController::SetGoogleSignIn({});
        AdsVantorInputBlocker::ResetForTests();
        Engine::App::App::ResetForTests();
    }

    void Step(int frames = 1) { host.Step(frames); }

    // Steps one frame at a time and stops as soon as the task completes; a task already complete
    // costs no frame. Result() is called even when maxFrames runs out.
    void StepUntil(const Engine::World::Task<>& task, int maxFrames = 120)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        task.Result();
    }

    // Like StepUntil, but it also records a test failure if the task is still unfinished, and it
    // hands back the result. decltype(auto) keeps the exact type Result() gives, reference
    // included.
    template <class T> decltype(auto) Await(const Engine::World::Task<T>& task, int maxFrames = 120)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        // EXPECT does not stop the function, so Result() is still called after a timeout.
        EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // The persistent UI core root the boot scene builds: navigator, popup manager, four layers.
    void MakeUiRoot()
    {
        // The object stays inactive until both the navigator and the popup manager are assigned,
        // so it is switched on only when fully wired. The frame stepped afterwards lets it start.
        auto& object = Engine::World::SceneObject::Create("UICoreRoot");
        object.SetActive(false);
        root = object.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
        root->_screenNavigator = object.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
        root->_popupManager = object.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
        object.SetActive(true);
        host.Step();
    }

    // Dereferences root, so it depends on MakeUiRoot having run, which the constructor sees to.
    DIVovoziDozo::UI::UIPopupManager& Popups() { return *root->PopupManager(); }

    // Loads a scene named `name` built by `builder` and steps until its components have started.
    void LoadScene(const std::string& name, std::function<void()> builder,
                   Engine::World::LoadSceneMode mode = Engine::World::LoadSceneMode::Single)
    {
        Engine::World::Scenes::Register(name,
                                        [builder = std::move(builder)](Engine::World::Scene&)
                                        {
                                            // Calling an empty std::function would throw, so a
                                            // missing builder simply gives an empty scene.
                                            if (builder)
                                                builder();
                                        });
        // The returned task is not awaited; the two frames stepped next are what carry the load
        // and the components' start.
        Engine::World::Scenes::LoadAsync(name, mode);
        host.Step(2);
    }

    // The player's stars on the server, as a finished match reports them.
    void GiveStars(const std::vector<std::pair<int32_t, int32_t>>& stars)
    {
        std::vector<ProgressDelta> deltas;
        for (const auto& [level, count] : stars)
        {
            ProgressDelta delta;
            delta.levelId = level;
            delta.stars = count;
            deltas.push_back(delta);
        }
        // Each call takes a fresh match id, stars-1 then stars-2, so two grants in one world are
        // reported as different matches.
        auto answer = Await(CloudCodeApi::ApplyMatchDeltasAsync("stars-" + std::to_string(++matches), 0, {}, deltas));
        // A fatal assertion leaves only this function; the calling test carries on with its next
        // line.
        ASSERT_TRUE(answer.has_value());
    }

    // Expects the save to finish without a single frame being stepped, which is why it can be
    // static and needs no host.
    static void SaveLocal(const Runtime::LevelProgressData& progress, bool replaceLevels = false)
    {
        auto task = Runtime::LevelProgressStore::SaveAsync(progress, {}, replaceLevels);
        EXPECT_TRUE(task.IsCompleted());
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    Engine::App::TestHost host;
    // A plain pointer to a component on the scene object; this class never deletes it.
    DIVovoziDozo::UI::UICoreRoot* root = nullptr;
    int matches = 0;
};

// The room variant switcher and level selector as the room module would report them.
struct FakeRoom
{
    // Empty means that no variant is active, until Apply or the test sets one.
    std::optional<HomeRoomVariant> active;
    int32_t requiredPerEnvironment = 0;
    bool selector = false;
    bool selectorInitialized = false;
    int ensureCalls = 0;
    int playPresses = 0;
    int indicators = 0;
    std::vector<HomeRoomVariant> variants;
    std::vector<int32_t> nodeIds;
    // A handler's position here is its subscription's identity, so entries must not be erased or
    // moved.
    std::vector<HomeSceneLinks::VariantHandler> handlers;

    // The hooks capture this and read the fields when called, so a test may change a field after
    // installing. The object must therefore stay in place for as long as the hooks can be called.
    // Without the switcher, its hooks are left as they were, not cleared.
    void Install(bool withSwitcher = true)
    {
        auto& room = HomeSceneLinks::RoomHooks();
        room.selectorPresent = [this]() { return selector; };
        room.selectorInitialized = [this]() { return selectorInitialized; };
        // Initialisation succeeds at once, within the call, so selectorInitialized is already true
        // when the caller looks next.
        room.ensureSelectorInitialized = [this]()
        {
            ++ensureCalls;
            selectorInitialized = true;
        };
        room.playPressed = [this]() { ++playPresses; };
        room.allVariants = [this]() { return variants; };
        room.shelfNodeLevelIds = [this]() { return nodeIds; };
        if (!withSwitcher)
            return;
        room.switcherPresent = []() { return true; };
        room.tryGetActiveVariant = [this]() { return active; };
        room.currentVariant = [this]() { return active; };
        room.requiredStarsPerEnvironment = [this]() { return requiredPerEnvironment; };
        room.refreshGateIndicators = [this]() { return indicators; };
        room.subscribeVariantApplied = [this](HomeSceneLinks::VariantHandler handler)
        {
            handlers.push_back(std::move(handler));
            const size_t at = handlers.size() - 1;
            // Unsubscribing empties the slot and keeps it. With three handlers, dropping the one
            // at 1 leaves the third at 2, where its own unsubscribe expects it; erasing would
            // shift it to 1.
            return std::function<void()>([this, at]() { handlers[at] = nullptr; });
        };
    }

    // The active variant changes before the handlers run, so a handler that asks the hooks for it
    // already gets the new one. Emptied slots are skipped.
    void Apply(const HomeRoomVariant& variant)
    {
        active = variant;
        for (auto& handler : handlers)
            if (handler)
                handler(variant);
    }
};

// Returns the lines that begin with the tag and contain the fragment, in log order, so a test can
// count them and not just check that one exists.
inline std::vector<std::string> GateLines(const Engine::Core::Log::ScopedCapture& log, const std::string& fragment)
{
    std::vector<std::string> out;
    for (const auto& entry : log.Entries())
        if (entry.text.find("[BOOT_TLM]") == 0 && entry.text.find(fragment) != std::string::npos)
            out.push_back(entry.text);
    return out;
}

} // namespace QLX::Playground::Testing
