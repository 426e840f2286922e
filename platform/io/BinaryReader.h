#pragma once

#include <cstdint>
#include <vector>

namespace Engine::IO
{

class Stream;

// Little-endian reads from a stream it does not own. Reading past the end throws EndOfStreamError, and counts
// read from the data can be checked against Remaining() before anything is allocated.
class BinaryReader
{
  public:
    explicit BinaryReader(Stream& stream) : _stream(stream) {}

    std::int8_t ReadInt8();
    std::uint8_t ReadUInt8();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    // Bit-exact IEEE 754 (NaN payloads kept).
    float ReadFloat();
    double ReadDouble();
    // One byte; any non-zero value is true.
    bool ReadBool();
    // Throws EndOfStreamError before allocating when fewer than `count` bytes remain.
    std::vector<std::uint8_t> ReadBytes(std::int64_t count);

    std::int64_t Remaining() const;
    Stream& BaseStream() const { return _stream; }

  private:
    std::uint64_t ReadLittleEndian(int size);

    Stream& _stream;
};

} // namespace Engine::IO
