/*
 * Puts the engine's shared state back to empty by calling one reset per module, routines first and
 * the clock last.
 */
#include "platform/engine/EngineReset.h"

#include "platform/engine/Layers.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/RealTimeTimers.h"
#include "platform/engine/detail/World.h"

namespace Engine::World
{
namespace detail
{
// Defined in FrameHooks.cpp. It clears only the current phase, so hooks added through FrameHooks
// stay registered across a reset.
void ResetFrameLoopForTests();
}

void ResetEngineForTests()
{
    detail::ResetRoutinesForTests();
    Scenes::ResetForTests();
    detail::WorldState::Reset();
    Templates::ResetForTests();
    MainThread::ResetForTests();
    detail::RealTimeTimers::ResetForTests();
    detail::ResetFrameLoopForTests();
    StartupHooks::ResetForTests();
    Layers::ResetForTests();
    Screen::ResetForTests();
    Time::ResetForTests();
}

} // namespace Engine::World
