#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Engine::IO
{

enum class SeekOrigin
{
    Begin,
    Current,
    End,
};

// A byte stream with a position. Operations on a closed stream throw InvalidOperationError; operations the
// stream does not support throw NotSupportedError.
class Stream
{
  public:
    virtual ~Stream();

    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;
    virtual std::int64_t Length() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    // Reads up to buffer.size() bytes; 0 at the end of the data.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;

    // Fills the whole buffer or throws EndOfStreamError.
    void ReadExactly(std::span<std::uint8_t> buffer);
    // Bytes between the position and the end (never negative).
    std::int64_t Remaining() const;
};

} // namespace Engine::IO
