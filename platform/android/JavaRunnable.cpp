/*
 * Keeps the function in shared storage, so copies of a runnable run the same function object; an
 * empty function is skipped.
 */
#include "platform/android/JavaRunnable.h"

namespace Engine::Android
{

JavaRunnable::JavaRunnable(std::function<void()> fn) : _fn(std::make_shared<std::function<void()>>(std::move(fn))) {}

void JavaRunnable::Run() const
{
    if (_fn && *_fn)
        (*_fn)();
}

} // namespace Engine::Android
