#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::Core
{

class FieldList;

// What a field holds; serialisers, loaders and the cloner switch on it and cast the member pointer to the type they
// know for that kind.
enum class FieldKind
{
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Curve,
    Record,
    List,
    ObjectRef,
    ComponentRef,
    AssetRef,
    TemplateRef,
    ListenerEvent
};

enum class FieldFlags : uint32_t
{
    None = 0,
    // Serialised and cloned.
    Authored = 1u << 0,
    // Reachable through GetField/SetField by name.
    Named = 1u << 1
};

constexpr FieldFlags operator|(FieldFlags a, FieldFlags b)
{
    return static_cast<FieldFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(FieldFlags flags, FieldFlags flag)
{
    return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(flag)) != 0;
}

// Kind deduction. Core specialises the built-ins; platform/math and platform/engine specialise their own types
// (`template <> struct FieldKindOf<Vector3> { static constexpr FieldKind value = FieldKind::Vector3; };`). A
// specialisation for a reference type may add `using Target = T;` naming the referenced type.
template <class T> struct FieldKindOf;

template <> struct FieldKindOf<bool>
{
    static constexpr FieldKind value = FieldKind::Bool;
};
template <> struct FieldKindOf<int32_t>
{
    static constexpr FieldKind value = FieldKind::Int32;
};
template <> struct FieldKindOf<int64_t>
{
    static constexpr FieldKind value = FieldKind::Int64;
};
template <> struct FieldKindOf<float>
{
    static constexpr FieldKind value = FieldKind::Float;
};
template <> struct FieldKindOf<double>
{
    static constexpr FieldKind value = FieldKind::Double;
};
template <> struct FieldKindOf<std::string>
{
    static constexpr FieldKind value = FieldKind::String;
};

template <class T>
concept HasFieldList = requires
{
    {
        T::Fields()
        } -> std::same_as<const FieldList&>;
};

template <class T>
requires std::is_enum_v<T>
struct FieldKindOf<T>
{
    static constexpr FieldKind value = FieldKind::Enum;
};

// A by-value record with its own field list.
template <class T>
requires(!std::is_enum_v<T> && HasFieldList<T>) struct FieldKindOf<T>
{
    static constexpr FieldKind value = FieldKind::Record;
};

template <class T> struct FieldKindOf<std::vector<T>>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no addressable elements; use a vector of int32");
    static constexpr FieldKind value = FieldKind::List;
};

} // namespace Engine::Core
