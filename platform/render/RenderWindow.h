#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Render
{

namespace detail
{
class GlBackend;
}

// An SDL window with an OpenGL 3.3 core context, drawing through the OpenGL backend while it is open. The game
// keeps the portrait 1080 x 1920 proportions: it draws into the largest 9:16 rectangle of the window (black bars
// around it), and that rectangle is the engine's screen.
class RenderWindow
{
  public:
    struct Options
    {
        std::string title = "Quillmere";
        // 0 = portrait 9:16 sized to fit the display.
        int width = 0;
        int height = 0;
        bool resizable = true;
        bool vsync = true;
        // Without vsync, hold each frame to 1/60 s; off for benchmarks that measure the raw frame rate.
        bool pace = true;
        bool hidden = false;
    };

    // Null, with a one-line reason, when there is no display or no OpenGL 3.3.
    static std::unique_ptr<RenderWindow> Open(const Options& options, std::string& error);
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // The SDL_Window, for the host's event handling.
    void* SdlWindow() const { return _window; }
    std::uint32_t WindowId() const;
    // After a resize: recomputes the letterboxed viewport and the engine's screen size.
    void UpdateLayout();
    // Shows the drawn frame. Without vsync, waits out the rest of a 60 Hz frame.
    void Present();
    bool VsyncActive() const { return _vsync; }
    const std::string& RendererName() const;

    // A position in window coordinates (SDL's, top-left origin) as screen pixels from the bottom-left of the
    // game's rectangle. False outside it (the result is still filled, clamped).
    bool WindowToScreen(float windowX, float windowY, float& screenX, float& screenY) const;

    // The largest rectangle of `aspect` (width / height) centred in width x height.
    static void Letterbox(int width, int height, float aspect, int& x, int& y, int& w, int& h);

  private:
    RenderWindow() = default;

    void* _window = nullptr;
    void* _context = nullptr;
    detail::GlBackend* _backend = nullptr;
    bool _vsync = false;
    bool _pace = true;
    double _nextFrameAt = 0.0;
    int _viewportX = 0;
    int _viewportY = 0;
    int _viewportWidth = 1;
    int _viewportHeight = 1;
    int _drawableWidth = 1;
    int _drawableHeight = 1;
};

} // namespace Engine::Render
