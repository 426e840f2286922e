/*
 * Turns PNG or JPEG bytes into RGBA pixels and RGBA pixels back into PNG bytes, entirely in
 * memory. Both stb libraries are compiled here as static code without stdio, so their functions
 * stay private to this translation unit. Decoding checks the size given in the header before it
 * decodes pixels, and encoding collects the library's output in a vector through a callback.
 */
#include "platform/render/detail/ImageCodec.h"

#include <climits>
#include <cstring>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBIW_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Engine::Render::detail
{

namespace
{
// Refuses images whose pixel buffer would not fit comfortably: a hostile file must not exhaust memory.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool DecodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, std::string& error)
{
    if (bytes.empty())
    {
        error = "no image data";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    {
        error = "image data too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const int length = static_cast<int>(bytes.size());
    // Reads just the header, so the size limit below applies before pixel memory is allocated.
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0)
    {
        error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return false;
    }
    // The product is taken in long long because two large ints would overflow. 8192 x 8192 is
    // exactly the limit and still passes.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels)
    {
        error = "image size out of range";
        return false;
    }
    // The final 4 forces RGBA output whatever the file holds; channels still receives the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (pixels == nullptr)
    {
        error = std::string("image could not be decoded (") + stbi_failure_reason() + ")";
        return false;
    }
    // The result is written after the last failure exit, so a failed decode leaves the caller's
    // image as it was.
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown)
{
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || rgbaTopDown == nullptr)
        return out;
    if (stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgbaTopDown, width * 4) == 0)
        out.clear();
    return out;
}

} // namespace Engine::Render::detail
