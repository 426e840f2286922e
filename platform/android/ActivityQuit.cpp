/*
 * Closes the Android app by handing a chain of Java calls to the activity's UI thread. The
 * function itself looks up the activity and posts the runnable; the finishing and killing happen
 * later, inside that runnable. Errors before or during posting reach the caller as exceptions,
 * while errors inside the runnable can reach it through the callback alone, since the function may
 * have returned by then.
 */
#include "platform/android/ActivityQuit.h"

#include "platform/android/Android.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/JavaRunnable.h"

#include <exception>

namespace Engine::Android
{

ActivityQuitResult PostActivityQuit(std::function<void(const std::string& message)> onUiThreadFailure,
                                    bool quietWithoutRuntime)
{
    // Without a Java runtime there is no activity to ask, which is not a failure worth a warning on the desktop.
    if (quietWithoutRuntime && !Android::IsAvailable())
        return ActivityQuitResult::NoActivity;
    const JavaObject activity = JavaClass(Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
    if (activity.IsNull())
        return ActivityQuitResult::NoActivity;
    // The lambda holds its own copy of the activity handle and the moved callback, because the
    // locals here may be gone when it runs.
    activity.Call("runOnUiThread", JavaRunnable(
                                       [activity, onUiThreadFailure = std::move(onUiThreadFailure)]
                                       {
                                           try
                                           {
                                               const int32_t sdk =
                                                   JavaClass("android.os.Build$VERSION").GetStatic<int32_t>("SDK_INT");
                                               // Finishing comes first because killProcess ends the
                                               // process on a device. The SDK check is needed since
                                               // finishAndRemoveTask does not exist below 21.
                                               activity.Call(sdk >= 21 ? "finishAndRemoveTask" : "finish");
                                               const JavaClass process("android.os.Process");
                                               process.CallStatic("killProcess", process.CallStatic<int32_t>("myPid"));
                                               JavaClass("java.lang.System").CallStatic("exit", int32_t{0});
                                           }
                                           catch (const std::exception& error)
                                           {
                                               // An empty callback is allowed; the failure then
                                               // goes unreported and the fallback still runs.
                                               if (onUiThreadFailure)
                                                   onUiThreadFailure(error.what());
                                               try
                                               {
                                                   activity.Call("finish");
                                               }
                                               catch (const std::exception&)
                                               {
                                                   // Nothing is left to close the app with on this thread.
                                               }
                                           }
                                       }));
    return ActivityQuitResult::Posted;
}

} // namespace Engine::Android
