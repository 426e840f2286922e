/*
 * Connects an SDL2 window to the app, the input module and the UI. Create opens the window,
 * announces the devices and hooks up the clipboard and text input; the destructor takes those
 * hooks out again. Each frame PumpEvents empties the SDL queue into Handle, which turns window
 * events into App calls, device events into queued input events, and typed text into calls on the
 * focused field. The small mapping functions translate SDL codes, and an empty result means the
 * event is ignored for that purpose.
 */
#include "platform/app/WindowHost.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderWindow.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextEditing.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace Engine::App
{

namespace
{

using Input::InputSystem;

// The three ranges are mapped by offset, so Input::Key must keep its letters, digits and F-keys
// consecutive and in SDL's order: SDLK_d is 3 past SDLK_a and becomes Key::A + 3. Inserting a
// value inside one of these runs would shift the keys after it.
std::optional<Input::Key> KeyOf(SDL_Keycode code)
{
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Input::Key>(static_cast<int>(Input::Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Input::Key>(static_cast<int>(Input::Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Input::Key>(static_cast<int>(Input::Key::F1) + (code - SDLK_F1));
    switch (code)
    {
    case SDLK_ESCAPE:
        return Input::Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Input::Key::Enter;
    case SDLK_SPACE:
        return Input::Key::Space;
    case SDLK_TAB:
        return Input::Key::Tab;
    case SDLK_BACKSPACE:
        return Input::Key::Backspace;
    case SDLK_LEFT:
        return Input::Key::LeftArrow;
    case SDLK_RIGHT:
        return Input::Key::RightArrow;
    case SDLK_UP:
        return Input::Key::UpArrow;
    case SDLK_DOWN:
        return Input::Key::DownArrow;
    default:
        return std::nullopt;
    }
}

std::optional<Input::MouseButton> ButtonOf(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return Input::MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return Input::MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return Input::MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// Face buttons are translated to positions on the pad: SDL's A is the bottom one, hence South, and
// Y the top one, hence North.
std::optional<Input::GamepadButton> PadButtonOf(Uint8 button)
{
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        return Input::GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return Input::GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return Input::GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return Input::GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return Input::GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return Input::GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return Input::GamepadButton::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return Input::GamepadButton::RightStickPress;
    case SDL_CONTROLLER_BUTTON_START:
        return Input::GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return Input::GamepadButton::Select;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Input::GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Input::GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Input::GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Input::GamepadButton::DpadRight;
    default:
        return std::nullopt;
    }
}

// Separate from KeyOf because a text field needs other keys, such as Home, End and Delete. C and V
// count only with Ctrl or the GUI key (Command on a Mac) held; without it they give nothing here,
// and the letter arrives as typed text instead.
std::optional<UI::EditKey> EditKeyOf(const SDL_Keysym& key)
{
    const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (key.sym)
    {
    case SDLK_BACKSPACE:
        return UI::EditKey::Backspace;
    case SDLK_DELETE:
        return UI::EditKey::Delete;
    case SDLK_LEFT:
        return UI::EditKey::Left;
    case SDLK_RIGHT:
        return UI::EditKey::Right;
    case SDLK_HOME:
        return UI::EditKey::Home;
    case SDLK_END:
        return UI::EditKey::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return UI::EditKey::Enter;
    case SDLK_ESCAPE:
        return UI::EditKey::Escape;
    case SDLK_c:
        return command ? std::optional(UI::EditKey::Copy) : std::nullopt;
    case SDLK_v:
        return command ? std::optional(UI::EditKey::Paste) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// A Sint16 runs from -32768 to 32767. Dividing by 32767 makes the positive end exactly 1, and the
// clamp brings the negative end, about -1.00003, back to -1.
float Axis(Sint16 value)
{
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

} // namespace

// The window is opened before anything else is set up, so a failure can return null, with the
// reason Open wrote to error, and leave no callbacks behind.
std::unique_ptr<WindowHost> WindowHost::Create(const Options& options, std::string& error)
{
    Render::RenderWindow::Options windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = options.vsync;
    windowOptions.pace = options.pace;
    auto window = Render::RenderWindow::Open(windowOptions, error);
    if (window == nullptr)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<WindowHost> host(new WindowHost());
    host->_window = std::move(window);
    // A failure here is not fatal: the host goes on without gamepads, and the flag keeps the
    // destructor from closing a subsystem that never started.
    host->_controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Touch-emulated mouse events are dropped by the input module; the real touches are reported on their own.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // SDL2 sends no event for a mouse or keyboard being present, so both are announced up front.
    InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Mouse, true});
    InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Keyboard, true});
    // A touch device that SDL does not list yet is announced by its first finger event in Handle;
    // _touchAdded keeps the two places from both doing it.
    if (SDL_GetNumTouchDevices() > 0)
    {
        InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Touchscreen, true});
        host->_touchAdded = true;
    }
    UI::Clipboard::SetBackend([](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                              []
                              {
                                  // SDL hands over a buffer the caller must release with SDL_free,
                                  // so the text is copied first; null becomes an empty string.
                                  char* text = SDL_GetClipboardText();
                                  std::string copy = text != nullptr ? text : "";
                                  SDL_free(text);
                                  return copy;
                              });
    // Typed text reaches the focused field only while one wants it (no on-screen keyboard otherwise).
    SDL_StopTextInput();
    host->_textInputSubscription = UI::TextEditing::TextInputWanted.Add(
        [](bool wanted)
        {
            if (wanted)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
    // A field may have asked for text before the subscription above existed, so the current state
    // is read once as well.
    if (UI::TextEditing::WantsTextInput())
        SDL_StartTextInput();
    return host;
}

// The text and clipboard callbacks call into SDL, so they are detached before the window is
// destroyed.
WindowHost::~WindowHost()
{
    UI::TextEditing::TextInputWanted.Remove(_textInputSubscription);
    UI::Clipboard::SetBackend(nullptr, nullptr);
    _window.reset();
    if (_controllersReady)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowHost::PumpEvents()
{
    // Takes everything that has arrived since the last call, in order, so the frame that follows
    // sees all of it.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        Handle(&event);
}

// Returns after at most 100 ms even without an event, so the runner's loop regains control
// regularly during a pause.
void WindowHost::WaitWhilePaused()
{
    // Wakes for the next event without taking it: PumpEvents handles it.
    SDL_WaitEventTimeout(nullptr, 100);
}

// No sleep is added here: vsync and pace were handed to the window in Create.
void WindowHost::Present()
{
    _window->Present();
}

// Taking the event as const void* lets the header do without SDL's types.
void WindowHost::Handle(const void* raw)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    auto toScreen = [this](float wx, float wy, float& x, float& y) { return _window->WindowToScreen(wx, wy, x, y); };
    switch (e.type)
    {
    case SDL_QUIT:
        App::Quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event)
        {
        // A resize by the user sends both events, while a size set by the program sends only the
        // first, so both cases are needed.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            _window->UpdateLayout();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            App::NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            App::NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimised = true;
            App::NotifyPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Shown and maximised events also come without a minimise before them. The flag makes
            // sure a pause is ended only if a minimise began it; the layout is updated either way.
            if (_minimised)
            {
                _minimised = false;
                App::NotifyPause(false);
            }
            _window->UpdateLayout();
            break;
        // Closing the last window also makes SDL post SDL_QUIT, so one close can reach App::Quit
        // twice.
        case SDL_WINDOWEVENT_CLOSE:
            App::Quit();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION:
    {
        float x = 0;
        float y = 0;
        toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
        // SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a finger; the flag passes that
        // on to the input module.
        InputSystem::QueueEvent(Input::MouseMoveEvent{x, y, e.motion.which == SDL_TOUCH_MOUSEID});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const auto button = ButtonOf(e.button.button);
        if (!button)
            break;
        float x = 0;
        float y = 0;
        toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
        const bool fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
        // The move goes ahead of the button, so the press or release takes effect at its own
        // position even if no motion event came before it.
        InputSystem::QueueEvent(Input::MouseMoveEvent{x, y, fromTouch});
        InputSystem::QueueEvent(Input::MouseButtonEvent{*button, e.type == SDL_MOUSEBUTTONDOWN, fromTouch});
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        // With natural scrolling SDL reports the wheel as flipped; multiplying by -1 gives the
        // same sign for the same wheel movement under either setting.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        InputSystem::QueueEvent(Input::MouseScrollEvent{e.wheel.preciseX * flip, e.wheel.preciseY * flip,
                                                        e.wheel.which == SDL_TOUCH_MOUSEID});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        if (!_touchAdded)
        {
            InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Touchscreen, true});
            _touchAdded = true;
        }
        // Finger positions are fractions of the window from 0 to 1, so they are scaled to window
        // units before the conversion: 0.5 across an 800 wide window is 400.
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(static_cast<SDL_Window*>(_window->SdlWindow()), &w, &h);
        float x = 0;
        float y = 0;
        toScreen(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h), x, y);
        const Input::TouchPhase phase = e.type == SDL_FINGERDOWN ? Input::TouchPhase::Began
                                        : e.type == SDL_FINGERUP ? Input::TouchPhase::Ended
                                                                 : Input::TouchPhase::Moved;
        InputSystem::QueueEvent(Input::TouchEvent{static_cast<std::int64_t>(e.tfinger.fingerId), phase, x, y});
        break;
    }
    // This text is finished UTF-8, after keyboard layout and input method, which is why characters
    // are taken from here and not from key events.
    case SDL_TEXTINPUT:
        UI::TextEditing::AddText(e.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are let through for editing, so holding Backspace keeps deleting. The same key
        // press also goes on to the input module below.
        if (e.type == SDL_KEYDOWN && UI::TextEditing::WantsTextInput())
            if (const auto edit = EditKeyOf(e.key.keysym))
                UI::TextEditing::PressKey(*edit);
        // Drops auto-repeat, so a held key is one press and one release to the game.
        if (e.key.repeat == 0)
            if (const auto key = KeyOf(e.key.keysym.sym))
                InputSystem::QueueEvent(Input::KeyEvent{*key, e.type == SDL_KEYDOWN});
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // SDL sends a pad's buttons and axes only once it is open. For this event, which is a
        // device index; in the removed event it is an instance id, hence the different lookup
        // there.
        if (SDL_GameControllerOpen(e.cdevice.which) != nullptr)
            InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Gamepad, true});
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
            SDL_GameControllerClose(pad);
        InputSystem::QueueEvent(Input::DeviceChangeEvent{Input::DeviceKind::Gamepad, false});
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const auto button = PadButtonOf(e.cbutton.button))
            InputSystem::QueueEvent(Input::GamepadButtonEvent{*button, e.type == SDL_CONTROLLERBUTTONDOWN});
        break;
    case SDL_CONTROLLERAXISMOTION:
        // SDL reports one axis at a time but the stick event carries both, so both are read from
        // the pad's current state. SDL's y grows downwards and is negated: fully up is raw -32768,
        // which Axis makes -1 and the minus sign 1. Other axes are ignored.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which))
                InputSystem::QueueEvent(
                    Input::GamepadStickEvent{Axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                                             -Axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY))});
        break;
    default:
        break;
    }
}

} // namespace Engine::App
