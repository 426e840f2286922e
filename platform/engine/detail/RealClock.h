#pragma once

namespace Engine::World::detail
{

// Monotonic seconds for real-time waits, delays and CancelAfter; reads the core clock provider, so a manual clock
// installed by a test host drives them too.
double RealNowSeconds();

} // namespace Engine::World::detail
