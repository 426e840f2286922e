#pragma once

#include <functional>

namespace Engine::Android
{

class Android
{
  public:
    // The engine's Android player class; its static field "currentActivity" holds the host activity.
    static constexpr const char* PlayerClassName = "com.quillmere.engine.PlayerActivity";

    // False on the desktop unless a test installs a Java runtime (FakeJavaWorld / ActivityStandIn).
    static bool IsAvailable();

    // What the activity stand-in's finish, killProcess and exit do when a test gives no quit of its own: the app
    // installs the engine's application quit here (this module sits below the app).
    static void SetQuitHandler(std::function<void()> quit);
    static void Quit();
};

} // namespace Engine::Android
