#pragma once

#include "framework/records/AppState.h"

#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::SceneFlow
{

// One state of the scene-flow asset: its scene and the options of transitions into it. The flow reads the fields
// directly.
struct SceneFlowStateDefinition
{
    AppState state = AppState::Bootstrap;
    std::string sceneName;
    // Open the scene beside the scenes already open (it is then not made the active scene).
    bool loadAdditive = false;
    bool useLoadingOverlay = true;
    // Transitions that leave this state go through the Interlude state first.
    bool useInterludeOnExit = false;
    bool allowCancel = false;
    // Additive states: keep the scene loaded when the state is left and reuse it when it is entered again.
    bool keepLoaded = false;
    // The flow host keeps the transition open until the scene reports ready or the time-out passes.
    bool waitForSceneReady = false;
    float readyTimeoutSeconds = 10.0f;
    // Base scenes waiting for readiness only: load beside the previous scene and unload that one once ready.
    bool keepPreviousSceneUntilReady = false;
    // Additive scenes to close when this state is entered (entries trimmed, blank ones ignored).
    std::vector<std::string> unloadAdditiveScenes;
    // Full type name of an IAppStateHandler with a parameterless factory; empty means DefaultAppStateHandler.
    std::string handlerTypeName;

    static const Engine::Core::FieldList& Fields();
};

} // namespace DIVovoziDozo::SceneFlow
