#pragma once

#include <functional>
#include <string>

namespace Engine::Core
{
class Object;
}

namespace QLX::Playground
{

// The game's one way of closing itself for good. An iOS app never closes itself, so nothing happens there. On
// Android the activity finishes and removes its task, because the engine's own quit leaves the task in the recent
// apps where a stale process could be resumed. Anywhere else, or when the activity could not be asked,
// `engineQuit` runs. Every failure on the way is a warning starting with `logTag`; `warnWithoutRuntime` also
// warns when there is no Java runtime at all (the desktop).
void QuitAppForGood(const std::string& logTag, const std::function<void()>& engineQuit, bool warnWithoutRuntime,
                    const Engine::Core::Object* context);

} // namespace QLX::Playground
