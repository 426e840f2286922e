#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Input
{

enum class Key
{
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Escape,
    Enter,
    Space,
    Tab,
    Backspace,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count,
};

// Key names as control paths write them: "a".."z", "0".."9", "escape", "enter", "space", "tab", "backspace",
// "leftArrow", "rightArrow", "upArrow", "downArrow", "f1".."f12". Look-ups ignore ASCII case.
class Keys
{
  public:
    static std::optional<Key> FromName(std::string_view name);
    static std::string Name(Key key);
};

} // namespace Engine::Input
