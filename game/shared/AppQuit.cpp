/*
 * Closes the app by the route its platform allows: iOS returns at once, elsewhere an Android
 * activity quit is tried first, and engineQuit follows when nothing was posted or posting threw.
 */
#include "game/shared/AppQuit.h"

#include "platform/android/ActivityQuit.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"

#include <exception>

namespace QLX::Playground
{

void QuitAppForGood(const std::string& logTag, const std::function<void()>& engineQuit, bool warnWithoutRuntime,
                    const Engine::Core::Object* context)
{
    if (Engine::App::App::Platform() == Engine::App::AppPlatform::iOS)
        return;
    try
    {
        // logTag is captured by value because the message can arrive on the UI thread after this
        // function has returned.
        const auto posted = Engine::Android::PostActivityQuit(
            [logTag](const std::string& message)
            { Engine::Core::Log::Warning(logTag + " Android quit fallback (UI thread): " + message); },
            !warnWithoutRuntime);
        if (posted == Engine::Android::ActivityQuitResult::Posted)
            return;
    }
    catch (const std::exception& error)
    {
        Engine::Core::Log::Warning(logTag + " Android quit fallback: " + error.what(), context);
    }
    if (engineQuit)
        engineQuit();
}

} // namespace QLX::Playground
