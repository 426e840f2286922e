/*
 * Checks SHA-256, the 128-bit hash and the hex formatter against fixed values. Digests are
 * compared as lower-case hex text, so the vector test leans on Hex::Lower, which the second test
 * covers by itself with hand-picked bytes.
 */
#include "platform/io/Hash128.h"
#include "platform/io/Hex.h"
#include "platform/io/Sha256.h"

#include <gtest/gtest.h>

namespace Engine::IO
{
namespace
{

// Expected digests were computed outside this code: SHA-256 with Python's hashlib, XXH3-128 with libxxhash's
// canonical (big-endian) form.
TEST(Hashes, FixedVectors)
{
    struct Case
    {
        const char* input;
        const char* sha256;
        const char* hash128;
    };
    const Case kCases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "99aa06d3014798d86001c324468d497f"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "06b05ab6733a618578af5f94892f3950"},
        {"The quick brown fox jumps over the lazy dog",
         "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592", "ddd650205ca3e7fa24a1cc2e3a8a7651"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(Hex::Lower(Sha256(std::string_view(c.input))), c.sha256) << c.input;
        EXPECT_EQ(Hex::Lower(Hash128(std::string_view(c.input))), c.hash128) << c.input;
        const std::string_view text(c.input);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        // The byte-vector input and the direct text form must agree with the string input
        // formatted through Hex::Lower.
        EXPECT_EQ(Hash128Text(bytes), c.hash128);
        EXPECT_EQ(Sha256(bytes), Sha256(text));
    }
}

TEST(Hex, UpperAndLowerCase)
{
    // 0x00 and 0x0F must keep their leading zero, two digits per byte; 0xA5 and 0xFF bring in the
    // letters.
    const std::vector<std::uint8_t> bytes{0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(Hex::Upper(bytes), "000FA5FF");
    EXPECT_EQ(Hex::Lower(bytes), "000fa5ff");
    EXPECT_EQ(Hex::Lower({}), "");
}

} // namespace
} // namespace Engine::IO
