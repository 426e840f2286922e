#pragma once

#include "platform/android/JavaObject.h"

#include <string>

namespace Engine::Android
{

// A Java class by its binary name ("android.os.Build$VERSION"). Constructing one without an Android runtime throws
// JavaError("bridge unavailable"); an unknown class throws JavaError too.
class JavaClass
{
  public:
    explicit JavaClass(std::string name);

    const std::string& Name() const { return _name; }

    template <class T> T GetStatic(const std::string& field) const;
    template <class T = void, class... A> T CallStatic(const std::string& method, A&&... args) const;

  private:
    std::string _name;
};

namespace detail
{
JavaValue InvokeStatic(const std::string& className, const std::string& method, std::vector<JavaValue> args);
JavaValue ReadStatic(const std::string& className, const std::string& field);
} // namespace detail

template <class T> T JavaClass::GetStatic(const std::string& field) const
{
    return detail::FromJava<T>(detail::ReadStatic(_name, field));
}

template <class T, class... A> T JavaClass::CallStatic(const std::string& method, A&&... args) const
{
    return detail::FromJava<T>(detail::InvokeStatic(_name, method, {detail::ToJava(std::forward<A>(args))...}));
}

} // namespace Engine::Android
