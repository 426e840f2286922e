/*
 * Drives the mapping between C++ records and JSON text. Sample and Inner describe their members in
 * static field lists; Json::ToJson walks such a list to write an instance, while FromJson starts
 * from a default instance and FromJsonOverwrite from an existing one. The tests rely on two
 * outcomes of a read: a member whose JSON value does not fit keeps what it had, whereas text that
 * is malformed, not an object or nested too deeply throws and leaves the target unchanged.
 * kDefaultText ties the declared defaults to the written form and serves both a writing and a
 * reading test.
 */
#include "platform/io/Json.h"

#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Engine::IO
{
namespace
{

using Core::FieldFlags;
using Core::FieldList;

// The gap between the values shows that the enumerator's number is written, not its position:
// Mode::Hard appears as 5, not 1.
enum class Mode
{
    Easy = 0,
    Hard = 5,
};

// A nested record whose defaults are neither zero nor empty, so a test can tell a member left at
// its default from one that was cleared.
struct Inner
{
    std::int32_t count = 3;
    std::string label = "in";

    // The list is built on the first call and the same object is returned afterwards, so the
    // reference stays valid for later reads and writes.
    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<Inner>().Add("count", &Inner::count).Add("label", &Inner::label);
        return list;
    }
};

struct Sample
{
    bool flag = false;
    std::int32_t small = 0;
    std::int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string text;
    Mode mode = Mode::Easy;
    Inner inner;
    std::vector<std::int32_t> numbers;
    std::vector<Inner> items;
    // Starts non-empty so that three outcomes can be told apart: null keeps {"a"}, an empty array
    // clears it, and an array with elements replaces it instead of appending.
    std::vector<std::string> names{"a"};
    std::vector<std::vector<std::int32_t>> grid;
    std::int32_t _secret = 0;
    std::int32_t runtimeOnly = 0;

    // The order of the Add calls is the order of members in the written text, so moving or adding
    // an entry here means updating kDefaultText and the literal in the round-trip test.
    // runtimeOnly is registered with FieldFlags::Named alone, which keeps it out of the text in
    // both directions.
    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<Sample>()
                                          .Add("flag", &Sample::flag)
                                          .Add("small", &Sample::small)
                                          .Add("big", &Sample::big)
                                          .Add("ratio", &Sample::ratio)
                                          .Add("precise", &Sample::precise)
                                          .Add("text", &Sample::text)
                                          .Add("mode", &Sample::mode)
                                          .Add("inner", &Sample::inner)
                                          .Add("numbers", &Sample::numbers)
                                          .Add("items", &Sample::items)
                                          .Add("names", &Sample::names)
                                          .Add("grid", &Sample::grid)
                                          .Add("_secret", &Sample::_secret)
                                          .Add("runtimeOnly", &Sample::runtimeOnly, FieldFlags::Named);
        return list;
    }
};

// The exact text of a default Sample. It has no runtimeOnly member, and ratio, inner and names
// show their non-zero defaults.
constexpr const char* kDefaultText = R"({"flag":false,"small":0,"big":0,"ratio":0.5,"precise":0,"text":"","mode":0,)"
                                     R"("inner":{"count":3,"label":"in"},"numbers":[],"items":[],"names":["a"],)"
                                     R"("grid":[],"_secret":0})";

TEST(Json, WritesCompactTextInDeclarationOrderWithTheDeclaredNames)
{
    EXPECT_EQ(Json::ToJson(Sample{}), kDefaultText);
}

TEST(Json, ValuesRoundTripExactly)
{
    Sample s;
    s.flag = true;
    s.small = std::numeric_limits<std::int32_t>::min();
    // The largest int64 has no exact double; a detour through floating point would turn it into
    // 9223372036854775808.
    s.big = std::numeric_limits<std::int64_t>::max();
    s.ratio = 0.1f;
    // The sum is not the double nearest to 0.3, so a round trip needs all 17 digits:
    // 0.30000000000000004.
    s.precise = 0.1 + 0.2;
    s.text = "line\n\"quoted\" back\\slash /path\t\x01 caf\xC3\xA9 \xF0\x9F\x98\x80";
    s.mode = Mode::Hard;
    s.inner = {7, "nested"};
    s.numbers = {1, -2, 3};
    s.items = {{1, "x"}, {2, "y"}};
    s.names = {};
    s.grid = {{1, 2}, {}, {3}};
    s._secret = 9;
    s.runtimeOnly = 4;

    const std::string text = Json::ToJson(s);
    EXPECT_EQ(text, "{\"flag\":true,\"small\":-2147483648,\"big\":9223372036854775807,\"ratio\":0.1,"
                    "\"precise\":0.30000000000000004,"
                    "\"text\":\"line\\n\\\"quoted\\\" back\\\\slash /path\\t\\u0001 caf\xC3\xA9 \xF0\x9F\x98\x80\","
                    "\"mode\":5,\"inner\":{\"count\":7,\"label\":\"nested\"},\"numbers\":[1,-2,3],"
                    "\"items\":[{\"count\":1,\"label\":\"x\"},{\"count\":2,\"label\":\"y\"}],\"names\":[],"
                    "\"grid\":[[1,2],[],[3]],\"_secret\":9}");

    const Sample back = Json::FromJson<Sample>(text);
    // Comparing the second text with the first covers the authored fields in one step, nested
    // lists included.
    EXPECT_EQ(Json::ToJson(back), text);
    EXPECT_EQ(back.big, s.big);
    EXPECT_EQ(back.ratio, 0.1f);
    EXPECT_EQ(back.precise, 0.1 + 0.2);
    EXPECT_EQ(back.text, s.text);
    EXPECT_EQ(back.runtimeOnly, 0) << "fields that are not authored are neither written nor read";
}

