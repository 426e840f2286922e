#pragma once

namespace Engine::World
{

// Drops every scene, template tree, routine, queued task continuation, timer and scene-event subscription without
// running callbacks, and starts the engine again empty (time, frame counter, layers, start-up hooks). Registered
// scene and template builders stay. For test hosts only.
void ResetEngineForTests();

} // namespace Engine::World
