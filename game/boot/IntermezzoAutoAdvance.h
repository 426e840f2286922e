#pragma once

#include "framework/records/AppState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Routines.h"

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// In the interlude scene: after a short real-time pause, moves on to the state parked behind the interlude, or to
// its own target when nothing (or the interlude itself) was parked. One request per enable; disabling it before
// the pause ends cancels the request.
class IntermezzoAutoAdvance : public Engine::World::Component
{
  public:
    using AppState = DIVovoziDozo::SceneFlow::AppState;

    float delaySeconds = 2.0f;
    AppState targetState = AppState::Gameplay;

    bool Fired() const { return _fired; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::World::Routine Advance();

    bool _fired = false;
    Engine::World::RoutineHandle _routine;
};

} // namespace QLX::Playground
