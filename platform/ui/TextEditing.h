#pragma once

#include "platform/core/Event.h"

#include <string>
#include <variant>
#include <vector>

namespace Engine::UI
{

// Editing keys the window passes on while a text input is focused (key repeats included).
enum class EditKey
{
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Enter,
    Escape,
    Copy,
    Paste,
};

// The plain channel between the window's text input and the focused text input field: the window calls AddText
// for typed text (SDL text input events, UTF-8) and PressKey for editing keys, and starts or stops the platform's
// text input when TextInputWanted changes. Tests feed it the same way. Main thread only.
class TextEditing
{
  public:
    using Item = std::variant<std::string, EditKey>;

    static void AddText(const std::string& utf8);
    static void PressKey(EditKey key);
    // Everything queued since the last call (the focused field takes it each frame).
    static std::vector<Item> Drain();

    // A text input has focus.
    static bool WantsTextInput();
    static Core::Event<bool> TextInputWanted;

    // Text inputs call these when they gain and lose focus.
    static void SetWanted(bool wanted);
    static void ResetForTests();
};

} // namespace Engine::UI
