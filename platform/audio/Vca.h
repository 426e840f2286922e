#pragma once

#include "platform/audio/AudioResult.h"

#include <string>

namespace Engine::Audio
{

// A VCA of the middleware: its volume multiplies the gain of every event assigned to it.
class Vca
{
  public:
    Vca() = default;
    explicit Vca(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    bool isValid() const { return !_path.empty(); }

    Result setVolume(float volume);
    Result getVolume(float& volume) const;

  private:
    std::string _path;
};

} // namespace Engine::Audio
