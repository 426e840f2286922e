#pragma once

#include "platform/app/IPlatformHost.h"
#include "platform/core/Event.h"

#include <memory>
#include <string>

namespace Engine::Render
{
class RenderWindow;
}

namespace Engine::App
{

// The desktop host: an SDL2 window with OpenGL 3.3 (see Render::RenderWindow). Window events become the app's
// focus, pause and quit (focus lost/gained -> focus, minimise/restore -> pause, close -> quit); mouse, touch,
// keyboard and gamepad events go to the input module in screen pixels from the bottom-left of the game's
// letterboxed rectangle; text typed goes to the UI's focused text field.
class WindowHost : public IPlatformHost
{
  public:
    struct Options
    {
        // 0 = portrait 9:16 sized to fit the display.
        int width = 0;
        int height = 0;
        bool vsync = true;
        bool pace = true;
    };

    // Null, with a one-line reason, when no window can be opened (no display, no OpenGL 3.3).
    static std::unique_ptr<WindowHost> Create(const Options& options, std::string& error);
    ~WindowHost() override;

    void PumpEvents() override;
    void WaitWhilePaused() override;
    void Present() override;

    Render::RenderWindow& Window() { return *_window; }

  private:
    WindowHost() = default;
    void Handle(const void* event);

    std::unique_ptr<Render::RenderWindow> _window;
    bool _minimised = false;
    bool _touchAdded = false;
    bool _controllersReady = false;
    Core::Subscription _textInputSubscription;
};

} // namespace Engine::App
