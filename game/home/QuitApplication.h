#pragma once

#include "platform/engine/Component.h"

// A button's way out of the app.
class QuitApplication : public Engine::World::Component
{
  public:
    void QuitApp();
};
