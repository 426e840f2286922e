/*
 * Converts between keys and their names through one table whose positions are the numbers of the
 * Key enum.
 */
#include "platform/input/Key.h"

#include "platform/core/Strings.h"

#include <array>

namespace Engine::Input
{
namespace
{

// The order must match the enum exactly: Digit0 is 27, so the name at index 27 is "0". A key added
// without its name shifts the later ones.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kNames = {
    "",   "a",      "b",     "c",     "d",   "e",         "f",         "g",          "h",       "i",         "j",  "k",
    "l",  "m",      "n",     "o",     "p",   "q",         "r",         "s",          "t",       "u",         "v",  "w",
    "x",  "y",      "z",     "0",     "1",   "2",         "3",         "4",          "5",       "6",         "7",  "8",
    "9",  "escape", "enter", "space", "tab", "backspace", "leftArrow", "rightArrow", "upArrow", "downArrow", "f1", "f2",
    "f3", "f4",     "f5",    "f6",    "f7",  "f8",        "f9",        "f10",        "f11",     "f12",
};

} // namespace

// A linear search that starts at 1, so Key::None is never a result.
std::optional<Key> Keys::FromName(std::string_view name)
{
    if (name.empty())
    {
        return std::nullopt;
    }
    for (size_t i = 1; i < kNames.size(); ++i)
    {
        if (Core::Strings::Equals(name, kNames[i], Core::StringComparison::OrdinalIgnoreCase))
        {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

// Values outside the table, Key::Count included, give an empty string.
std::string Keys::Name(Key key)
{
    const auto index = static_cast<size_t>(key);
    return index < kNames.size() ? kNames[index] : "";
}

} // namespace Engine::Input
