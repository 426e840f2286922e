/*
 * Keeps the clipboard text in memory and goes through set and get functions when these are
 * installed, with one mutex guarding the shared state.
 */
#include "platform/ui/Clipboard.h"

#include <mutex>

namespace Engine::UI
{

namespace
{
struct ClipboardState
{
    std::mutex mutex;
    std::string text;
    std::function<void(const std::string&)> set;
    std::function<std::string()> get;
};

ClipboardState& State()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* state = new ClipboardState();
    return *state;
}
} // namespace

void Clipboard::SetText(const std::string& text)
{
    ClipboardState& s = State();
    std::function<void(const std::string&)> set;
    {
        std::lock_guard lock(s.mutex);
        s.text = text;
        // Copied under the lock and called after its release, so a backend that calls Clipboard
        // again does not deadlock on the non-recursive mutex.
        set = s.set;
    }
    if (set)
        set(text);
}

std::string Clipboard::GetText()
{
    ClipboardState& s = State();
    std::function<std::string()> get;
    {
        std::lock_guard lock(s.mutex);
        if (!s.get)
            return s.text;
        get = s.get;
    }
    return get();
}

void Clipboard::SetBackend(std::function<void(const std::string&)> setText, std::function<std::string()> getText)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    s.set = std::move(setText);
    s.get = std::move(getText);
}

void Clipboard::ResetForTests()
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    s.text.clear();
    s.set = nullptr;
    s.get = nullptr;
}

} // namespace Engine::UI
