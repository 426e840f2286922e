#pragma once

#include "platform/core/TypeRegistry.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine::Core::Reflection
{

// A value of any reflected type, or none (an empty value). Objects are held as shared pointers.
using Value = std::any;
using Arguments = std::vector<Value>;
// What a forwarder calls with its arguments, each as a value, in their order.
using Callback = std::function<void(const Arguments&)>;

// Names of the built-in types a member may use; other types are named by their full name.
inline constexpr const char* kVoid = "void";
inline constexpr const char* kText = "string";
inline constexpr const char* kBool = "bool";
inline constexpr const char* kInt = "int";
inline constexpr const char* kFloat = "float";
inline constexpr const char* kObject = "object";

struct ParameterInfo
{
    std::string name;
    // Built-in or full type name; for an array, its element type (see isArray).
    std::string type;
    bool isArray = false;
    bool byReference = false;
    bool hasDefault = false;
    // Meaningful with hasDefault; an empty value is a default that marks a missing value.
    Value defaultValue;
};

struct MethodInfo
{
    std::string name;
    bool isStatic = false;
    bool isPublic = true;
    std::vector<ParameterInfo> parameters;
    std::string returnType = kVoid;
    // (target, arguments) -> the answer (empty for void); the target is empty for a static method.
    std::function<Value(const Value& target, const Arguments& arguments)> invoke;
};

struct ConstructorInfo
{
    bool isPublic = true;
    std::vector<ParameterInfo> parameters;
    std::function<Value(const Arguments& arguments)> invoke;
};

struct EventInfo
{
    std::string name;
    bool isStatic = false;
    bool isPublic = true;
    // Full name of the handler's delegate type; blank for an event without one.
    std::string handlerType;
    // Attach a handler (a value made by the delegate type's forwarder) to the target (empty for static events);
    // the answer identifies the attachment for remove.
    std::function<Value(const Value& target, const Value& handler)> add;
    std::function<void(const Value& target, const Value& attachment)> remove;
};

struct StaticFieldInfo
{
    std::string name;
    std::string type;
    bool isPublic = true;
    std::function<Value()> get;
};

// What the run-time knows of one type beyond its name: its members in declaration order, its nested types, and for
// enumerations, delegates and array elements the ways to make their values.
struct ReflectedType
{
    std::string fullName;
    std::string module;
    bool isEnum = false;
    // Enumerations: members in declaration order and how a member's value is made.
    std::vector<EnumMember> enumMembers;
    std::function<Value(std::int64_t)> makeEnum;
    // Value types (numbers, bools, enumerations, plain records) cannot be empty.
    bool isValueType = false;
    std::vector<ConstructorInfo> constructors;
    std::vector<MethodInfo> methods;
    std::vector<EventInfo> events;
    std::vector<StaticFieldInfo> staticFields;
    // Full names of the nested types, each reflected on its own.
    struct Nested
    {
        std::string name;
        std::string fullName;
        bool isPublic = true;
    };
    std::vector<Nested> nestedTypes;
    // Delegates: the signature, and how a handler of exactly this type is made around a callback.
    std::vector<ParameterInfo> delegateParameters;
    std::string delegateReturnType = kVoid;
    std::function<Value(Callback)> makeForwarder;
    // As the element type of an array: an array of this type from its elements.
    std::function<Value(const Arguments& elements)> makeArray;
    // Whether a value is of this type (for parameters typed by it).
    std::function<bool(const Value&)> accepts;
    // The text form of a value of this type.
    std::function<std::string(const Value&)> toText;
};

// The types a module publishes for callers that find them by name at run time (an SDK bound without linking
// against it). Registration replaces an earlier one of the same full name; a module can withdraw its types.
// Thread-safe; found types stay valid until replaced or removed (hold the shared pointer).
class Reflector
{
  public:
    static void Register(ReflectedType type);
    static void Remove(std::string_view fullName);
    static void RemoveModule(std::string_view module);
    // By full name: first the types registered without a module qualifier match, then each module in registration
    // order; the first hit.
    static std::shared_ptr<const ReflectedType> Find(std::string_view fullName);
    static std::vector<std::string> Modules();

    // The text form of a value: text as it is, numbers and bools as the formatter writes them, a registered
    // type's own form; none gives the empty text.
    static std::string ToText(const Value& value);
    // Registers a text form for values holding T.
    template <class T> static void RegisterTextForm(std::function<std::string(const T&)> form)
    {
        AddTextForm(typeid(T), [form = std::move(form)](const Value& v) { return form(std::any_cast<const T&>(v)); });
    }

    static void ResetForTests();

  private:
    static void AddTextForm(std::type_index type, std::function<std::string(const Value&)> form);
};

} // namespace Engine::Core::Reflection
