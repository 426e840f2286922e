/*
 * Reads typed fields from JSON without throwing on absent or mistyped ones: each reader looks the
 * key up through Member and returns the caller's fallback when the type does not fit. NestingDepth
 * works on raw text instead, so depth can be judged before a parser runs.
 */
#include "server/detail/JsonFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace QLX::Server::detail
{
namespace
{

// Gives null for a value that is not an object as well as for an absent key, so readers may be
// handed any JSON value. The pointer is valid only while the object lives unchanged.
const nlohmann::json* Member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

int64_t ReadInt(const nlohmann::json& object, const char* key, int64_t fallback)
{
    const auto* value = Member(object, key);
    if (!value)
        return fallback;
    if (value->is_number_integer())
    {
        // Values above the int64 maximum are held at that maximum; a plain cast would turn them
        // negative. A number written as 5.0 is not an integer and gives the fallback.
        if (value->is_number_unsigned())
        {
            const auto u = value->get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                  : static_cast<int64_t>(u);
        }
        return value->get<int64_t>();
    }
    return fallback;
}

// Holds the value at the nearest int limit instead of wrapping: 3000000000 becomes 2147483647.
int ClampToInt32(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ReadInt32(const nlohmann::json& object, const char* key, int fallback)
{
    return ClampToInt32(ReadInt(object, key, fallback));
}

double ReadNumber(const nlohmann::json& object, const char* key, double fallback)
{
    const auto* value = Member(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

bool ReadBool(const nlohmann::json& object, const char* key, bool fallback)
{
    const auto* value = Member(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string ReadString(const nlohmann::json& object, const char* key, const std::string& fallback)
{
    const auto* value = Member(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Counts brackets outside strings only: {"a":[1,"[["]} has depth 2. It does not check that
// brackets match, which is left to the parser.
int NestingDepth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

} // namespace QLX::Server::detail
