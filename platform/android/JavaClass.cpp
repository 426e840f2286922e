/*
 * Looks up a class by name in the installed world and either runs one of its static methods or
 * reads one of its static fields. A member that is not there becomes a JavaError worded like the
 * matching Java error.
 */
#include "platform/android/JavaClass.h"

#include "platform/android/FakeJavaWorld.h"
#include "platform/android/JavaError.h"
#include "platform/android/detail/BridgeAccess.h"

namespace Engine::Android
{

JavaClass::JavaClass(std::string name) : _name(std::move(name))
{
    detail::RequireClass(*detail::RequireWorld(), _name);
}

namespace detail
{

JavaValue InvokeStatic(const std::string& className, const std::string& method, std::vector<JavaValue> args)
{
    auto world = RequireWorld();
    FakeJavaWorld::Class& c = RequireClass(*world, className);
    auto it = c.StaticMethods.find(method);
    if (it == c.StaticMethods.end())
        throw JavaError("java.lang.NoSuchMethodError: " + className + "." + method);
    // Recorded before the handler runs, so a call whose handler throws has still been recorded.
    world->Record(CallText(className, method, args));
    return it->second(args);
}

JavaValue ReadStatic(const std::string& className, const std::string& field)
{
    auto world = RequireWorld();
    FakeJavaWorld::Class& c = RequireClass(*world, className);
    auto it = c.StaticFields.find(field);
    if (it == c.StaticFields.end())
        throw JavaError("java.lang.NoSuchFieldError: " + className + "." + field);
    return it->second;
}

} // namespace detail

} // namespace Engine::Android
