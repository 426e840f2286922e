#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::IO
{

enum class JsonKind
{
    Null,
    Bool,
    Number,
    String,
    Array,
    Object,
};

// A JSON document value: null, bool, number (exact 64-bit integers, doubles, or floats written in single
// precision), UTF-8 string, array, or object whose members keep their insertion order (parsed duplicates: the
// last value wins, at the first position). Maps with integer keys keep the keys as decimal text.
class JsonValue
{
  public:
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    static constexpr int MaxDepth = 64;

    JsonValue() noexcept;
    JsonValue(std::nullptr_t) noexcept;
    JsonValue(bool value);
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonValue(T value) : JsonValue()
    {
        if constexpr (std::is_signed_v<T>)
        {
            SetInteger(static_cast<std::int64_t>(value));
        }
        else
        {
            SetUnsigned(static_cast<std::uint64_t>(value));
        }
    }
    JsonValue(double value);
    // Written back with the shortest text that reads as the same float.
    JsonValue(float value);
    JsonValue(const char* text);
    JsonValue(std::string text);
    JsonValue(std::string_view text);
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    static JsonValue MakeArray();
    static JsonValue MakeObject();

    // Malformed text, trailing content or nesting deeper than MaxDepth throws JsonError.
    static JsonValue Parse(std::string_view text);
    static bool TryParse(std::string_view text, JsonValue& out, std::string* error = nullptr);
    // Compact text (no spaces or newlines). Non-finite numbers are written as 0 with a warning.
    std::string ToString() const;

    JsonKind Kind() const { return _kind; }
    bool IsNull() const { return _kind == JsonKind::Null; }
    bool IsBool() const { return _kind == JsonKind::Bool; }
    bool IsNumber() const { return _kind == JsonKind::Number; }
    // A number written without fraction or exponent (or built from an integer).
    bool IsInteger() const;
    bool IsString() const { return _kind == JsonKind::String; }
    bool IsArray() const { return _kind == JsonKind::Array; }
    bool IsObject() const { return _kind == JsonKind::Object; }

    // False (out untouched) for another kind; integer reads also refuse fractions and out-of-range values.
    bool TryGetBool(bool& out) const;
    bool TryGetInt32(std::int32_t& out) const;
    bool TryGetInt64(std::int64_t& out) const;
    bool TryGetUInt64(std::uint64_t& out) const;
    bool TryGetDouble(double& out) const;
    bool TryGetFloat(float& out) const;
    bool TryGetString(std::string& out) const;

    bool AsBool(bool fallback = false) const;
    std::int32_t AsInt32(std::int32_t fallback = 0) const;
    std::int64_t AsInt64(std::int64_t fallback = 0) const;
    double AsDouble(double fallback = 0) const;
    float AsFloat(float fallback = 0) const;
    std::string AsString(std::string fallback = {}) const;

    // Elements of an array or members of an object; 0 for other kinds.
    std::size_t Size() const;

    const Array& Items() const;
    // Turns null into an empty array; InvalidOperationError for other kinds.
    Array& Items();
    // ArgumentOutOfRangeError outside the array.
    const JsonValue& At(std::size_t index) const;
    void Add(JsonValue value);

    const Object& Members() const;
    // Turns null into an empty object; InvalidOperationError for other kinds.
    Object& Members();
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The member, or a null value when absent (or when this is no object).
    const JsonValue& Get(std::string_view key) const;
    // Replaces the member in place or appends it; turns null into an object.
    JsonValue& Set(std::string key, JsonValue value);
    bool Remove(std::string_view key);

    // Integer-keyed maps: the key is the decimal text of the integer.
    const JsonValue* FindByInt(std::int64_t key) const;
    JsonValue& SetByInt(std::int64_t key, JsonValue value);
    static std::string IntKey(std::int64_t key);
    // Accepts only the form IntKey writes: an optional '-' and decimal digits, in range.
    static bool TryParseIntKey(std::string_view key, std::int64_t& out);

    // Deep equality; numbers compare by value, object members by key regardless of order.
    bool operator==(const JsonValue& other) const;

  private:
    enum class NumberRep : std::uint8_t
    {
        Int,
        UInt,
        Double,
        Single,
    };
    friend class JsonValueBuilder;

    void SetInteger(std::int64_t value);
    void SetUnsigned(std::uint64_t value);
    void WriteTo(std::string& out, bool& nonFinite) const;

    JsonKind _kind = JsonKind::Null;
    NumberRep _rep = NumberRep::Int;
    bool _bool = false;
    std::int64_t _int = 0;
    std::uint64_t _uint = 0;
    double _double = 0;
    // The string value, or for a parsed non-integer number its source text (so floats read without double rounding).
    std::string _string;
    Array _array;
    Object _object;
};

} // namespace Engine::IO
