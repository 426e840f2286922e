#pragma once

#include "game/levels/GameplayMode.h"

namespace QLX::Runtime
{

// The app-wide gameplay mode: Runtime at process start, kept across scene loads, never saved.
class GameplayModeProvider
{
  public:
    static GameplayMode Mode();
    // Sets the mode; nothing is raised, readers see it the next time they look.
    static void SetMode(GameplayMode mode);
};

} // namespace QLX::Runtime
