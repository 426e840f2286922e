#pragma once

#include "BootTestWorld.h"

#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/ui/UIModule.h"
#include "game/boot/GameScenes.h"
#include "game/boot/SceneBootController.h"

namespace QLX::Playground::Testing
{

using DIVovoziDozo::EventBus;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent;
using Engine::Core::Log;

// The steps of one source's trace lines, in order.
inline std::vector<std::string> StepsOf(const Log::ScopedCapture& log, const std::string& source)
{
    std::vector<std::string> steps;
    for (const auto& entry : log.Entries())
    {
        if (entry.text.rfind("[BOOT_TLM]", 0) != 0 || entry.text.find("source=" + source + " ") == std::string::npos)
            continue;
        const size_t at = entry.text.find(" step=") + 6;
        const size_t end = entry.text.find(' ', at);
        steps.push_back(entry.text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return steps;
}

// Auth-flow log lines (not their trace twins) holding the fragment.
inline size_t AuthFlowLines(const Log::ScopedCapture& log, const std::string& fragment)
{
    size_t count = 0;
    for (const auto& entry : log.Entries())
        if (entry.text.rfind("[AUTH_FLOW]#", 0) == 0 && entry.text.find(fragment) != std::string::npos)
            ++count;
    return count;
}

// Counts the scene-flow requests published while it lives.
struct RequestRecorder
{
    RequestRecorder()
    {
        token = EventBus::Subscribe<SceneTransitionRequestEvent>([this](const SceneTransitionRequestEvent& e)
                                                                 { requests.push_back(e.TargetState()); });
    }
    ~RequestRecorder() { EventBus::Unsubscribe<SceneTransitionRequestEvent>(token); }
    RequestRecorder(const RequestRecorder&) = delete;
    RequestRecorder& operator=(const RequestRecorder&) = delete;
    std::vector<AppState> requests;
    Engine::Core::Subscription token;
};

// The game's whole Boot scene with every module the game registers, run headless on the test host.
class GameBootWorld
{
  public:
    GameBootWorld()
    {
        BootTestWorld::ResetStatics();
        DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::ResetState();
        DIVovoziDozo::CoreModule::RegisterTypes();
        DIVovoziDozo::BootModule::RegisterTypes();
        DIVovoziDozo::Services::ServicesModule::RegisterTypes();
        DIVovoziDozo::Services::Auth::GooglePlayGamesModule::RegisterTypes();
        DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
        DIVovoziDozo::UI::UIModule::RegisterTypes();
        DIVovoziDozo::Audio::AudioModule::RegisterTypes();
        GameBootModule::RegisterTypes();
        GameScenes::Register();
    }
    ~GameBootWorld()
    {
        DIVovoziDozo::SceneFlow::SceneFlowBootstrap::ClearRequiredServices();
        BootTestWorld::ResetStatics();
    }

    // Steps until the active scene is `scene` (at most `maxFrames`); whether it got there.
    bool StepUntilScene(const std::string& scene, int maxFrames = 900)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (Engine::World::Scenes::Active().Name() == scene)
                return true;
            host.Step();
        }
        return Engine::World::Scenes::Active().Name() == scene;
    }

    Engine::App::TestHost host;
};

// A controller made at run time in a plain test scene, beside a cloud bootstrap; its settings set before it goes
// live. No scene-flow host unless the row gives one.
inline SceneBootController* CreateController(const std::function<void(SceneBootController&)>& configure = {})
{
    auto& object = Engine::World::SceneObject::Create("SceneBootController");
    object.SetActive(false);
    auto* controller = object.AddComponent<SceneBootController>();
    if (configure)
        configure(*controller);
    object.SetActive(true);
    return controller;
}

// Steps until the boot routine has ended, or the app quit and took the controller with its scene.
inline bool RunToEnd(BootTestWorld& world, SceneBootController& controller, int maxFrames = 300)
{
    const Engine::World::Ref<SceneBootController> alive(&controller);
    for (int i = 0; i < maxFrames && alive.Get() != nullptr && !controller.IsBootFinished(); ++i)
        world.Step();
    return alive.Get() == nullptr || controller.IsBootFinished();
}

inline bool InOrder(const std::vector<std::string>& all, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& step : all)
        if (at < wanted.size() && step == wanted[at])
            ++at;
    return at == wanted.size();
}

} // namespace QLX::Playground::Testing
