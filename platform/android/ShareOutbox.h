#pragma once

#include <string>

namespace Engine::Android
{

// Desktop stand-in of the share sheet: the shared file is copied into <data-dir>/Shared/ and logged.
class ShareOutbox
{
  public:
    // The copy's path. FileNotFoundError when the file is missing, IOError when it cannot be copied.
    static std::string Share(const std::string& path, const std::string& mimeType, const std::string& title);
    static std::string Folder();
};

} // namespace Engine::Android
