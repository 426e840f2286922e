#pragma once

#include "framework/records/AppState.h"

namespace DIVovoziDozo::SceneFlow
{

// The one state to continue to after the Interlude scene. It lives for the process (scene loads do not clear it); a
// later write overwrites an earlier one.
class SceneFlowInterludeContext
{
  public:
    static void SetPendingTarget(AppState target);
    static bool HasPendingTarget();
    // The stored target, also after it was consumed.
    static AppState PendingTarget();
    // True with the target when one is pending (and clears the mark); false with Bootstrap otherwise.
    static bool TryConsumePendingTarget(AppState& target);

    // Back to nothing pending (the start-up hook that resets statics, and tests).
    static void ResetState();

  private:
    static bool _hasPendingTarget;
    static AppState _pendingTarget;
};

} // namespace DIVovoziDozo::SceneFlow
