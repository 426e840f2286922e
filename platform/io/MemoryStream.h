/*
 * Declares a seekable stream that owns its bytes and is governed by two flags: one settled at
 * construction permits writing, the other is set by Close and turns every capability query false.
 */
#pragma once

#include "platform/io/Stream.h"

#include <vector>

namespace Engine::IO
{

// Read-only over given bytes, or (default-constructed) a growing writable buffer read back with ToArray().
class MemoryStream : public Stream
{
  public:
    MemoryStream();
    explicit MemoryStream(std::vector<std::uint8_t> bytes);
    explicit MemoryStream(std::span<const std::uint8_t> bytes);

    bool CanRead() const override { return !_closed; }
    bool CanWrite() const override { return !_closed && _writable; }
    bool CanSeek() const override { return !_closed; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> bytes) override;
    void Flush() override;
    void Close() override;

    // Makes no open check, so the result can still be collected after Close; it copies the whole
    // buffer, wherever the position is.
    std::vector<std::uint8_t> ToArray() const { return _bytes; }

  private:
    void RequireOpen() const;

    std::vector<std::uint8_t> _bytes;
    // Shared by reads and writes, so seek back before reading what was just written.
    std::size_t _position = 0;
    bool _writable = false;
    bool _closed = false;
};

} // namespace Engine::IO
