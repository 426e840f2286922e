#pragma once

#include <functional>
#include <string>

namespace Engine::Android
{

enum class ActivityQuitResult
{
    // No host activity (the desktop, or an Android player without one): the caller quits through the engine.
    NoActivity,
    // The quit work went to the activity's UI thread; the caller must not quit through the engine as well.
    Posted,
};

// How an Android app closes itself for good: on the activity's UI thread, finishAndRemoveTask (SDK 21 and later)
// or finish, then Process.killProcess(myPid) and System.exit(0). A failure inside that work is handed to
// `onUiThreadFailure` and the activity is finished instead. Reaching the activity or posting the work throws
// JavaError. Without a Java runtime at all the answer is NoActivity, or, when `quietWithoutRuntime` is false, the
// JavaError of the first bridge call, for callers that report every quit which did not go through the activity.
ActivityQuitResult PostActivityQuit(std::function<void(const std::string& message)> onUiThreadFailure,
                                    bool quietWithoutRuntime = true);

} // namespace Engine::Android
