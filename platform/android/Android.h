#pragma once

namespace Engine::Android
{

class Android
{
public:
    // The engine's Android player class; its static field "currentActivity" holds the host activity.
    static constexpr const char* PlayerClassName = "com.quillmere.engine.PlayerActivity";

    // False on the desktop unless a test installs a Java runtime (FakeJavaWorld / ActivityStandIn).
    static bool IsAvailable();
};

} // namespace Engine::Android
