#pragma once

#include <functional>
#include <string>

namespace Engine::UI
{

// The system clipboard as text. Headless runs keep it in memory; the window installs SDL's clipboard through
// SetBackend.
class Clipboard
{
  public:
    static void SetText(const std::string& text);
    static std::string GetText();
    // Both null = back to the in-memory clipboard.
    static void SetBackend(std::function<void(const std::string&)> setText, std::function<std::string()> getText);
    static void ResetForTests();
};

} // namespace Engine::UI
