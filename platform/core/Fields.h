#pragma once

#include "platform/core/FieldKind.h"
#include "platform/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

namespace Engine::Core
{

struct ListOps;

// Everything known about a field's C++ type; one static instance per type.
struct FieldType
{
    FieldKind kind;
    std::type_index type;
    // Referenced type for reference kinds (typeid(void) when the specialisation names none).
    std::type_index target;
    // Copy-assigns one value of this type onto another.
    void (*copy)(void* destination, const void* source);
    // Enum: read and write the value as an integer whatever its underlying type.
    int64_t (*readEnum)(const void* value) = nullptr;
    void (*writeEnum)(void* value, int64_t number) = nullptr;
    // Record: the nested type's field list.
    const FieldList& (*record)() = nullptr;
    // List: element access.
    const ListOps* list = nullptr;
};

struct ListOps
{
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t count);
    void* (*element)(void* list, size_t index);
    const FieldType& (*elementType)();
};

template <class T> const FieldType& FieldTypeOf();

namespace detail
{
template <class T, class = void> struct TargetOf
{
    static std::type_index Get() { return typeid(void); }
};
template <class T> struct TargetOf<T, std::void_t<typename FieldKindOf<T>::Target>>
{
    static std::type_index Get() { return typeid(typename FieldKindOf<T>::Target); }
};

template <class L> const ListOps& ListOpsOf()
{
    using Element = typename L::value_type;
    static const ListOps ops{
        [](const void* list) { return static_cast<const L*>(list)->size(); },
        [](void* list, size_t count) { static_cast<L*>(list)->resize(count); },
        [](void* list, size_t index) -> void* { return &(*static_cast<L*>(list))[index]; },
        []() -> const FieldType& { return FieldTypeOf<Element>(); },
    };
    return ops;
}

template <class T> FieldType MakeFieldType()
{
    FieldType type{FieldKindOf<T>::value, typeid(T), TargetOf<T>::Get(), [](void* destination, const void* source) {
                       *static_cast<T*>(destination) = *static_cast<const T*>(source);
                   }};
    if constexpr (std::is_enum_v<T>)
    {
        type.readEnum = [](const void* value) { return static_cast<int64_t>(*static_cast<const T*>(value)); };
        type.writeEnum = [](void* value, int64_t number) { *static_cast<T*>(value) = static_cast<T>(number); };
    }
    else if constexpr (FieldKindOf<T>::value == FieldKind::Record)
    {
        type.record = &T::Fields;
    }
    else if constexpr (FieldKindOf<T>::value == FieldKind::List)
    {
        type.list = &ListOpsOf<T>();
    }
    return type;
}
} // namespace detail

template <class T> const FieldType& FieldTypeOf()
{
    static const FieldType type = detail::MakeFieldType<T>();
    return type;
}

// One authored or named member of a type.
class Field
{
  public:
    Field(std::string name, const FieldType& type, FieldFlags flags, std::function<void*(void*)> access)
        : _name(std::move(name)), _type(&type), _flags(flags), _access(std::move(access))
    {
    }

    // Exactly as declared, leading underscore included.
    const std::string& Name() const { return _name; }
    FieldKind Kind() const { return _type->kind; }
    const FieldType& Type() const { return *_type; }
    std::type_index TypeIndex() const { return _type->type; }
    FieldFlags Flags() const { return _flags; }
    bool IsAuthored() const { return HasFlag(_flags, FieldFlags::Authored); }
    bool IsNamed() const { return HasFlag(_flags, FieldFlags::Named); }

    // Address of the member inside `owner`, which must point to the list's own type.
    void* Address(void* owner) const { return _access(owner); }
    const void* Address(const void* owner) const { return _access(const_cast<void*>(owner)); }
    // Typed access; null when M is not the member's exact type.
    template <class M> M* As(void* owner) const
    {
        return _type->type == typeid(M) ? static_cast<M*>(Address(owner)) : nullptr;
    }
    template <class M> const M* As(const void* owner) const
    {
        return _type->type == typeid(M) ? static_cast<const M*>(Address(owner)) : nullptr;
    }

