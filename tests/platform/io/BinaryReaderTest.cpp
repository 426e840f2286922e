/*
 * Checks the byte layout and the limits of binary reading and writing, and the two streams beneath
 * them. Values are written through a BinaryWriter into memory or a file and read back with a
 * BinaryReader, which has to ask for the same types in the same order because the bytes carry no
 * type marks. A stream reports its end by reading zero bytes, while the reader turns a short read
 * into an error.
 */
#include "platform/io/BinaryReader.h"

#include "platform/core/Errors.h"
#include "platform/io/BinaryWriter.h"
#include "platform/io/File.h"
#include "platform/io/FileStream.h"
#include "platform/io/MemoryStream.h"
#include "tests/platform/io/TempFolder.h"

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace Engine::IO
{
namespace
{

// The low byte comes first: 0x01020304 becomes 04 03 02 01, and -2 becomes FE FF. 1.0f has the
// bits 0x3F800000 and so ends in 80 3F. The sizes add up to 4 + 2 + 1 + 1 + 4 + 8 = 20 bytes, with
// no padding.
TEST(BinaryWriter, WritesLittleEndianBytes)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.WriteInt32(0x01020304);
    writer.WriteInt16(-2);
    writer.WriteUInt8(0xAB);
    writer.WriteBool(true);
    writer.WriteFloat(1.0f);
    writer.WriteInt64(-1);
    const std::vector<std::uint8_t> expected{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xAB, 0x01, 0x00, 0x00,
                                             0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(stream.ToArray(), expected);
}

TEST(BinaryReader, ReadsBackEveryTypeBitExactly)
{
    // A NaN with extra bits set, to show that the reader and writer move the bits as they are and
    // do not replace it with a standard NaN.
    const float nanWithPayload = std::bit_cast<float>(0x7FC12345u);
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.WriteInt8(std::numeric_limits<std::int8_t>::min());
    writer.WriteUInt8(255);
    writer.WriteInt16(std::numeric_limits<std::int16_t>::min());
    writer.WriteUInt16(65535);
    writer.WriteInt32(std::numeric_limits<std::int32_t>::min());
    writer.WriteUInt32(4294967295u);
    writer.WriteInt64(std::numeric_limits<std::int64_t>::min());
    writer.WriteUInt64(std::numeric_limits<std::uint64_t>::max());
    writer.WriteFloat(-0.0f);
    writer.WriteFloat(nanWithPayload);
    writer.WriteFloat(std::numeric_limits<float>::denorm_min());
    writer.WriteDouble(0.1);
    writer.WriteBool(false);
    writer.WriteBytes(std::vector<std::uint8_t>{1, 2, 3});

    // A second stream over the written bytes starts reading at the beginning, with no need to seek
    // back.
    MemoryStream input(stream.ToArray());
    BinaryReader reader(input);
    EXPECT_EQ(reader.ReadInt8(), std::numeric_limits<std::int8_t>::min());
    EXPECT_EQ(reader.ReadUInt8(), 255);
    EXPECT_EQ(reader.ReadInt16(), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(reader.ReadUInt16(), 65535);
    EXPECT_EQ(reader.ReadInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reader.ReadUInt32(), 4294967295u);
    EXPECT_EQ(reader.ReadInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reader.ReadUInt64(), std::numeric_limits<std::uint64_t>::max());
    // Compared as bits, because -0.0f equals 0.0f and a NaN does not equal itself, so a plain
    // comparison would miss a lost sign in the first and fail on the second.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.ReadFloat()), 0x80000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.ReadFloat()), 0x7FC12345u);
    EXPECT_EQ(reader.ReadFloat(), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.ReadDouble()), std::bit_cast<std::uint64_t>(0.1));
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_EQ(reader.Remaining(), 3);
    EXPECT_EQ(reader.ReadBytes(3), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(BinaryReader, AnyNonZeroByteReadsAsTrue)
{
    MemoryStream input(std::vector<std::uint8_t>{0, 1, 2, 0xFF});
    BinaryReader reader(input);
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
}

TEST(BinaryReader, ReadingPastTheEndThrowsEndOfStream)
{
    // `available` is the number of bytes in the stream; each read needs more than that, most of
    // them just a little more.
    struct Case
    {
        const char* name;
        std::size_t available;
        std::function<void(BinaryReader&)> read;
    };
    const Case kCases[] = {
        {"int8 of nothing", 0, [](BinaryReader& r) { r.ReadInt8(); }},
        {"int16 of one byte", 1, [](BinaryReader& r) { r.ReadInt16(); }},
        {"int32 of three bytes", 3, [](BinaryReader& r) { r.ReadInt32(); }},
        {"int64 of seven bytes", 7, [](BinaryReader& r) { r.ReadInt64(); }},
        {"float of two bytes", 2, [](BinaryReader& r) { r.ReadFloat(); }},
        {"double of four bytes", 4, [](BinaryReader& r) { r.ReadDouble(); }},
        {"bool of nothing", 0, [](BinaryReader& r) { r.ReadBool(); }},
        {"five bytes of four", 4, [](BinaryReader& r) { r.ReadBytes(5); }},
        // A corrupt count must not allocate before failing.
        {"a count of 2^40 bytes", 8, [](BinaryReader& r) { r.ReadBytes(std::int64_t{1} << 40); }},
        {"after a good read", 5,
         [](BinaryReader& r)
         {
             // Takes four of the five bytes; the second read finds one left and throws.
             r.ReadInt32();
             r.ReadInt32();
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MemoryStream input(std::vector<std::uint8_t>(c.available, 0x11));
        BinaryReader reader(input);
        EXPECT_THROW(c.read(reader), Core::EndOfStreamError);
    }
    // An empty stream separates the two edge cases of a count: a negative one is a bad argument
    // and not an end of stream, while zero is a valid read that needs no bytes.
    MemoryStream input(std::vector<std::uint8_t>{});
    BinaryReader reader(input);
    EXPECT_THROW(reader.ReadBytes(-1), Core::ArgumentOutOfRangeError);
    EXPECT_TRUE(reader.ReadBytes(0).empty());
}

// Seeking -1 from the end of four bytes gives position 3, so one read returns the last byte, 4,
// and the next returns 0 bytes without throwing. From position 4 a seek of -5 would land at -1 and
// is refused. After Close even asking for the position is an error.
TEST(MemoryStream, OverGivenBytesIsReadOnlyAndSeekable)
{
    MemoryStream stream(std::vector<std::uint8_t>{1, 2, 3, 4});
    EXPECT_FALSE(stream.CanWrite());
    EXPECT_THROW(stream.Write(std::vector<std::uint8_t>{9}), Core::NotSupportedError);
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::End), 3);
    std::uint8_t one[1];
    EXPECT_EQ(stream.Read(one), 1u);
    EXPECT_EQ(one[0], 4);
    EXPECT_EQ(stream.Read(one), 0u);
    EXPECT_THROW(stream.Seek(-5, SeekOrigin::Current), Core::IOError);
    stream.Close();
    EXPECT_THROW(stream.Position(), Core::InvalidOperationError);
}

TEST(FileStream, WritesCreateOrTruncateAndReadsSeeThem)
{
    Testing::TempFolder temp;
    const std::string path = temp / "blob.bin";
    // The old text is 30 bytes long and the new content 4 + 8 = 12. If opening for writing did not
    // truncate, the reader below would find 30 bytes remaining.
    File::WriteAllText(path, "a much longer previous content");
    {
        FileStream out(path, FileMode::Write);
        BinaryWriter writer(out);
        writer.WriteUInt32(7);
        writer.WriteDouble(2.5);
        EXPECT_EQ(out.Length(), 12);
        // Closed before the file is opened again, so that the reader sees the complete content.
        out.Close();
    }
    FileStream in(path, FileMode::Read);
    EXPECT_FALSE(in.CanWrite());
    BinaryReader reader(in);
    EXPECT_EQ(reader.Remaining(), 12);
    EXPECT_EQ(reader.ReadUInt32(), 7u);
    EXPECT_EQ(reader.ReadDouble(), 2.5);
    EXPECT_THROW(reader.ReadUInt8(), Core::EndOfStreamError);
    EXPECT_THROW(FileStream(temp / "missing", FileMode::Read), Core::FileNotFoundError);
}

} // namespace
} // namespace Engine::IO
