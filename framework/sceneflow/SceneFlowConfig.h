#pragma once

#include "framework/records/AppState.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "platform/assets/Asset.h"

#include <utility>
#include <vector>

namespace DIVovoziDozo::SceneFlow
{

// The authored table of states and scenes: where the flow starts, what each state loads, and how long the flow host
// waits for the core services. A state should be listed once; when it is listed twice FindState gives the first
// entry while SceneFlowController uses the last.
class SceneFlowConfig : public Engine::Assets::Asset
{
  public:
    AppState InitialState() const { return _initialState; }
    const std::vector<SceneFlowStateDefinition>& States() const { return _states; }
    // Never below 1 s.
    float ServiceInitTimeoutSeconds() const;

    // The first entry for the state; null when none.
    const SceneFlowStateDefinition* FindState(AppState state) const;

    // For configurations built in code (tests, demos); authored ones come from JSON.
    void SetInitialState(AppState state) { _initialState = state; }
    void SetStates(std::vector<SceneFlowStateDefinition> states) { _states = std::move(states); }
    void SetServiceInitTimeoutSeconds(float seconds) { _serviceInitTimeoutSeconds = seconds; }

    static const Engine::Core::FieldList& Fields();

  private:
    AppState _initialState = AppState::MainMenu;
    std::vector<SceneFlowStateDefinition> _states;
    float _serviceInitTimeoutSeconds = 10.0f;
};

} // namespace DIVovoziDozo::SceneFlow
