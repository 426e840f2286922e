#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Render::detail
{

struct DecodedImage
{
    int width = 0;
    int height = 0;
    // RGBA, rows top to bottom as stored in the file.
    std::vector<std::uint8_t> rgba;
};

// PNG/JPEG (and the other formats stb_image reads) to RGBA; false with the reason in `error`.
bool DecodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, std::string& error);
// RGBA rows top to bottom to PNG bytes; empty on failure.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown);

} // namespace Engine::Render::detail
