/*
 * Holds a JSON document as a tree of tagged values and converts it to and from text. Parsing runs
 * nlohmann's event parser into a builder, which keeps a stack of open containers and attaches each
 * finished value to its parent. Numbers remember how they were given (signed, unsigned, double or
 * float), and the getters, the writer and the comparison depend on that tag. TryGet methods report
 * failure and leave their output alone, As methods return a fallback, and mutable access turns a
 * null into the container asked for.
 */
#include "platform/io/JsonValue.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/detail/JsonText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace Engine::IO
{

namespace
{

// The static lives until the program ends, so callers may hold the returned reference; it is
// created on first use, which avoids depending on the initialisation order between source files.
const JsonValue& NullValue()
{
    static const JsonValue value;
    return value;
}

const JsonValue::Array& EmptyArray()
{
    static const JsonValue::Array value;
    return value;
}

const JsonValue::Object& EmptyObject()
{
    static const JsonValue::Object value;
    return value;
}

// Just above FLT_MAX: doubles below it still round to FLT_MAX, doubles at or above it overflow.
constexpr double kFloatOverflow = 3.4028235677973366e38;

bool DoubleToFloat(double value, float& out)
{
    if (!std::isfinite(value) || std::fabs(value) >= kFloatOverflow)
    {
        return false;
    }
    // Converting a double beyond FLT_MAX to float is undefined in C++, so the narrow band that
    // would still round down is clamped by hand. For example, 3.4028235e38 lies in it and becomes
    // FLT_MAX.
    if (std::fabs(value) > FLT_MAX)
    {
        out = value < 0 ? -FLT_MAX : FLT_MAX;
        return true;
    }
    out = static_cast<float>(value);
    return true;
}

bool DoubleToInt64(double value, std::int64_t& out)
{
    // The upper test uses >= because INT64_MAX has no exact double: the nearest one is 2^63,
    // already one too many. The lower limit, -2^63, is exact and allowed. So 3.0 gives 3, while
    // 3.5, NaN and 2^63 are refused.
    if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
    {
        return false;
    }
    out = static_cast<std::int64_t>(value);
    return true;
}

} // namespace

// Builds JsonValues from nlohmann's SAX events, so nlohmann's own DOM is never made and the depth limit is enforced
// before anything deeper is read.
class JsonValueBuilder : public nlohmann::json_sax<nlohmann::json>
{
  public:
    bool null() override { return Put(JsonValue()); }
    bool boolean(bool value) override { return Put(JsonValue(value)); }
    bool number_integer(number_integer_t value) override { return Put(JsonValue(static_cast<std::int64_t>(value))); }
    bool number_unsigned(number_unsigned_t value) override { return Put(JsonValue(static_cast<std::uint64_t>(value))); }
    bool number_float(number_float_t value, const string_t& text) override
    {
        JsonValue number(static_cast<double>(value));
        // The source text travels with the number, although its kind is Number, so that
        // TryGetFloat can later read it directly as a float.
        number._string = text;
        return Put(std::move(number));
    }
    bool string(string_t& value) override { return Put(JsonValue(std::move(value))); }
    // JSON text has no binary values; returning false stops the parser.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(JsonValue::MakeObject()); }
    bool key(string_t& value) override
    {
        // The key waits in the object's own frame until its value is complete. If that value is a
        // container, its members use a frame of their own and cannot overwrite this key.
        _stack.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue::MakeArray()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Returning false ends the parse, and TryParse picks up the saved message afterwards.
        _error = error.what();
        return false;
    }

    JsonValue TakeRoot() { return std::move(_root); }
    const std::string& ErrorText() const { return _error; }

  private:
    // One container still being read, with the key that its next value belongs to.
    struct Frame
    {
        JsonValue value;
        std::string key;
        // Only for large objects; small ones are searched directly.
        std::unordered_map<std::string, std::size_t> index;
    };

    // Below this many members a plain scan finds duplicates; from here on a hash index does, which
    // keeps large objects from costing quadratic time.
    static constexpr std::size_t kIndexFrom = 16;

    bool Open(JsonValue container)
    {
        // The stack size is the current depth, so the check comes before the push: exactly
        // MaxDepth containers may be open, and one more stops the parse.
        if (_stack.size() >= static_cast<std::size_t>(JsonValue::MaxDepth))
        {
            _error = "JSON nesting is deeper than " + std::to_string(JsonValue::MaxDepth) + " levels.";
            return false;
        }
        _stack.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool Close()
    {
        // The finished container must leave the stack before Put runs, because Put attaches to the
        // top frame, which has to be the parent by then.
        JsonValue done = std::move(_stack.back().value);
        _stack.pop_back();
        return Put(std::move(done));
    }

    // Attaches a finished value to the innermost open container, or makes it the root when none is
    // open. A repeated key keeps its first position but takes the last value: {"a":1,"b":2,"a":3}
    // becomes a=3, b=2.
    bool Put(JsonValue value)
    {
        if (_stack.empty())
        {
            _root = std::move(value);
            return true;
        }
        Frame& top = _stack.back();
        if (top.value._kind == JsonKind::Array)
        {
            top.value._array.push_back(std::move(value));
            return true;
        }
        JsonValue::Object& members = top.value._object;
        if (members.size() < kIndexFrom)
        {
            for (auto& member : members)
            {
                if (member.first == top.key)
                {
                    member.second = std::move(value);
                    return true;
                }
            }
        }
        else
        {
            // The index is built once, when the object has reached the threshold, and extended
            // with each later member. It stores positions, which stay right while the member list
            // grows.
            if (top.index.empty())
            {
                for (std::size_t i = 0; i < members.size(); ++i)
                {
                    top.index.emplace(members[i].first, i);
                }
            }
            if (const auto it = top.index.find(top.key); it != top.index.end())
            {
                members[it->second].second = std::move(value);
                return true;
            }
            // Must come before the key is moved away below; the current size is the position the
            // new member is about to take.
            top.index.emplace(top.key, members.size());
        }
        members.emplace_back(std::move(top.key), std::move(value));
        return true;
    }

    std::vector<Frame> _stack;
    JsonValue _root;
    std::string _error;
};

JsonValue::JsonValue() noexcept = default;
JsonValue::JsonValue(std::nullptr_t) noexcept {}
JsonValue::JsonValue(bool value) : _kind(JsonKind::Bool), _bool(value) {}
JsonValue::JsonValue(double value) : _kind(JsonKind::Number), _rep(NumberRep::Double), _double(value) {}
// Widening a float to double is exact. The Single tag makes the writer use float precision again,
// so 0.1f is written as 0.1 and not as 0.10000000149011612.
JsonValue::JsonValue(float value)
    : _kind(JsonKind::Number), _rep(NumberRep::Single), _double(static_cast<double>(value))
{
}
// A null pointer gives a string value, not a JSON null.
JsonValue::JsonValue(const char* text) : _kind(JsonKind::String), _string(text != nullptr ? text : "") {}
JsonValue::JsonValue(std::string text) : _kind(JsonKind::String), _string(std::move(text)) {}
JsonValue::JsonValue(std::string_view text) : _kind(JsonKind::String), _string(text) {}
JsonValue::JsonValue(const JsonValue& other) = default;
JsonValue::JsonValue(JsonValue&& other) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue& other) = default;
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
JsonValue::~JsonValue() = default;

void JsonValue::SetInteger(std::int64_t value)
{
    _kind = JsonKind::Number;
    _rep = NumberRep::Int;
    _int = value;
}

void JsonValue::SetUnsigned(std::uint64_t value)
{
    // Values that fit a signed integer are stored as Int, so the UInt tag set below stands for
    // numbers above INT64_MAX alone. TryGetInt64 and the comparison rely on this: 5 becomes Int,
    // 9223372036854775808 becomes UInt.
    if (value <= static_cast<std::uint64_t>(INT64_MAX))
    {
        SetInteger(static_cast<std::int64_t>(value));
        return;
    }
    _kind = JsonKind::Number;
    _rep = NumberRep::UInt;
    _uint = value;
}

JsonValue JsonValue::MakeArray()
{
    JsonValue value;
    value._kind = JsonKind::Array;
    return value;
}

JsonValue JsonValue::MakeObject()
{
    JsonValue value;
    value._kind = JsonKind::Object;
    return value;
}

bool JsonValue::TryParse(std::string_view text, JsonValue& out, std::string* error)
{
    JsonValueBuilder builder;
    bool ok = false;
    try
    {
        // Syntax errors arrive through the builder's parse_error; the catch below turns exceptions
        // such as a failed allocation into the same false result.
        ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
    }
    catch (const std::exception& e)
    {
        if (error != nullptr)
        {
            *error = e.what();
        }
        return false;
    }
    if (!ok)
    {
        // The fixed text covers a parse that was stopped without a message being saved.
        if (error != nullptr)
        {
            *error = builder.ErrorText().empty() ? "Invalid JSON." : builder.ErrorText();
        }
        return false;
    }
    // Assigned only after full success, so a failed parse leaves the caller's value as it was.
    out = builder.TakeRoot();
    return true;
}

JsonValue JsonValue::Parse(std::string_view text)
{
    JsonValue value;
    std::string error;
    if (!TryParse(text, value, &error))
    {
        throw Core::JsonError(error);
    }
    return value;
}

// Appends this value and, by recursion, its children to one string. The flag is shared by the
// whole tree and is only ever set, so one bad number anywhere is still known at the end.
void JsonValue::WriteTo(std::string& out, bool& nonFinite) const
{
    switch (_kind)
    {
    case JsonKind::Null:
        out += "null";
        return;
    case JsonKind::Bool:
        out += _bool ? "true" : "false";
        return;
    case JsonKind::Number:
        switch (_rep)
        {
        case NumberRep::Int:
            out += std::to_string(_int);
            return;
        case NumberRep::UInt:
            out += std::to_string(_uint);
            return;
        case NumberRep::Double:
            // With |= the append runs even if the flag is already set; a short-circuiting || could
            // skip it and lose the number's text.
            nonFinite |= !detail::AppendJsonDouble(out, _double);
            return;
        case NumberRep::Single:
            nonFinite |= !detail::AppendJsonFloat(out, static_cast<float>(_double));
            return;
        }
        return;
    case JsonKind::String:
        detail::AppendJsonString(out, _string);
        return;
    case JsonKind::Array:
        out += '[';
        for (std::size_t i = 0; i < _array.size(); ++i)
        {
            if (i > 0)
            {
                out += ',';
            }
            _array[i].WriteTo(out, nonFinite);
        }
        out += ']';
        return;
    case JsonKind::Object:
        out += '{';
        for (std::size_t i = 0; i < _object.size(); ++i)
        {
            if (i > 0)
            {
                out += ',';
            }
            detail::AppendJsonString(out, _object[i].first);
            out += ':';
            _object[i].second.WriteTo(out, nonFinite);
        }
        out += '}';
        return;
    }
}

std::string JsonValue::ToString() const
{
    std::string out;
    bool nonFinite = false;
    WriteTo(out, nonFinite);
    // Warns once per call, however many numbers were affected.
    if (nonFinite)
    {
        Core::Log::Warning("[Json] A non-finite number (NaN or infinity) was written as 0.");
    }
    return out;
}

bool JsonValue::IsInteger() const
{
    return _kind == JsonKind::Number && (_rep == NumberRep::Int || _rep == NumberRep::UInt);
}

bool JsonValue::TryGetBool(bool& out) const
{
    if (_kind != JsonKind::Bool)
    {
        return false;
    }
    out = _bool;
    return true;
}

bool JsonValue::TryGetInt64(std::int64_t& out) const
{
    if (_kind != JsonKind::Number)
    {
        return false;
    }
    switch (_rep)
    {
    case NumberRep::Int:
        out = _int;
        return true;
    case NumberRep::UInt:
        // A UInt is above INT64_MAX by construction, so it cannot fit.
        return false;
    case NumberRep::Double:
    case NumberRep::Single:
        // A whole number written as a fraction or with an exponent still counts as an integer: 1e3
        // reads as 1000, and 2.5 is refused.
        return DoubleToInt64(_double, out);
    }
    return false;
}

bool JsonValue::TryGetInt32(std::int32_t& out) const
{
    std::int64_t wide = 0;
    // Goes through 64 bits so that the range can be checked before narrowing; 2147483648 is
    // refused instead of wrapping to a negative number.
    if (!TryGetInt64(wide) || wide < INT32_MIN || wide > INT32_MAX)
    {
        return false;
    }
    out = static_cast<std::int32_t>(wide);
    return true;
}

bool JsonValue::TryGetUInt64(std::uint64_t& out) const
{
    if (_kind != JsonKind::Number)
    {
        return false;
    }
    switch (_rep)
    {
    case NumberRep::Int:
        if (_int < 0)
        {
            return false;
        }
        out = static_cast<std::uint64_t>(_int);
        return true;
    case NumberRep::UInt:
        out = _uint;
        return true;
    case NumberRep::Double:
    case NumberRep::Single:
        // The limit is 2^64, the first double too large for the type. Negative zero passes the
        // sign test and reads as 0.
        if (!std::isfinite(_double) || _double != std::trunc(_double) || _double < 0 ||
            _double >= 18446744073709551616.0)
        {
            return false;
        }
        out = static_cast<std::uint64_t>(_double);
        return true;
    }
    return false;
}

bool JsonValue::TryGetDouble(double& out) const
{
    if (_kind != JsonKind::Number)
    {
        return false;
    }
    double value = 0;
    switch (_rep)
    {
    case NumberRep::Int:
        // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
        value = static_cast<double>(_int);
        break;
    case NumberRep::UInt:
        value = static_cast<double>(_uint);
        break;
    case NumberRep::Double:
    case NumberRep::Single:
        value = _double;
        break;
    }
    if (!std::isfinite(value))
    {
        return false;
    }
    out = value;
    return true;
}

bool JsonValue::TryGetFloat(float& out) const
{
    if (_kind != JsonKind::Number)
    {
        return false;
    }
    switch (_rep)
    {
    case NumberRep::Int:
        // Large integers round to the nearest float here and are not refused; 16777217 becomes
        // 16777216.
        out = static_cast<float>(_int);
        return true;
    case NumberRep::UInt:
        out = static_cast<float>(_uint);
        return true;
    case NumberRep::Single:
        return DoubleToFloat(_double, out);
    case NumberRep::Double:
        // Text is present when the number came from the parser; a double set from code has none
        // and takes the conversion below.
        if (!_string.empty())
        {
            // Reading the source text as a float avoids rounding twice (text -> double -> float).
            float value = 0;
            const char* end = _string.data() + _string.size();
            const auto result = std::from_chars(_string.data(), end, value);
            // The whole text must be consumed and the result must fit, so 1e39 is refused.
            if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
            {
                return false;
            }
            out = value;
            return true;
        }
        return DoubleToFloat(_double, out);
    }
    return false;
}

bool JsonValue::TryGetString(std::string& out) const
{
    if (_kind != JsonKind::String)
    {
        return false;
    }
    out = _string;
    return true;
}

bool JsonValue::AsBool(bool fallback) const
{
    // The parameter serves as both fallback and output: a failed TryGet leaves it untouched, so
    // returning it covers both outcomes. The other numeric As methods work the same way.
    TryGetBool(fallback);
    return fallback;
}

std::int32_t JsonValue::AsInt32(std::int32_t fallback) const
{
    TryGetInt32(fallback);
    return fallback;
}

std::int64_t JsonValue::AsInt64(std::int64_t fallback) const
{
    TryGetInt64(fallback);
    return fallback;
}

double JsonValue::AsDouble(double fallback) const
{
    TryGetDouble(fallback);
    return fallback;
}

float JsonValue::AsFloat(float fallback) const
{
    TryGetFloat(fallback);
    return fallback;
}

std::string JsonValue::AsString(std::string fallback) const
{
    return _kind == JsonKind::String ? _string : fallback;
}

// Counts elements or members; scalars, strings and null give 0.
std::size_t JsonValue::Size() const
{
    if (_kind == JsonKind::Array)
    {
        return _array.size();
    }
    return _kind == JsonKind::Object ? _object.size() : 0;
}

const JsonValue::Array& JsonValue::Items() const
{
    // Read access to another kind yields a shared empty array, so loops need no check of the kind
    // first.
    return _kind == JsonKind::Array ? _array : EmptyArray();
}

JsonValue::Array& JsonValue::Items()
{
    // A null turns into an empty array on mutable access, which lets Add work on a freshly made
    // value. The change stays even if nothing is added afterwards.
    if (_kind == JsonKind::Null)
    {
        _kind = JsonKind::Array;
    }
    if (_kind != JsonKind::Array)
    {
        throw Core::InvalidOperationError("The JSON value is not an array.");
    }
    return _array;
}

const JsonValue& JsonValue::At(std::size_t index) const
{
    // Objects are refused too, although Size counts their members, so an index loop over Size is
    // meant for arrays.
    if (_kind != JsonKind::Array || index >= _array.size())
    {
        throw Core::ArgumentOutOfRangeError("index", "Index was out of range.");
    }
    return _array[index];
}

void JsonValue::Add(JsonValue value)
{
    Items().push_back(std::move(value));
}

const JsonValue::Object& JsonValue::Members() const
{
    return _kind == JsonKind::Object ? _object : EmptyObject();
}

JsonValue::Object& JsonValue::Members()
{
    // As with Items, a null becomes an empty object here, so Set can start from a default value;
    // other kinds throw rather than lose their content.
    if (_kind == JsonKind::Null)
    {
        _kind = JsonKind::Object;
    }
    if (_kind != JsonKind::Object)
    {
        throw Core::InvalidOperationError("The JSON value is not an object.");
    }
    return _object;
}

// Scans the members in order and returns the first match. The pointer refers into this object, so
// adding or removing members can invalidate it.
const JsonValue* JsonValue::Find(std::string_view key) const
{
    if (_kind != JsonKind::Object)
    {
        return nullptr;
    }
    for (const auto& member : _object)
    {
        if (member.first == key)
        {
            return &member.second;
        }
    }
    return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key)
{
    // Reuses the const search. Dropping const again is valid because this overload runs on a
    // non-const object.
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

const JsonValue& JsonValue::Get(std::string_view key) const
{
    const JsonValue* found = Find(key);
    // A missing key yields the shared null, so lookups can be chained, as in Get("a").Get("b"). An
    // explicit null looks the same; use Find to tell them apart.
    return found != nullptr ? *found : NullValue();
}

// Replaces the value in place if the key exists, keeping its position, and appends otherwise. The
// returned reference holds until the member list changes.
JsonValue& JsonValue::Set(std::string key, JsonValue value)
{
    Object& members = Members();
    for (auto& member : members)
    {
        if (member.first == key)
        {
            member.second = std::move(value);
            return member.second;
        }
    }
    members.emplace_back(std::move(key), std::move(value));
    return members.back().second;
}

bool JsonValue::Remove(std::string_view key)
{
    if (_kind != JsonKind::Object)
    {
        return false;
    }
    for (auto it = _object.begin(); it != _object.end(); ++it)
    {
        if (it->first == key)
        {
            // Erasing invalidates the iterator, so the method returns at once. The remaining
            // members keep their order.
            _object.erase(it);
            return true;
        }
    }
    return false;
}

const JsonValue* JsonValue::FindByInt(std::int64_t key) const
{
    return Find(IntKey(key));
}

JsonValue& JsonValue::SetByInt(std::int64_t key, JsonValue value)
{
    return Set(IntKey(key), std::move(value));
}

std::string JsonValue::IntKey(std::int64_t key)
{
    // Plain decimal text is the single form an integer key has, so lookup, storage and
    // TryParseIntKey agree on it.
    return std::to_string(key);
}

bool JsonValue::TryParseIntKey(std::string_view key, std::int64_t& out)
{
    if (key.empty() || key.front() == '+')
    {
        return false;
    }
    std::int64_t value = 0;
    const char* end = key.data() + key.size();
    const auto result = std::from_chars(key.data(), end, value);
    // Comparing with the text IntKey would produce refuses other spellings of the same number:
    // "007" parses as 7 and "-0" as 0, but neither prints back the same. Without this, two
    // different keys could stand for one integer.
    if (result.ec != std::errc() || result.ptr != end || IntKey(value) != key)
    {
        return false;
    }
    out = value;
    return true;
}

bool JsonValue::operator==(const JsonValue& other) const
{
    if (_kind != other._kind)
    {
        return false;
    }
    switch (_kind)
    {
    case JsonKind::Null:
        return true;
    case JsonKind::Bool:
        return _bool == other._bool;
    case JsonKind::Number:
        // Two integers are compared exactly. As doubles, 9007199254740993 and 9007199254740992
        // would look equal.
        if (IsInteger() && other.IsInteger())
        {
            // Different tags mean different numbers, since UInt starts where Int ends.
            if (_rep != other._rep)
            {
                return false;
            }
            return _rep == NumberRep::Int ? _int == other._int : _uint == other._uint;
        }
        {
            double a = 0;
            double b = 0;
            // Mixed forms compare by value, so 1 equals 1.0. Non-finite numbers fail the getter
            // and equal nothing, not even themselves.
            return TryGetDouble(a) && other.TryGetDouble(b) && a == b;
        }
    case JsonKind::String:
        return _string == other._string;
    case JsonKind::Array:
        return _array == other._array;
    case JsonKind::Object:
        // Member order does not matter for objects, whereas arrays must match element by element.
        // Equal sizes plus a match for each member here suffice as long as names are unique, as
        // the parser and Set keep them.
        if (_object.size() != other._object.size())
        {
            return false;
        }
        for (const auto& member : _object)
        {
            const JsonValue* match = other.Find(member.first);
            if (match == nullptr || !(member.second == *match))
            {
                return false;
            }
        }
        return true;
    }
    return false;
}

} // namespace Engine::IO
