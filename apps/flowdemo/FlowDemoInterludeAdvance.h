#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace FlowDemo
{

// In the interlude scene: after a short real-time pause, continues to the state the flow parked (Home when none).
class FlowDemoInterludeAdvance : public Engine::World::Component
{
  public:
    float delaySeconds = 1.5f;

  protected:
    void OnStart() override;

  private:
    Engine::World::Routine Advance();
};

} // namespace FlowDemo