  private:
    std::string _name;
    const FieldType* _type;
    FieldFlags _flags;
    std::function<void*(void*)> _access;
};

// The constant argument of an authored call (none, bool, int, float, text, or an object).
using MethodArgument = std::variant<std::monostate, bool, int32_t, float, std::string, Object*>;

// A method reachable by name, with zero or one argument.
class FieldMethod
{
  public:
    using Invoker = std::function<bool(void* owner, const MethodArgument& argument)>;

    FieldMethod(std::string name, size_t arity, Invoker invoke)
        : _name(std::move(name)), _arity(arity), _invoke(std::move(invoke))
    {
    }

    const std::string& Name() const { return _name; }
    size_t Arity() const { return _arity; }
    // False when the argument does not fit the parameter; a zero-argument method ignores the argument.
    bool Invoke(void* owner, const MethodArgument& argument) const { return _invoke(owner, argument); }

  private:
    std::string _name;
    size_t _arity;
    Invoker _invoke;
};

template <class T> class FieldListOf;

// The fields (and callable methods) a type declares once, in declaration order:
//   static const Engine::Core::FieldList& Fields()
//   {
//       static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Mover>()
//           .Include<MoverBase>()
//           .Add("_speed", &Mover::_speed, FieldFlags::Authored)
//           .Method("Stop", &Mover::Stop);
//       return list;
//   }
class FieldList
{
  public:
    FieldList() : _owner(typeid(void)) {}

    template <class T> static FieldListOf<T> Of() { return FieldListOf<T>(); }

    const std::vector<Field>& All() const { return _fields; }
    const std::vector<FieldMethod>& Methods() const { return _methods; }
    std::vector<Field>::const_iterator begin() const { return _fields.begin(); }
    std::vector<Field>::const_iterator end() const { return _fields.end(); }
    size_t Count() const { return _fields.size(); }

    const Field* Find(std::string_view name) const;
    const FieldMethod* FindMethod(std::string_view name) const;
    std::type_index OwnerType() const { return _owner; }
    // `object` as a pointer to the list's own type (what Field::Address expects), or null when it is not one.
    void* Cast(Object* object) const { return _cast != nullptr && object != nullptr ? _cast(object) : nullptr; }

    // Copies every authored field from source to destination (both of the list's type): whole-record copies.
    void CopyAuthored(void* destination, const void* source) const;

  protected:
    explicit FieldList(std::type_index owner, void* (*cast)(Object*)) : _owner(owner), _cast(cast) {}

    std::type_index _owner;
    void* (*_cast)(Object*) = nullptr;
    std::vector<Field> _fields;
    std::vector<FieldMethod> _methods;
};

namespace detail
{
template <class P> bool ReadArgument(const MethodArgument& argument, P& out)
{
    using Plain = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<Plain, bool>)
    {
        if (auto* value = std::get_if<bool>(&argument))
            return out = *value, true;
    }
    else if constexpr (std::is_same_v<Plain, int32_t>)
    {
        if (auto* value = std::get_if<int32_t>(&argument))
            return out = *value, true;
    }
    else if constexpr (std::is_same_v<Plain, float>)
    {
        if (auto* value = std::get_if<float>(&argument))
            return out = *value, true;
        if (auto* value = std::get_if<int32_t>(&argument))
            return out = static_cast<float>(*value), true;
    }
    else if constexpr (std::is_same_v<Plain, std::string>)
    {
        if (auto* value = std::get_if<std::string>(&argument))
            return out = *value, true;
    }
    else if constexpr (std::is_pointer_v<Plain> && std::is_polymorphic_v<std::remove_pointer_t<Plain>>)
    {
        if (auto* value = std::get_if<Object*>(&argument))
        {
            if (*value == nullptr)
                return out = nullptr, true;
            out = dynamic_cast<Plain>(*value);
            return out != nullptr;
        }
        if (std::holds_alternative<std::monostate>(argument))
            return out = nullptr, true;
    }
    else
    {
        static_assert(sizeof(P) == 0,
                      "method parameter must be bool, int32_t, float, std::string or an object pointer");
    }
    return false;
}

