#pragma once

#include "framework/records/AppState.h"

namespace QLX::Playground
{

// Goes to a state through the interlude scene: the target waits parked behind the interlude, whose auto-advance
// takes it once the page has turned.
class SceneFlowInterludeRequester
{
  public:
    using AppState = DIVovoziDozo::SceneFlow::AppState;

    static void RequestInterludeThen(AppState targetState);
    static void RequestGameplay();
};

} // namespace QLX::Playground
