/*
 * Keeps one process-wide quit handler that Quit runs when set, and reports Java as available while
 * a FakeJavaWorld is installed.
 */
#include "platform/android/Android.h"

#include "platform/android/FakeJavaWorld.h"
#include "platform/core/Log.h"

namespace Engine::Android
{

namespace
{

// Being a local static, the handler is constructed on first use, whatever the order of global
// initialisation.
std::function<void()>& QuitHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void Android::SetQuitHandler(std::function<void()> quit)
{
    QuitHandler() = std::move(quit);
}

void Android::Quit()
{
    if (QuitHandler())
        QuitHandler()();
    else
        Core::Log::Warning("[ANDROID] Quit requested; no quit handler is installed in this run.");
}

bool Android::IsAvailable()
{
    return FakeJavaWorld::Current() != nullptr;
}

} // namespace Engine::Android
