#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Engine::IO::Testing
{

// A fresh folder under the system temp folder, removed with everything in it at the end of the test.
class TempFolder
{
  public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qlx-io-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            _path = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return _path; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

  private:
    std::string _path;
};

} // namespace Engine::IO::Testing
