/*
 * Declares the writing counterpart of BinaryReader, with one method per fixed-size type so that
 * the width on disk is visible at the call.
 */
#pragma once

#include <cstdint>
#include <span>

namespace Engine::IO
{

class Stream;

// Little-endian writes to a stream it does not own.
class BinaryWriter
{
  public:
    explicit BinaryWriter(Stream& stream) : _stream(stream) {}

    void WriteInt8(std::int8_t value);
    void WriteUInt8(std::uint8_t value);
    void WriteInt16(std::int16_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt64(std::int64_t value);
    void WriteUInt64(std::uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // One byte: 1 or 0.
    void WriteBool(bool value);
    // Writes no count, so a reader must learn the length some other way.
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void Flush();

    Stream& BaseStream() const { return _stream; }

  private:
    void WriteLittleEndian(std::uint64_t value, int size);

    // Held by reference: the stream must outlive the writer.
    Stream& _stream;
};

} // namespace Engine::IO
