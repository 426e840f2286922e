/*
 * Splits numbers into bytes, lowest first, and hands them to the stream. The typed writes end in
 * WriteLittleEndian, which builds the bytes with shifts and so does not depend on the machine's
 * byte order.
 */
#include "platform/io/BinaryWriter.h"

#include "platform/io/Stream.h"

#include <array>
#include <bit>

namespace Engine::IO
{

void BinaryWriter::WriteLittleEndian(std::uint64_t value, int size)
{
    std::array<std::uint8_t, 8> bytes{};
    for (int i = 0; i < size; ++i)
    {
        // The cast keeps the low eight bits of each shift: 0x1234 with size 2 gives 34 and then
        // 12.
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    _stream.Write(std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(size)));
}

void BinaryWriter::WriteInt8(std::int8_t value)
{
    WriteLittleEndian(static_cast<std::uint8_t>(value), 1);
}

void BinaryWriter::WriteUInt8(std::uint8_t value)
{
    WriteLittleEndian(value, 1);
}

void BinaryWriter::WriteInt16(std::int16_t value)
{
    // The value keeps its two's complement bits: -2 becomes 0xFFFE and is written as FE FF.
    WriteLittleEndian(static_cast<std::uint16_t>(value), 2);
}

void BinaryWriter::WriteUInt16(std::uint16_t value)
{
    WriteLittleEndian(value, 2);
}

void BinaryWriter::WriteInt32(std::int32_t value)
{
    WriteLittleEndian(static_cast<std::uint32_t>(value), 4);
}

void BinaryWriter::WriteUInt32(std::uint32_t value)
{
    WriteLittleEndian(value, 4);
}

void BinaryWriter::WriteInt64(std::int64_t value)
{
    WriteLittleEndian(static_cast<std::uint64_t>(value), 8);
}

void BinaryWriter::WriteUInt64(std::uint64_t value)
{
    WriteLittleEndian(value, 8);
}

void BinaryWriter::WriteFloat(float value)
{
    WriteUInt32(std::bit_cast<std::uint32_t>(value));
}

void BinaryWriter::WriteDouble(double value)
{
    WriteUInt64(std::bit_cast<std::uint64_t>(value));
}

void BinaryWriter::WriteBool(bool value)
{
    WriteUInt8(value ? 1 : 0);
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes)
{
    // The bytes go out as they are, without a length in front.
    _stream.Write(bytes);
}

void BinaryWriter::Flush()
{
    _stream.Flush();
}

} // namespace Engine::IO
