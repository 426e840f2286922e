#pragma once

#include "platform/assets/Asset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Assets
{

// A ".txt", ".csv" or ".json" file under Resources, as text and as bytes.
class TextAsset : public Asset
{
  public:
    TextAsset() = default;
    explicit TextAsset(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

    // UTF-8 with a leading BOM dropped (invalid sequences read as U+FFFD).
    std::string Text() const;
    const std::vector<std::uint8_t>& Bytes() const { return _bytes; }

  private:
    std::vector<std::uint8_t> _bytes;
};

} // namespace Engine::Assets
