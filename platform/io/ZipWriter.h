#pragma once

#include <memory>
#include <string>

namespace Engine::IO
{

// Writes a zip archive through a temporary file beside `path`; Close() renames it into place, so a failure (or a
// writer dropped without Close) leaves any previous archive untouched. Errors are IOError kinds.
class ZipWriter
{
  public:
    explicit ZipWriter(std::string path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Deflate at the default level; the entry keeps the file's last write time. Entry names use '/'.
    void AddFile(const std::string& sourcePath, const std::string& entryName);
    void Close();

  private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Engine::IO
