/*
 * Keeps a stream's contents in a byte vector with one cursor that reading, writing and seeking
 * share. Reads copy from the cursor and advance it; writes overwrite at the cursor and lengthen
 * the vector when they run past its end. The operations here first check that the stream is still
 * open, except Close, which only sets the flag that makes this check throw.
 */
#include "platform/io/MemoryStream.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Engine::IO
{

MemoryStream::MemoryStream() : _writable(true) {}

// _writable keeps its default of false here, so Write throws on a stream built from given bytes.
MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

MemoryStream::MemoryStream(std::span<const std::uint8_t> bytes) : _bytes(bytes.begin(), bytes.end()) {}

void MemoryStream::RequireOpen() const
{
    if (_closed)
    {
        throw Core::InvalidOperationError("Cannot access a closed stream.");
    }
}

std::int64_t MemoryStream::Length() const
{
    RequireOpen();
    return static_cast<std::int64_t>(_bytes.size());
}

std::int64_t MemoryStream::Position() const
{
    RequireOpen();
    return static_cast<std::int64_t>(_position);
}

void MemoryStream::SetPosition(std::int64_t position)
{
    RequireOpen();
    if (position < 0)
    {
        throw Core::ArgumentOutOfRangeError("position", "The position cannot be negative.");
    }
    // A position past the end is accepted: Read then returns 0, and Write fills the gap.
    _position = static_cast<std::size_t>(position);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    RequireOpen();
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
    {
        base = static_cast<std::int64_t>(_position);
    }
    else if (origin == SeekOrigin::End)
    {
        base = static_cast<std::int64_t>(_bytes.size());
    }
    // Checked before adding, so a negative sum never reaches SetPosition: from base 10, an offset
    // of -10 gives 0 and -11 throws.
    if (offset < -base)
    {
        throw Core::IOError("An attempt was made to move the position before the beginning of the stream.");
    }
    SetPosition(base + offset);
    return static_cast<std::int64_t>(_position);
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer)
{
    RequireOpen();
    if (_position >= _bytes.size())
    {
        return 0;
    }
    const std::size_t count = std::min(buffer.size(), _bytes.size() - _position);
    std::memcpy(buffer.data(), _bytes.data() + _position, count);
    _position += count;
    return count;
}

void MemoryStream::Write(std::span<const std::uint8_t> bytes)
{
    RequireOpen();
    if (!_writable)
    {
        throw Core::NotSupportedError("Stream does not support writing.");
    }
    if (bytes.empty())
    {
        return;
    }
    if (_position + bytes.size() > _bytes.size())
    {
        // New bytes are zeroed: with 4 bytes held and the position at 6, writing 2 gives length 8,
        // with bytes 4 and 5 zero.
        _bytes.resize(_position + bytes.size());
    }
    std::memcpy(_bytes.data() + _position, bytes.data(), bytes.size());
    _position += bytes.size();
}

void MemoryStream::Flush()
{
    RequireOpen();
}

void MemoryStream::Close()
{
    _closed = true;
}

} // namespace Engine::IO
