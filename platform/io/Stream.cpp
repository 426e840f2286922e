/*
 * Builds ReadExactly and Remaining on the virtual operations that concrete streams supply.
 */
#include "platform/io/Stream.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace Engine::IO
{

Stream::~Stream() = default;

void Stream::ReadExactly(std::span<std::uint8_t> buffer)
{
    // Read may return less than asked: a 10-byte buffer can take reads of 4 and 6.
    while (!buffer.empty())
    {
        const std::size_t count = Read(buffer);
        if (count == 0)
        {
            throw Core::EndOfStreamError();
        }
        buffer = buffer.subspan(count);
    }
}

std::int64_t Stream::Remaining() const
{
    return std::max<std::int64_t>(0, Length() - Position());
}

} // namespace Engine::IO