TEST(Json, ExtremeNumbersRoundTrip)
{
    // 16777217 is 2^24 + 1, which a float cannot hold, so that literal is already 16777216 when
    // the loop starts. The others sit at the ends of the float range or need an exponent or a
    // sign.
    const float kFloats[] = {std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::min(),
                             16777217.0f,
                             1e-7f,
                             3.4028235e38f,
                             -0.0f};
    for (const float f : kFloats)
    {
        Sample s;
        s.ratio = f;
        const Sample back = Json::FromJson<Sample>(Json::ToJson(s));
        EXPECT_EQ(back.ratio, f) << Json::ToJson(s);
        // -0.0f compares equal to 0.0f, so the check above would miss a lost sign.
        EXPECT_EQ(std::signbit(back.ratio), std::signbit(f));
    }
    const double kDoubles[] = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                               9007199254740993.0, 1e300, -1e-300};
    for (const double d : kDoubles)
    {
        Sample s;
        s.precise = d;
        EXPECT_EQ(Json::FromJson<Sample>(Json::ToJson(s)).precise, d);
    }
    // 9007199254740993 is 2^53 + 1. As an int64 it is exact and must stay so, while the same
    // digits in the double table above round to 9007199254740992.
    const std::int64_t kInts[] = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                  9007199254740993LL, -1};
    for (const std::int64_t i : kInts)
    {
        Sample s;
        s.big = i;
        EXPECT_EQ(Json::FromJson<Sample>(Json::ToJson(s)).big, i);
    }
}