template <class Self> void* CastObject(Object* object)
{
    if constexpr (std::is_base_of_v<Object, Self>)
        return dynamic_cast<Self*>(object);
    else
        return nullptr;
}
} // namespace detail

// Builder for FieldList; slices to a plain FieldList once built.
template <class T> class FieldListOf : public FieldList
{
  public:
    FieldListOf() : FieldList(typeid(T), &detail::CastObject<T>) {}

    template <class C, class M>
    requires std::is_base_of_v<C, T> FieldListOf& Add(std::string name, M C::*member,
                                                      FieldFlags flags = FieldFlags::Authored)
    {
        _fields.emplace_back(std::move(name), FieldTypeOf<M>(), flags,
                             [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); });
        return *this;
    }

    // The fields and methods of a base type's own list, first in order.
    template <class B>
    requires std::is_base_of_v<B, T> FieldListOf& Include()
    {
        const FieldList& base = B::Fields();
        for (const Field& field : base.All())
        {
            std::function<void*(void*)> access = [&field](void* owner)
            { return field.Address(static_cast<void*>(static_cast<B*>(static_cast<T*>(owner)))); };
            _fields.emplace_back(field.Name(), field.Type(), field.Flags(), std::move(access));
        }
        for (const FieldMethod& method : base.Methods())
        {
            _methods.emplace_back(
                method.Name(), method.Arity(),
                [&method](void* owner, const MethodArgument& arg)
                { return method.Invoke(static_cast<void*>(static_cast<B*>(static_cast<T*>(owner))), arg); });
        }
        return *this;
    }

    template <class C, class R>
    requires std::is_base_of_v<C, T> FieldListOf& Method(std::string name, R (C::*method)())
    {
        _methods.emplace_back(std::move(name), 0,
                              [method](void* owner, const MethodArgument&)
                              {
                                  (static_cast<T*>(owner)->*method)();
                                  return true;
                              });
        return *this;
    }

    template <class C, class R>
    requires std::is_base_of_v<C, T> FieldListOf& Method(std::string name, R (C::*method)() const)
    {
        _methods.emplace_back(std::move(name), 0,
                              [method](void* owner, const MethodArgument&)
                              {
                                  (static_cast<const T*>(owner)->*method)();
                                  return true;
                              });
        return *this;
    }

    template <class C, class R, class P>
    requires std::is_base_of_v<C, T> FieldListOf& Method(std::string name, R (C::*method)(P))
    {
        _methods.emplace_back(std::move(name), 1,
                              [method](void* owner, const MethodArgument& argument)
                              {
                                  std::remove_cvref_t<P> value{};
                                  if (!detail::ReadArgument(argument, value))
                                      return false;
                                  (static_cast<T*>(owner)->*method)(value);
                                  return true;
                              });
        return *this;
    }
};

// Named access through a list; unknown names, fields not marked Named and type mismatches answer none/false.
template <class M> std::optional<M> GetField(const FieldList& list, const void* owner, std::string_view name)
{
    const Field* field = list.Find(name);
    if (field == nullptr || !field->IsNamed())
        return std::nullopt;
    const M* value = field->As<M>(owner);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

template <class M> bool SetField(const FieldList& list, void* owner, std::string_view name, const M& value)
{
    const Field* field = list.Find(name);
    if (field == nullptr || !field->IsNamed())
        return false;
    M* target = field->As<M>(owner);
    if (target == nullptr)
        return false;
    *target = value;
    return true;
}

bool Invoke(const FieldList& list, void* owner, std::string_view name, const MethodArgument& argument = {});

} // namespace Engine::Core
