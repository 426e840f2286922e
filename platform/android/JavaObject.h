/*
 * Turns C++ arguments into JavaValue variants, hands them to the untyped bridge functions and
 * converts the result back to the type the caller asked for. New, Call and Get do only these
 * conversions; the lookup by name happens in Construct, InvokeMethod and ReadField. A JavaObject
 * shares ownership of its instance, so copies refer to the same Java object.
 */
#pragma once

#include "platform/android/JavaRunnable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine::Android
{

namespace detail
{
// A declaration is enough for the shared pointers below and keeps the instance's layout out of
// this header.
struct JavaInstance;
}

class JavaObject;

// A value crossing the bridge: null, a primitive, a string, an object or a runnable.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               std::shared_ptr<detail::JavaInstance>, JavaRunnable>;

// A Java object reference; a null reference reads as IsNull(). Every failure throws JavaError with the Java message.
class JavaObject
{
  public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<detail::JavaInstance> instance) : _instance(std::move(instance)) {}

    // new className(args...); JavaError("bridge unavailable") without an Android runtime.
    template <class... A> static JavaObject New(const std::string& className, A&&... args);

    bool IsNull() const { return _instance == nullptr; }
    std::string ClassName() const;

    // Without a T the result is dropped whatever its type, since FromJava<void> checks nothing.
    template <class T = void, class... A> T Call(const std::string& method, A&&... args) const;
    template <class T> T Get(const std::string& field) const;
    // Const because the reference itself stays the same; the change lands in the shared instance,
    // where copies of this reference see it too.
    void Set(const std::string& field, JavaValue value) const;

    const std::shared_ptr<detail::JavaInstance>& Instance() const { return _instance; }
    // Compares the instance pointers, so this is identity, not equal contents, and two null
    // references are equal.
    friend bool operator==(const JavaObject&, const JavaObject&) = default;

  private:
    std::shared_ptr<detail::JavaInstance> _instance;
};

namespace detail
{
JavaValue InvokeMethod(const JavaObject& self, const std::string& method, std::vector<JavaValue> args);
JavaValue ReadField(const JavaObject& self, const std::string& field);
JavaObject Construct(const std::string& className, std::vector<JavaValue> args);
// Being noreturn lets the branches of FromJava end in this call without a return value.
[[noreturn]] void ThrowCast(const JavaValue& value, const char* wanted);

// The order of the branches matters: bool is an integral type too, so it is tested first, or true
// would cross as the int 1 and FromJava<bool> would reject it. A short crosses as int32_t and an
// 8-byte integer as int64_t. The last branch takes string literals and whatever else std::string
// can be built from; other types do not compile.
template <class A> JavaValue ToJava(A&& value)
{
    using D = std::decay_t<A>;
    // A null reference crosses as monostate, not as an empty shared pointer, because monostate is
    // what FromJava tests for null.
    if constexpr (std::is_same_v<D, JavaObject>)
        return value.Instance() ? JavaValue(value.Instance()) : JavaValue(std::monostate{});
    else if constexpr (std::is_same_v<D, JavaValue>)
        return value;
    else if constexpr (std::is_same_v<D, JavaRunnable>)
        return JavaValue(value);
    else if constexpr (std::is_same_v<D, bool>)
        return JavaValue(value);
    else if constexpr (std::is_same_v<D, std::nullptr_t>)
        return JavaValue(std::monostate{});
    else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4)
        return JavaValue(static_cast<int32_t>(value));
    else if constexpr (std::is_integral_v<D>)
        return JavaValue(static_cast<int64_t>(value));
    else if constexpr (std::is_same_v<D, float>)
        return JavaValue(value);
    else if constexpr (std::is_floating_point_v<D>)
        return JavaValue(static_cast<double>(value));
    else
        return JavaValue(std::string(std::forward<A>(value)));
}

// Null reads as a null JavaObject or an empty string, but throws a cast error for bool and the
// number types.
template <class T> T FromJava(const JavaValue& v)
{
    if constexpr (std::is_void_v<T>)
        return;
    else if constexpr (std::is_same_v<T, JavaObject>)
    {
        if (std::holds_alternative<std::monostate>(v))
            return JavaObject();
        if (auto p = std::get_if<std::shared_ptr<JavaInstance>>(&v))
            return JavaObject(*p);
        ThrowCast(v, "object");
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (std::holds_alternative<std::monostate>(v))
            return std::string();
        if (auto p = std::get_if<std::string>(&v))
            return *p;
        ThrowCast(v, "java.lang.String");
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        if (auto p = std::get_if<bool>(&v))
            return *p;
        ThrowCast(v, "boolean");
    }
    else if constexpr (std::is_same_v<T, int32_t>)
    {
        if (auto p = std::get_if<int32_t>(&v))
            return *p;
        ThrowCast(v, "int");
    }
    else if constexpr (std::is_same_v<T, int64_t>)
    {
        if (auto p = std::get_if<int64_t>(&v))
            return *p;
        // An int widens to a long as in Java, but not the other way round: an int64_t 5 asked for
        // as int32_t throws.
        if (auto p = std::get_if<int32_t>(&v))
            return *p;
        ThrowCast(v, "long");
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (auto p = std::get_if<float>(&v))
            return static_cast<T>(*p);
        if (auto p = std::get_if<double>(&v))
            return static_cast<T>(*p);
        ThrowCast(v, "floating point");
    }
    else
        static_assert(std::is_void_v<T>, "unsupported bridge type");
}
} // namespace detail

template <class... A> JavaObject JavaObject::New(const std::string& className, A&&... args)
{
    // The braces convert the arguments from left to right, one JavaValue each; without arguments
    // the vector is empty.
    return detail::Construct(className, {detail::ToJava(std::forward<A>(args))...});
}

template <class T, class... A> T JavaObject::Call(const std::string& method, A&&... args) const
{
    return detail::FromJava<T>(detail::InvokeMethod(*this, method, {detail::ToJava(std::forward<A>(args))...}));
}

template <class T> T JavaObject::Get(const std::string& field) const
{
    return detail::FromJava<T>(detail::ReadField(*this, field));
}

} // namespace Engine::Android
