#pragma once

#include "platform/core/Demangle.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Fields.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine::Core
{

struct EnumMember
{
    std::string name;
    int64_t value;
};

// What the registry knows about one registered type.
struct TypeInfo
{
    // Namespace-qualified with '.', e.g. "QLX.Runtime.BoardController".
    std::string fullName;
    // The class name alone, for logs.
    std::string shortName;
    std::string module;
    std::type_index type = typeid(void);
    // Declared bases and interfaces with the pointer adjustment from the type to each.
    struct Base
    {
        std::type_index type;
        void* (*upcast)(void*);
    };
    std::vector<Base> bases;
    // Factories by parameter signature; each returns a shared_ptr to the registered type, type-erased.
    struct Factory
    {
        std::type_index signature;
        std::shared_ptr<void> make; // points to a std::function<std::shared_ptr<void>(Args...)>
    };
    std::vector<Factory> factories;
    int executionOrder = 0;
    bool singleInstance = false;
    // The type's own field list, when it declares one.
    const FieldList& (*fields)() = nullptr;
    // Enum types: member names and values in declaration order.
    std::vector<EnumMember> enumMembers;
    bool isEnum = false;
};

template <class T> class TypeRegistration;

// Types by name for factories, "is this module present" checks and log names. Registration is explicit (each
// module's RegisterTypes) and idempotent; look-ups never throw and answer none when absent. Thread-safe.
class TypeRegistry
{
  public:
    template <class T> static TypeRegistration<T> Register(std::string fullName, std::string module)
    {
        const FieldList& (*fields)() = nullptr;
        if constexpr (HasFieldList<T>)
            fields = &T::Fields;
        return TypeRegistration<T>(Add(typeid(T), std::move(fullName), std::move(module), fields));
    }

    // Enum member names for Format and the serialisers: RegisterEnum<Mode>("QLX.Runtime.Mode", "QLX.Runtime",
    // {{"Easy", Mode::Easy}, {"Hard", Mode::Hard}}).
    template <class E>
    requires std::is_enum_v<E>
    static void RegisterEnum(std::string fullName, std::string module,
                             std::initializer_list<std::pair<const char*, E>> members)
    {
        std::vector<EnumMember> list;
        for (const auto& [name, value] : members)
            list.push_back({name, static_cast<int64_t>(value)});
        AddEnum(typeid(E), std::move(fullName), std::move(module), std::move(list));
    }

    // The same from the enum's own name list (EnumNames.h): member i is named names[i].
    template <class E>
    requires std::is_enum_v<E>
    static void RegisterEnum(std::string fullName, std::string module, EnumNames names)
    {
        std::vector<EnumMember> list;
        for (std::size_t i = 0; i < names.size(); ++i)
            list.push_back({names[i], static_cast<int64_t>(i)});
        AddEnum(typeid(E), std::move(fullName), std::move(module), std::move(list));
    }

    // By full name, scanning every module (the first registered wins).
    static const TypeInfo* Find(std::string_view fullName);
    static const TypeInfo* FindInModule(std::string_view fullName, std::string_view module);
    // "Full.Name, Module" (or a bare full name, which scans).
    static const TypeInfo* FindQualified(std::string_view qualifiedName);
    static const TypeInfo* Find(std::type_index type);
    template <class T> static const TypeInfo* Of() { return Find(typeid(T)); }
    static std::vector<const TypeInfo*> All();
    static bool IsModulePresent(std::string_view module);

    // True when `type` is `base` or reaches it through declared bases (transitively over registered types).
    static bool IsA(const TypeInfo& type, std::type_index base);
    template <class B> static bool IsA(const TypeInfo& type) { return IsA(type, typeid(B)); }

    // Makes an instance through the factory whose parameters are exactly A..., returned as Base (the type itself or
    // a declared base). Null when there is no such factory or base.
    template <class Base, class... A> static std::shared_ptr<Base> Create(const TypeInfo& type, A... args)
    {
        const auto* factory = FindFactory(type, typeid(void(A...)));
        if (factory == nullptr)
            return nullptr;
        auto& make = *static_cast<const std::function<std::shared_ptr<void>(A...)>*>(factory->make.get());
        std::shared_ptr<void> instance = make(std::forward<A>(args)...);
        void* adjusted = Upcast(type, typeid(Base), instance.get());
        if (adjusted == nullptr)
            return nullptr;
        return std::shared_ptr<Base>(instance, static_cast<Base*>(adjusted));
    }

    // Short class name of the instance's dynamic type: the registered one, else the C++ class name.
    template <class T> static std::string TypeNameOf(const T& instance) { return ShortNameOf(typeid(instance)); }
    template <class T> static std::string FullTypeNameOf(const T& instance) { return FullNameOf(typeid(instance)); }
    template <class T> static std::string TypeName() { return ShortNameOf(typeid(T)); }
    template <class T> static std::string FullTypeName() { return FullNameOf(typeid(T)); }
    static std::string ShortNameOf(std::type_index type);
    static std::string FullNameOf(std::type_index type);

    static int ExecutionOrderOf(std::type_index type);
    static bool IsSingleInstance(std::type_index type);
    // The registered field list of the object's dynamic type, or null.
    static const FieldList* FieldsOf(std::type_index type);
    static const FieldList* FieldsOf(const Object& object) { return FieldsOf(typeid(object)); }

    static const std::vector<EnumMember>* EnumMembers(std::type_index type);
    static std::optional<std::string> EnumName(std::type_index type, int64_t value);
    static std::optional<int64_t> EnumValue(std::type_index type, std::string_view name);

    // Named access on an object through its registered field list; unknown names answer none/false.
    template <class M> static std::optional<M> GetField(const Object& object, std::string_view name)
    {
        const FieldList* list = FieldsOf(object);
        if (list == nullptr)
            return std::nullopt;
        return Engine::Core::GetField<M>(*list, list->Cast(const_cast<Object*>(&object)), name);
    }
    template <class M> static bool SetField(Object& object, std::string_view name, const M& value)
    {
        const FieldList* list = FieldsOf(object);
        return list != nullptr && Engine::Core::SetField<M>(*list, list->Cast(&object), name, value);
    }
    static bool Invoke(Object& object, std::string_view name, const MethodArgument& argument = {});

    // Changes to a registered type (used by TypeRegistration).
    static void Update(std::type_index type, const std::function<void(TypeInfo&)>& change);

  private:
    static std::type_index Add(std::type_index type, std::string fullName, std::string module,
                               const FieldList& (*fields)());
    static void AddEnum(std::type_index type, std::string fullName, std::string module,
                        std::vector<EnumMember> members);
    static const TypeInfo::Factory* FindFactory(const TypeInfo& type, std::type_index signature);
    static void* Upcast(const TypeInfo& type, std::type_index base, void* instance);
};

// Fluent options of one registration:
//   TypeRegistry::Register<GuestAuthService>("QLX.Playground.GuestAuthService", "QLX.Playground")
//       .Bases<IAuthService>().Factory().Factory<const AuthSettings*>();
template <class T> class TypeRegistration
{
  public:
    explicit TypeRegistration(std::type_index type) : _type(type) {}

    template <class... B> TypeRegistration& Bases()
    {
        (AddBase<B>(), ...);
        return *this;
    }

    // A factory calling T(A...); with no A, the default constructor.
    template <class... A> TypeRegistration& Factory()
    {
        return Factory<A...>([](A... args) { return std::make_shared<T>(std::forward<A>(args)...); });
    }

    template <class... A, class F>
    requires std::is_invocable_r_v<std::shared_ptr<T>, F, A...> TypeRegistration& Factory(F make)
    {
        auto erased = std::make_shared<std::function<std::shared_ptr<void>(A...)>>(
            [make = std::move(make)](A... args) -> std::shared_ptr<void> { return make(std::forward<A>(args)...); });
        std::type_index signature = typeid(void(A...));
        TypeRegistry::Update(_type,
                             [&](TypeInfo& info)
                             {
                                 for (auto& factory : info.factories)
                                 {
                                     if (factory.signature == signature)
                                     {
                                         factory.make = erased;
                                         return;
                                     }
                                 }
                                 info.factories.push_back({signature, erased});
                             });
        return *this;
    }

    TypeRegistration& ExecutionOrder(int value)
    {
        TypeRegistry::Update(_type, [value](TypeInfo& info) { info.executionOrder = value; });
        return *this;
    }

    TypeRegistration& SingleInstance(bool value = true)
    {
        TypeRegistry::Update(_type, [value](TypeInfo& info) { info.singleInstance = value; });
        return *this;
    }

  private:
    template <class B> void AddBase()
    {
        static_assert(std::is_base_of_v<B, T>, "not a base of the registered type");
        void* (*upcast)(void*) = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        TypeRegistry::Update(_type,
                             [upcast](TypeInfo& info)
                             {
                                 for (const auto& base : info.bases)
                                 {
                                     if (base.type == typeid(B))
                                         return;
                                 }
                                 info.bases.push_back({typeid(B), upcast});
                             });
    }

    std::type_index _type;
};

} // namespace Engine::Core
