/*
 * Carries out construction, method calls and field access on Java objects against the installed
 * world. Methods are looked up by name in the class, while field values sit in the instance
 * itself. Calls and field access ask for the world first, so a missing runtime is reported before
 * a null reference.
 */
#include "platform/android/JavaObject.h"

#include "platform/android/FakeJavaWorld.h"
#include "platform/android/JavaError.h"
#include "platform/android/detail/BridgeAccess.h"

namespace Engine::Android
{

std::string JavaObject::ClassName() const
{
    return _instance ? _instance->ClassName : std::string();
}

void JavaObject::Set(const std::string& field, JavaValue value) const
{
    // The result is dropped: this call is here only to throw when no runtime is installed.
    detail::RequireWorld();
    if (!_instance)
        throw JavaError("java.lang.NullPointerException");
    // Creates the field when the instance has none of that name, whereas ReadField throws for a
    // missing one.
    _instance->Fields[field] = std::move(value);
}

namespace detail
{

void ThrowCast(const JavaValue& value, const char* wanted)
{
    throw JavaError("java.lang.ClassCastException: " + JavaText(value) + " is not " + wanted);
}

JavaValue InvokeMethod(const JavaObject& self, const std::string& method, std::vector<JavaValue> args)
{
    auto world = RequireWorld();
    if (self.IsNull())
        throw JavaError("java.lang.NullPointerException: " + method);
    FakeJavaWorld::Class& c = RequireClass(*world, self.ClassName());
    auto it = c.Methods.find(method);
    if (it == c.Methods.end())
        throw JavaError("java.lang.NoSuchMethodError: " + self.ClassName() + "." + method);
    world->Record(CallText(self.ClassName(), method, args));
    return it->second(self, args);
}

JavaValue ReadField(const JavaObject& self, const std::string& field)
{
    RequireWorld();
    if (self.IsNull())
        throw JavaError("java.lang.NullPointerException: " + field);
    auto it = self.Instance()->Fields.find(field);
    if (it == self.Instance()->Fields.end())
        throw JavaError("java.lang.NoSuchFieldError: " + field);
    return it->second;
}

JavaObject Construct(const std::string& className, std::vector<JavaValue> args)
{
    auto world = RequireWorld();
    FakeJavaWorld::Class& c = RequireClass(*world, className);
    JavaObject object = world->NewObject(className);
    world->Record(CallText(className, "<init>", args));
    // A class without a constructor handler takes any arguments and yields the object just as
    // NewObject made it.
    if (c.Ctor)
        c.Ctor(object, args);
    return object;
}

} // namespace detail

} // namespace Engine::Android
