#pragma once

namespace Engine::World
{

class Component;

// The application-level callbacks the app layer sends to components, in find order.
class AppCallbacks
{
  public:
    // OnAppPause / OnAppFocus to every component active and enabled.
    static void SendPause(bool paused);
    static void SendFocus(bool focused);
    // OnAppQuit to every component on an active object.
    static void SendQuit();
    // OnRectSizeChanged to one component (the UI's layout step).
    static void SendRectSizeChanged(Component& component);
};

} // namespace Engine::World
