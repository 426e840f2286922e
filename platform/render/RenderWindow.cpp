/*
 * Opens an SDL window with an OpenGL 3.3 core context, installs the GL backend and fits a portrait
 * viewport into the window. Open sets up video, window, context and backend in that order, and the
 * destructor releases them in reverse. UpdateLayout caches the drawable and viewport sizes that
 * WindowToScreen reads, so it has to run after a size change before positions are mapped. Present
 * swaps the buffers and can pace the frames itself when vsync is off.
 */
#include "platform/render/RenderWindow.h"

#include "platform/core/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/Render.h"
#include "platform/render/detail/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Engine::Render
{

namespace
{
constexpr float kPortraitAspect = 1080.0f / 1920.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;

// Seconds from an arbitrary start, so just the difference between two calls has a meaning.
double Now()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool HasDisplayVariable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Portrait 9:16 at most 90% of the usable display in either direction.
void FitToDisplay(int& width, int& height)
{
    // The preset gives a size to work with if neither display query fills it in.
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    const float maxW = std::max(1.0f, static_cast<float>(usable.w) * 0.9f);
    const float maxH = std::max(1.0f, static_cast<float>(usable.h) * 0.9f);
    // Tries the full height first and falls back to the full width. A usable area of 1920 x 1080
    // gives 972 high and 546.75 wide, so 547 x 972; one of 400 x 1000 is too narrow for that and
    // gives 360 x 640.
    float h = maxH;
    float w = h * kPortraitAspect;
    if (w > maxW)
    {
        w = maxW;
        h = w / kPortraitAspect;
    }
    // The minimum of 90 x 160 has the same 9:16 shape.
    width = std::max(90, static_cast<int>(std::lround(w)));
    height = std::max(160, static_cast<int>(std::lround(h)));
}
} // namespace

// Finds the largest centred rectangle of the given aspect (width over height, above zero). At
// 0.5625, an area of 1920 x 1080 gives 608 x 1080 at x 656, and one of 1080 x 2400 gives 1080 x
// 1920 at y 240.
void RenderWindow::Letterbox(int width, int height, float aspect, int& x, int& y, int& w, int& h)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (static_cast<float>(width) / static_cast<float>(height) > aspect)
    {
        h = height;
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * aspect)));
    }
    else
    {
        w = width;
        h = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / aspect)));
    }
    x = (width - w) / 2;
    y = (height - h) / 2;
}

std::unique_ptr<RenderWindow> RenderWindow::Open(const Options& options, std::string& error)
{
    if (!HasDisplayVariable())
    {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("the display cannot be opened: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<RenderWindow> window(new RenderWindow());
    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = options.width;
    int height = options.height;
    // One missing dimension replaces both: 800 x 0 is sized from the display.
    if (width <= 0 || height <= 0)
        FitToDisplay(width, height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* sdlWindow =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (sdlWindow == nullptr)
    {
        error = std::string("the window cannot be created: ") + SDL_GetError();
        // `_window` is still null here, so the destructor will not shut the video subsystem down.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Stored at once, so that the destructor cleans up on each later early return.
    window->_window = sdlWindow;
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (context == nullptr)
    {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    window->_context = context;
    SDL_GL_MakeCurrent(sdlWindow, context);
    // True only if vsync was asked for and the driver accepted it; otherwise Present may pace the
    // frames.
    window->_vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync)
        SDL_GL_SetSwapInterval(0);
    window->_pace = options.pace;

    std::string backendError;
    auto backend = detail::GlBackend::Create(backendError);
    if (backend == nullptr)
    {
        error = "OpenGL 3.3 cannot draw: " + backendError;
        return nullptr;
    }
    // The render state takes ownership of the backend; the window keeps a plain pointer to it.
    window->_backend = backend.get();
    SetBackend(std::move(backend));
    // Runs after `_backend` is set, so the backend receives its first viewport here.
    window->UpdateLayout();
    window->_nextFrameAt = Now();
    Core::Log::Info("[Render] Window " + std::to_string(width) + "x" + std::to_string(height) + " on " +
                    window->RendererName() + (window->_vsync ? " with vsync" : ""));
    return window;
}

RenderWindow::~RenderWindow()
{
    if (_backend != nullptr)
    {
        // The backend's GL objects go while their context is still current.
        SetBackend(nullptr);
        _backend = nullptr;
    }
    if (_context != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window != nullptr)
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::uint32_t RenderWindow::WindowId() const
{
    return SDL_GetWindowID(static_cast<SDL_Window*>(_window));
}

const std::string& RenderWindow::RendererName() const
{
    static const std::string none;
    return _backend != nullptr ? _backend->RendererName() : none;
}

void RenderWindow::UpdateLayout()
{
    // Measures pixels, which can outnumber window units on a high-DPI display.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &_drawableWidth, &_drawableHeight);
    _drawableWidth = std::max(1, _drawableWidth);
    _drawableHeight = std::max(1, _drawableHeight);
    Letterbox(_drawableWidth, _drawableHeight, kPortraitAspect, _viewportX, _viewportY, _viewportWidth,
              _viewportHeight);
    // The screen size is that of the viewport, without the bars around it.
    World::Screen::SetSize(_viewportWidth, _viewportHeight);
    if (_backend != nullptr)
        _backend->SetViewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight, _drawableWidth, _drawableHeight);
}

void RenderWindow::Present()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    if (_vsync || !_pace)
        return;
    // Advances from the planned time rather than from now, so small delays do not add up.
    _nextFrameAt += kFrameSeconds;
    const double now = Now();
    // More than one frame behind: the schedule restarts at now, so a long stall is not followed by
    // a burst of frames without waits.
    if (_nextFrameAt < now - kFrameSeconds)
        _nextFrameAt = now;
    const double wait = _nextFrameAt - now;
    // Cuts to whole milliseconds, so 16.6 ms asks for 16; the next planned time absorbs the rest.
    if (wait > 0.0)
        SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

// Scales window units to pixels, removes the viewport offset and flips y to count from the bottom.
// In a 540 x 960 window with 1080 x 1920 pixels and no bars, (270, 240) becomes (540, 1440).
bool RenderWindow::WindowToScreen(float windowX, float windowY, float& screenX, float& screenY) const
{
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &windowWidth, &windowHeight);
    const float px = windowX * static_cast<float>(_drawableWidth) / static_cast<float>(std::max(1, windowWidth));
    const float py = windowY * static_cast<float>(_drawableHeight) / static_cast<float>(std::max(1, windowHeight));
    const float x = px - static_cast<float>(_viewportX);
    const float y = static_cast<float>(_drawableHeight) - py - static_cast<float>(_viewportY);
    const float w = static_cast<float>(_viewportWidth);
    const float h = static_cast<float>(_viewportHeight);
    screenX = std::clamp(x, 0.0f, w);
    screenY = std::clamp(y, 0.0f, h);
    // Tests the values before clamping, so a point on the bars returns false although the outputs
    // hold the nearest edge. The far edges count as outside.
    return x >= 0.0f && y >= 0.0f && x < w && y < h;
}

} // namespace Engine::Render
