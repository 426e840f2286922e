/*
 * Supplies both the inputs of a scene-flow test and the means to observe its result. Definitions
 * made by State go into a config made by MakeConfig, and the controller under test then reports
 * through two separate channels: FlowRecorder listens on the event bus, while RecordingHandler,
 * found through its registered type name, writes to a static log. Call ResetFrameworkStatics
 * before creating a recorder, so that its subscriptions are made on the bus after the reset.
 * StepUntilDone supplies the frames that a pending task needs.
 */
#pragma once

// Small builders shared by the scene-flow tests: scenes by name, configurations, a recorder of every scene-flow
// record and a state hook that logs its calls.

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/records/AppState.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionFailedEvent.h"
#include "framework/records/SceneTransitionProgressEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "framework/sceneflow/IAppStateHandler.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Format.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Task.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DIVovoziDozo::SceneFlow::Testing
{

// A scene that holds one root object named after it.
inline void RegisterPlainScene(const std::string& name)
{
    // The name is captured by copy because the registered builder outlives this call, and the
    // argument is often a temporary string.
    Engine::World::Scenes::Register(name, [name](Engine::World::Scene&) { Engine::World::SceneObject::Create(name); });
}

// Fills in only the state and the scene name. Interlude, additive, deferral and hook settings keep
// their defaults until the caller changes them.
inline SceneFlowStateDefinition State(AppState state, std::string scene)
{
    SceneFlowStateDefinition definition;
    definition.state = state;
    definition.sceneName = std::move(scene);
    return definition;
}

// Checks nothing, so a config whose initial state is not among its states can be built; a test
// uses one to provoke the refusal.
inline Engine::Assets::AssetRef<SceneFlowConfig> MakeConfig(AppState initial,
                                                            std::vector<SceneFlowStateDefinition> states)
{
    auto config = Engine::Assets::Asset::Create<SceneFlowConfig>();
    config->SetInitialState(initial);
    config->SetStates(std::move(states));
    return config;
}

// Every scene-flow record as one line, in the order delivered. Progress lines are kept apart from the others so
// tables can compare the order of the transition records without the loader's frame-dependent reports.
class FlowRecorder
{
  public:
    // The callbacks capture this, so the recorder must stay at one address while it is subscribed.
    // The fixtures hold it in a unique_ptr, and it should not be copied or moved.
    FlowRecorder()
    {
        EventBus::Subscribe<SceneTransitionStartedEvent>(
            [this](const SceneTransitionStartedEvent& e)
            {
                // A change from MainMenu to Home with the scene "Home" gives "Started
                // MainMenu->Home Home".
                lines.push_back(Engine::Core::Format("Started {0}->{1} {2}", AppStateName(e.From()),
                                                     AppStateName(e.To()), e.SceneName()));
            });
        EventBus::Subscribe<SceneTransitionProgressEvent>(
            [this](const SceneTransitionProgressEvent& e)
            {
                // The value and its target state are pushed together, so equal indexes in the two
                // vectors belong to the same report.
                progress.push_back(e.Progress());
                progressTargets.push_back(e.To());
                all.push_back("Progress " + AppStateName(e.To()));
            });
        EventBus::Subscribe<SceneTransitionCompletedEvent>(
            [this](const SceneTransitionCompletedEvent& e)
            { lines.push_back("Completed " + AppStateName(e.To()) + " " + e.Scene().Name()); });
        EventBus::Subscribe<SceneTransitionFailedEvent>(
            [this](const SceneTransitionFailedEvent& e)
            {
                // The suffix tells a cancellation from an error, as in "Failed MainMenu->Home
                // Cancelled (cancel)".
                lines.push_back(Engine::Core::Format("Failed {0}->{1} {2}{3}", AppStateName(e.From()),
                                                     AppStateName(e.To()), e.Reason(),
                                                     e.IsCancellation() ? " (cancel)" : ""));
            });
        EventBus::Subscribe<SceneReadyEvent>(
            [this](const SceneReadyEvent& e)
            { lines.push_back("Ready " + AppStateName(e.State()) + (e.IsTimeout() ? " (timeout)" : "")); });
    }

    // Empties the lists but keeps the subscriptions, so recording goes on with the next event.
    void Clear()
    {
        lines.clear();
        progress.clear();
        progressTargets.clear();
        all.clear();
    }

    std::vector<std::string> lines;
    std::vector<float> progress;
    std::vector<AppState> progressTargets;
    std::vector<std::string> all;
};

// A state hook that writes "Enter <scene>" / "Exit <scene>" into a log shared by every instance.
class RecordingHandler : public IAppStateHandler
{
  public:
    // Created on first use and alive until the process ends, so lines would pass from one test to
    // the next if ResetFrameworkStatics did not clear them.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    // Returns a finished task, so the hook costs no frame. The test that expects a whole
    // transition inside one call depends on this.
    Engine::World::Task<> EnterAsync(Engine::World::Scene scene, Engine::World::CancellationToken) override
    {
        Log().push_back("Enter " + scene.Name());
        return Engine::World::Task<>::CompletedTask();
    }

    Engine::World::Task<> ExitAsync(Engine::World::Scene scene, Engine::World::CancellationToken) override
    {
        Log().push_back("Exit " + scene.Name());
        return Engine::World::Task<>::CompletedTask();
    }

    // The same string has to reach both the registry and handlerTypeName, or the handler is not
    // found.
    static constexpr const char* TypeName = "Tests.SceneFlow.RecordingHandler";

    // Runs in the set-up of every controller test, so the registry has to accept the same type
    // repeatedly.
    static void Register()
    {
        Engine::Core::TypeRegistry::Register<RecordingHandler>(TypeName, "Tests.SceneFlow")
            .Bases<IAppStateHandler>()
            .Factory();
    }
};

// Steps frames until the task has finished (or the frame budget is spent).
template <class T>
void StepUntilDone(Engine::App::TestHost& host, const Engine::World::Task<T>& task, int maxFrames = 120)
{
    // A task that is already complete costs no frame. When the budget runs out the loop just ends,
    // so the caller must check the task.
    for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
        host.Step();
}

// Scene and type registrations are left in place, so a test can call this between cases without
// registering them again.
inline void ResetFrameworkStatics()
{
    EventBus::ResetForTests();
    ServicesLocator::ResetForTests();
    SceneFlowInterludeContext::ResetState();
    SceneFlowBootstrap::ClearRequiredServices();
    RecordingHandler::Log().clear();
}

} // namespace DIVovoziDozo::SceneFlow::Testing
