/*
 * Stores scripted Java classes by name and holds the one world that is current for the process.
 * The Define functions fill a world's class table, Install publishes it, and the detail functions
 * fetch the world and its classes or throw JavaError. The mutex guards just the pointer to the
 * current world; a world's classes and recorded calls have no lock of their own.
 */
#include "platform/android/FakeJavaWorld.h"

#include "platform/android/JavaError.h"
#include "platform/android/detail/BridgeAccess.h"

#include <mutex>

namespace Engine::Android
{

namespace
{

std::mutex g_worldMutex;
std::shared_ptr<FakeJavaWorld> g_world;

} // namespace

void FakeJavaWorld::DefineClass(const std::string& name)
{
    // A class that already exists keeps its members, so NewObject can call this each time.
    _classes.try_emplace(name);
}

void FakeJavaWorld::SetStaticField(const std::string& className, const std::string& field, JavaValue value)
{
    // Indexing creates the class on first mention, so no DefineClass is needed beforehand. Setting
    // the same name again replaces the earlier value, as it does for methods and constructors.
    _classes[className].StaticFields[field] = std::move(value);
}

void FakeJavaWorld::DefineStaticMethod(const std::string& className, const std::string& name, StaticMethod method)
{
    _classes[className].StaticMethods[name] = std::move(method);
}

void FakeJavaWorld::DefineMethod(const std::string& className, const std::string& name, Method method)
{
    _classes[className].Methods[name] = std::move(method);
}

void FakeJavaWorld::DefineConstructor(const std::string& className, Constructor constructor)
{
    _classes[className].Ctor = std::move(constructor);
}

JavaObject FakeJavaWorld::NewObject(const std::string& className)
{
    DefineClass(className);
    auto instance = std::make_shared<detail::JavaInstance>();
    instance->ClassName = className;
    return JavaObject(std::move(instance));
}

FakeJavaWorld::Class* FakeJavaWorld::FindClass(const std::string& name)
{
    // Uses find so that a lookup does not create the class. The pointer stays valid while further
    // classes are added, because map entries do not move.
    auto it = _classes.find(name);
    return it == _classes.end() ? nullptr : &it->second;
}

void FakeJavaWorld::Record(std::string call)
{
    _calls.push_back(std::move(call));
}

void FakeJavaWorld::Install(std::shared_ptr<FakeJavaWorld> world)
{
    std::lock_guard<std::mutex> lock(g_worldMutex);
    g_world = std::move(world);
}

void FakeJavaWorld::Uninstall()
{
    Install(nullptr);
}

std::shared_ptr<FakeJavaWorld> FakeJavaWorld::Current()
{
    std::lock_guard<std::mutex> lock(g_worldMutex);
    return g_world;
}

namespace detail
{

// Returns shared ownership, so the world outlives a call in progress even if another is installed
// meanwhile.
std::shared_ptr<FakeJavaWorld> RequireWorld()
{
    auto world = FakeJavaWorld::Current();
    if (!world)
        throw JavaError("bridge unavailable");
    return world;
}

FakeJavaWorld::Class& RequireClass(FakeJavaWorld& world, const std::string& name)
{
    FakeJavaWorld::Class* c = world.FindClass(name);
    if (!c)
        throw JavaError("java.lang.ClassNotFoundException: " + name);
    return *c;
}

std::string CallText(const std::string& owner, const std::string& method, const std::vector<JavaValue>& args)
{
    std::string text = owner + "." + method + "(";
    // The separator goes before each argument except the first: owner A, method f and the
    // arguments 1 and null give A.f(1, null).
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + JavaText(args[i]);
    return text + ")";
}

std::string JavaText(const JavaValue& value)
{
    // There is one overload per kind of value. Strings appear without quotes, and floating-point
    // numbers have six decimals, so 1.5 becomes 1.500000.
    struct Visitor
    {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return std::to_string(v); }
        std::string operator()(double v) const { return std::to_string(v); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const std::shared_ptr<JavaInstance>& o) const
        {
            // An object value may hold a null pointer, which prints the same as an absent value.
            return o ? "<" + o->ClassName + ">" : "null";
        }
        std::string operator()(const JavaRunnable&) const { return "<runnable>"; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace detail

} // namespace Engine::Android
