#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace FlowDemo
{

// Stands for a scene that builds itself after loading: marks the scene's ready gate after a short pause.
class FlowDemoReadyAfterDelay : public Engine::World::Component
{
  public:
    float delaySeconds = 0.6f;

  protected:
    void OnStart() override;

  private:
    Engine::World::Routine MarkLater();
};

} // namespace FlowDemo