TEST(Json, NonFiniteNumbersAreWrittenAsZeroWithAWarning)
{
    // The capture has to exist before ToJson runs, or the warning would not be counted.
    Core::Log::ScopedCapture log;
    Sample s;
    s.ratio = std::numeric_limits<float>::quiet_NaN();
    s.precise = -std::numeric_limits<double>::infinity();
    const std::string text = Json::ToJson(s);
    EXPECT_NE(text.find("\"ratio\":0,\"precise\":0,"), std::string::npos) << text;
    // Two numbers are replaced in this call but one warning is expected, and it names ratio, the
    // first of them.
    EXPECT_EQ(log.Count(Core::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(Core::LogType::Warning, "ratio"));
}

TEST(Json, ReadingIsTolerantAndKeepsDefaultsForWhatDoesNotFit)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void(const Sample&)> check;
    };
    // Each text is read into a fresh Sample, so a check on a member that was refused or not
    // mentioned compares against the defaults declared above. Names match by exact case: "Small":9
    // does not touch small.
    const Case kCases[] = {
        {"empty object keeps every default", "{}", [](const Sample& s) { EXPECT_EQ(Json::ToJson(s), kDefaultText); }},
        {"unknown members are ignored", R"({"nope":1,"small":4,"Small":9})",
         [](const Sample& s) { EXPECT_EQ(s.small, 4); }},
        {"null keeps the default", R"({"ratio":null,"inner":null,"names":null})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.ratio, 0.5f);
             EXPECT_EQ(s.inner.label, "in");
             EXPECT_EQ(s.names, std::vector<std::string>{"a"});
         }},
        {"integers refuse fractions, text and overflow",
         R"({"small":1.5,"big":"5","_secret":2147483648,"mode":"Hard"})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.small, 0);
             EXPECT_EQ(s.big, 0);
             // 2147483648 is one past the int32 maximum; it is refused, not wrapped to a negative
             // number or clamped.
             EXPECT_EQ(s._secret, 0);
             EXPECT_EQ(s.mode, Mode::Easy);
         }},
        {"integral numbers in other notations are accepted", R"({"small":3.0,"big":1e3,"mode":5})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.small, 3);
             EXPECT_EQ(s.big, 1000);
             EXPECT_EQ(s.mode, Mode::Hard);
         }},
        {"other wrong kinds", R"({"flag":1,"text":5,"ratio":"0.5","inner":[],"numbers":{}})",
         [](const Sample& s)
         {
             EXPECT_FALSE(s.flag);
             EXPECT_EQ(s.text, "");
             EXPECT_EQ(s.ratio, 0.5f);
             EXPECT_EQ(s.inner.count, 3);
             EXPECT_TRUE(s.numbers.empty());
         }},
        {"floats take integers", R"({"ratio":2,"precise":-7})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.ratio, 2.0f);
             EXPECT_EQ(s.precise, -7.0);
         }},
        {"list elements of the wrong kind are skipped",
         R"({"numbers":[1,"2",3.5,null,4,true],"items":[{"count":1},5,{"label":"z"}],"names":["x",1,"y"]})",
         [](const Sample& s)
         {
             // Skipped elements leave no gap: of the six, 1 and 4 remain and become neighbours, so
             // an index in the result need not match the index in the text.
             EXPECT_EQ(s.numbers, (std::vector<std::int32_t>{1, 4}));
             // Stops the check here on a wrong size, because the lines below index the list.
             ASSERT_EQ(s.items.size(), 2u);
             EXPECT_EQ(s.items[0].count, 1);
             EXPECT_EQ(s.items[0].label, "in") << "missing members of an element keep its defaults";
             EXPECT_EQ(s.items[1].count, 3);
             EXPECT_EQ(s.items[1].label, "z");
             EXPECT_EQ(s.names, (std::vector<std::string>{"x", "y"}));
         }},
        {"nested records read member by member", R"({"inner":{"label":"only"}})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.inner.count, 3);
             EXPECT_EQ(s.inner.label, "only");
         }},
        {"duplicate keys: the last wins", R"({"small":1,"small":2,"inner":{"count":5},"inner":{"label":"b"}})",
         [](const Sample& s)
         {
             EXPECT_EQ(s.small, 2);
             // The second "inner" replaces the first as a whole and is not merged with it: the 5
             // is gone and count is back at its default 3.
             EXPECT_EQ(s.inner.count, 3);
             EXPECT_EQ(s.inner.label, "b");
         }},
        {"escapes and surrogate pairs", R"({"text":"\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t\u0000"})",
         [](const Sample& s) { EXPECT_EQ(s.text, std::string("\xC3\xA9\xF0\x9F\x98\x80/\"\\\b\f\n\r\t\0", 15)); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.check(Json::FromJson<Sample>(c.text));
    }
}

TEST(Json, OverwriteKeepsWhatTheTextDoesNotMention)
{
    Sample s;
    s.small = 5;
    s.text = "kept";
    s.numbers = {9};
    Json::FromJsonOverwrite(R"({"small":6,"numbers":[]})", s);
    EXPECT_EQ(s.small, 6);
    EXPECT_EQ(s.text, "kept");
    // An empty array counts as a mention, so the earlier {9} is cleared, unlike text, which the
    // JSON leaves out.
    EXPECT_TRUE(s.numbers.empty());
}

TEST(Json, MalformedTextNonObjectsAndDeepNestingAreJsonErrors)
{
    // The object is one level and the 64 arrays bring the total to 65, one past the limit. The
    // brackets balance, and an array for "inner" is otherwise just ignored, so depth is the sole
    // reason for the error.
    std::string deep = R"({"inner":)";
    for (int i = 0; i < 64; ++i)
    {
        deep += "[";
    }
    deep += std::string(64, ']') + "}";
    // The list mixes valid JSON whose top level is not an object, broken syntax, a string cut off
    // inside a UTF-8 sequence, and the deep text.
    const std::string kCases[] = {
        "", "[]", "1", "\"text\"", "null", "{", R"({"small":})", R"({"small":1,})", "{\"text\":\"\xC3\"}", deep};
    for (const auto& text : kCases)
    {
        Sample s;
        // 42 differs from the default 0 and from the 1 in {"small":1,}, so both a reset target and
        // fields applied before the whole text was parsed would show up.
        s.small = 42;
        EXPECT_THROW(Json::FromJsonOverwrite(text, s), Core::JsonError) << text;
        EXPECT_EQ(s.small, 42) << "a failed read changes nothing";
    }
}

} // namespace
} // namespace Engine::IO
