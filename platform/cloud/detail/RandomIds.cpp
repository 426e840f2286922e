/*
 * Draws bytes from std::random_device and turns them into text. Player ids map bytes onto letters
 * and digits, skipping unsuitable bytes, while session tokens and instance ids are the bytes in
 * hex.
 */
#include "platform/cloud/detail/RandomIds.h"

#include "platform/io/Hex.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace Engine::Cloud::detail
{
namespace
{

std::vector<std::uint8_t> RandomBytes(size_t count)
{
    static thread_local std::random_device device;
    std::vector<std::uint8_t> bytes(count);
    // One device call supplies four bytes, lowest first; the inner bound drops the surplus when
    // count is not a multiple of 4.
    for (size_t i = 0; i < count; i += 4)
    {
        const unsigned value = device();
        for (size_t j = 0; j < 4 && i + j < count; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
    }
    return bytes;
}

} // namespace

std::string RandomIds::PlayerId()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // A batch of 32 leaves room for four rejected bytes; if more are rejected, another batch is
    // drawn.
    std::string id;
    // 248 is the largest multiple of 62 below 256: rejecting the rest keeps every character equally likely.
    while (id.size() < 28)
        for (const std::uint8_t b : RandomBytes(32))
            if (b < 248 && id.size() < 28)
                id.push_back(kAlphabet[b % 62]);
    return id;
}

std::string RandomIds::SessionToken()
{
    return IO::Hex::Lower(RandomBytes(32));
}

std::string RandomIds::InstanceId()
{
    return IO::Hex::Lower(RandomBytes(16));
}

} // namespace Engine::Cloud::detail
