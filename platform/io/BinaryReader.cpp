/*
 * Builds numbers from a stream's bytes, lowest byte first, whatever the byte order of the machine.
 * The fixed-size reads all go through ReadLittleEndian and then narrow or reinterpret its 64-bit
 * result.
 */
#include "platform/io/BinaryReader.h"

#include "platform/core/Errors.h"
#include "platform/io/Stream.h"

#include <array>
#include <bit>

namespace Engine::IO
{

std::uint64_t BinaryReader::ReadLittleEndian(int size)
{
    std::array<std::uint8_t, 8> bytes{};
    _stream.ReadExactly(std::span<std::uint8_t>(bytes.data(), static_cast<std::size_t>(size)));
    std::uint64_t value = 0;
    // The last byte read is the highest, so the loop starts there: bytes 34 12 give 0x12 and then
    // 0x1234.
    for (int i = size - 1; i >= 0; --i)
    {
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    }
    return value;
}

std::int8_t BinaryReader::ReadInt8()
{
    // The narrowing cast brings the sign back: byte FF arrives as 255 and becomes -1.
    return static_cast<std::int8_t>(ReadLittleEndian(1));
}

std::uint8_t BinaryReader::ReadUInt8()
{
    return static_cast<std::uint8_t>(ReadLittleEndian(1));
}

std::int16_t BinaryReader::ReadInt16()
{
    return static_cast<std::int16_t>(ReadLittleEndian(2));
}

std::uint16_t BinaryReader::ReadUInt16()
{
    return static_cast<std::uint16_t>(ReadLittleEndian(2));
}

std::int32_t BinaryReader::ReadInt32()
{
    return static_cast<std::int32_t>(ReadLittleEndian(4));
}

std::uint32_t BinaryReader::ReadUInt32()
{
    return static_cast<std::uint32_t>(ReadLittleEndian(4));
}

std::int64_t BinaryReader::ReadInt64()
{
    return static_cast<std::int64_t>(ReadLittleEndian(8));
}

std::uint64_t BinaryReader::ReadUInt64()
{
    return ReadLittleEndian(8);
}

float BinaryReader::ReadFloat()
{
    return std::bit_cast<float>(ReadUInt32());
}

double BinaryReader::ReadDouble()
{
    return std::bit_cast<double>(ReadUInt64());
}

bool BinaryReader::ReadBool()
{
    return ReadUInt8() != 0;
}

std::vector<std::uint8_t> BinaryReader::ReadBytes(std::int64_t count)
{
    if (count < 0)
    {
        throw Core::ArgumentOutOfRangeError("count", "The count cannot be negative.");
    }
    // The early check needs a known length. On a stream that cannot seek, a short read shows up
    // only in ReadExactly, after the allocation.
    if (_stream.CanSeek() && count > _stream.Remaining())
    {
        throw Core::EndOfStreamError();
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    _stream.ReadExactly(bytes);
    return bytes;
}

std::int64_t BinaryReader::Remaining() const
{
    if (!_stream.CanSeek())
    {
        throw Core::NotSupportedError("The stream has no known length.");
    }
    return _stream.Remaining();
}

} // namespace Engine::IO
