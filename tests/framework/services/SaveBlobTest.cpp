/*
 * Checks save blobs in memory and as JSON text: how the hash is made, which changes make
 * validation fail, how versions count up and what the reader accepts. Tests either build a blob
 * field by field, with any hash they like, or let the factory stamp one with the next version, the
 * current time and a matching hash. Blobs then go through the serializer and back, and the
 * validator judges the result. A test that uses the factory creates the test world first, because
 * the world sets the clock that the factory reads.
 */
#include "SaveTestWorld.h"

#include "framework/services/save/SaveBlob.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace DIVovoziDozo::Services::Save
{
namespace
{

using Testing::SaveTestWorld;

// Bypasses the factory, so a test can pair contents with a hash that does not belong to them. The
// version parameter is 32-bit, narrower than what a blob can hold, so tests of larger versions
// must go through the factory.
SaveBlobPtr Blob(std::int32_t version, std::int64_t time, std::string payload, std::string hash)
{
    return std::make_shared<const SaveBlob>(version, time, std::move(payload), std::move(hash));
}

// Hashes fixed once: SHA-256 over "DIVovoziDozoSaveV1|version|time|payload", upper-case hex. A change of the prefix
// or of the hashed text breaks every save already on a device, so these must never be "updated".
struct HashVector
{
    std::int32_t version;
    std::int64_t time;
    const char* payload;
    const char* hash;
};
// By the layout above, the first row hashes the text DIVovoziDozoSaveV1|1|1710072000|{"coins":5}.
// The others pin a zero time, minus signs and the raw UTF-8 bytes of a non-ASCII character.
constexpr HashVector kHashVectors[] = {
    {1, 1710072000, R"({"coins":5})", "41A98FFF800190D73E82A1F1384065C38CC0D9663080261C08EEF58316A3E47B"},
    {7, 0, "[]", "07F4EA56C1F46D22148AA0E3947A0F8ECB25F93B10B95CC593EC3C9E6D273C0E"},
    {-3, -42, "\"\xC3\xA9\"", "0243F3FA46B44B0BEB49E2CD59C51E270D64A1A6687F7BF2D7CCB1DC757AF863"},
};

TEST(SaveBlob, HashesMatchTheFixedVectors)
{
    for (const auto& v : kHashVectors)
    {
        SCOPED_TRACE(v.payload);
        EXPECT_TRUE(SaveBlobFactory::Validate(Blob(v.version, v.time, v.payload, v.hash)));
    }
    SaveTestWorld world; // clock at 1710072000
    // Previous version 0 gives version 1, and the clock stands at the first vector's time, so the
    // factory must arrive at that vector's hash by itself.
    const SaveBlobPtr made = SaveBlobFactory::Create(R"({"coins":5})", 0);
    EXPECT_EQ(made->Version(), 1);
    EXPECT_EQ(made->UpdatedAtUnix(), SaveTestWorld::StartUnix);
    EXPECT_EQ(made->Hash(), kHashVectors[0].hash);
}

TEST(SaveBlob, RoundTripsThroughItsJsonText)
{
    SaveTestWorld world;
    // The payload travels as a string inside the outer JSON, so its quotes, backslashes,
    // multi-byte characters and even a raw tab must come back byte for byte, or the hash no longer
    // matches.
    const std::string payloads[] = {R"({"coins":5})", "{\"text\":\"quote \\\" slash / line\\n\"}", "[1,2,3]",
                                    "\"caf\xC3\xA9 \xF0\x9F\x93\x9A\"", "{\"tab\":\"\t\"}"};
    for (const auto& payload : payloads)
    {
        SCOPED_TRACE(payload);
        const SaveBlobPtr blob = SaveBlobFactory::Create(payload, 41);
        const std::string json = SaveBlobSerializer::ToJson(blob);
        const SaveBlobPtr back = SaveBlobSerializer::FromJson(json);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, *blob);
        EXPECT_TRUE(SaveBlobFactory::Validate(back));
        EXPECT_EQ(back->Version(), 42);
    }
}

TEST(SaveBlob, JsonTextHasTheFourFieldsInOrderWithThePayloadAsAString)
{
    // "AB" is no real hash: the serializer writes the field as it stands and leaves judging it to
    // Validate.
    const SaveBlobPtr blob = Blob(3, 100, R"({"a":1})", "AB");
    EXPECT_EQ(SaveBlobSerializer::ToJson(blob),
              R"({"version":3,"updatedAtUnix":100,"payloadJson":"{\"a\":1}","hash":"AB"})");
}

TEST(SaveBlob, AnyChangeToAStoredBlobFailsValidation)
{
    SaveTestWorld world;
    const SaveBlobPtr good = SaveBlobFactory::Create(R"({"coins":5,"stars":[3,2]})", 4);
    ASSERT_TRUE(SaveBlobFactory::Validate(good));

    struct Case
    {
        const char* name;
        // Gets the good blob and returns a separate one with a single field changed. In the first
        // three cases the old hash is kept, so it no longer fits the contents.
        std::function<SaveBlobPtr(const SaveBlob&)> tamper;
    };
    const Case cases[] = {
        {"payload", [](const SaveBlob& b)
         { return Blob(b.Version(), b.UpdatedAtUnix(), R"({"coins":9,"stars":[3,2]})", b.Hash()); }},
        {"version",
         [](const SaveBlob& b) { return Blob(b.Version() + 1, b.UpdatedAtUnix(), b.PayloadJson(), b.Hash()); }},
        {"time", [](const SaveBlob& b) { return Blob(b.Version(), b.UpdatedAtUnix() - 1, b.PayloadJson(), b.Hash()); }},
        {"lower-case hash",
         [](const SaveBlob& b) {
             // The hash still spells the same number; it is refused because the comparison
             // respects letter case.
             return Blob(b.Version(), b.UpdatedAtUnix(), b.PayloadJson(),
                         Engine::Core::Strings::ToLowerInvariant(b.Hash()));
         }},
        {"empty hash", [](const SaveBlob& b) { return Blob(b.Version(), b.UpdatedAtUnix(), b.PayloadJson(), ""); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SaveBlobPtr tampered = c.tamper(*good);
        EXPECT_FALSE(SaveBlobFactory::Validate(tampered));
        // The same holds after the stored text is read back.
        EXPECT_FALSE(SaveBlobFactory::Validate(SaveBlobSerializer::FromJson(SaveBlobSerializer::ToJson(tampered))));
    }
}

TEST(SaveBlob, AnEmptyPayloadIsMadeButNeverValid)
{
    SaveTestWorld world;
    // Create does not refuse an empty payload and still counts the version up. Turning it away is
    // left to Validate, which also answers false for a null pointer instead of failing.
    const SaveBlobPtr empty = SaveBlobFactory::Create("", 0);
    EXPECT_EQ(empty->Version(), 1);
    EXPECT_FALSE(SaveBlobFactory::Validate(empty));
    EXPECT_FALSE(SaveBlobFactory::Validate(SaveBlobPtr()));
}

TEST(SaveBlob, BlobsOfTheSameSecondPayloadAndVersionHashAlike)
{
    SaveTestWorld world;
    const SaveBlobPtr a = SaveBlobFactory::Create("{}", 2);
    const SaveBlobPtr b = SaveBlobFactory::Create("{}", 2);
    EXPECT_EQ(a->Hash(), b->Hash());
    // The time is part of the hashed text, so one second more changes the hash although payload
    // and version stay the same.
    world.AdvanceSeconds(1);
    EXPECT_NE(SaveBlobFactory::Create("{}", 2)->Hash(), a->Hash());
}

TEST(SaveBlob, VersionsNeverRunOut)
{
    SaveTestWorld world;
    struct Case
    {
        const char* name;
        std::int64_t previous;
        std::int64_t expected;
    };
    // 2147483647 is followed by 2147483648, and -5 by -4. The largest 64-bit value has no
    // successor, so it is kept instead of overflowing.
    const Case cases[] = {
        {"past the 32-bit limit", std::numeric_limits<std::int32_t>::max(),
         std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1},
        {"a crafted last value stays there", std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::int64_t>::max()},
        {"below zero counts up", -5, -4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SaveBlobPtr blob = SaveBlobFactory::Create("{}", c.previous);
        EXPECT_EQ(blob->Version(), c.expected);
        const SaveBlobPtr back = SaveBlobSerializer::FromJson(SaveBlobSerializer::ToJson(blob));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Version(), c.expected);
        EXPECT_TRUE(SaveBlobFactory::Validate(back));
    }
}

TEST(SaveBlob, ReadingToleratesMissingNumbersButNotMissingTexts)
{
    struct Case
    {
        const char* json;
        bool gives;
        std::int32_t version;
        std::int64_t time;
    };
    // A missing or empty payload or hash gives null, while a missing or non-numeric version or
    // time reads as 0. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the last case
    // passes only if times are read as integers.
    const Case cases[] = {
        {"", false, 0, 0},
        {"{}", false, 0, 0},
        {R"({"payloadJson":"{}"})", false, 0, 0},
        {R"({"hash":"AB"})", false, 0, 0},
        {R"({"payloadJson":"","hash":"AB"})", false, 0, 0},
        {R"({"payloadJson":"{}","hash":"AB"})", true, 0, 0},
        {R"({"payloadJson":"{}","hash":"AB","updatedAtUnix":5})", true, 0, 5},
        {R"({"version":"x","payloadJson":"{}","hash":"AB","updatedAtUnix":9007199254740993})", true, 0,
         9007199254740993},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        const SaveBlobPtr blob = SaveBlobSerializer::FromJson(c.json);
        ASSERT_EQ(blob != nullptr, c.gives);
        if (blob)
        {
            EXPECT_EQ(blob->Version(), c.version);
            EXPECT_EQ(blob->UpdatedAtUnix(), c.time);
        }
    }
    // Malformed text throws, unlike the empty text above, which gives null.
    EXPECT_THROW(SaveBlobSerializer::FromJson("not json"), Engine::Core::JsonError);
    EXPECT_THROW(SaveBlobSerializer::ToJson(nullptr), Engine::Core::ArgumentNullError);
}

TEST(SaveBlob, TextFormNamesItsValues)
{
    // The length 5 counts UTF-16 units: two quotes, one for the accented letter and two for the
    // emoji. The same payload is 8 bytes in UTF-8.
    EXPECT_EQ(Blob(2, 99, "\"\xC3\xA9\xF0\x9F\x93\x9A\"", "AB")->ToString(),
              "SaveBlob(version=2, updatedAt=99, payloadLength=5, hash=AB)");
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
