#pragma once

#include "platform/android/JavaObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Android
{

// A scriptable Java runtime for tests: classes with static fields, static and instance methods as lambdas and
// constructors; every call is recorded ("android.os.Process.killProcess(42)"). A method may throw JavaError.
// Methods are found by name (overloads are the lambda's business).
class FakeJavaWorld
{
  public:
    using Args = std::vector<JavaValue>;
    using StaticMethod = std::function<JavaValue(Args& args)>;
    using Method = std::function<JavaValue(const JavaObject& self, Args& args)>;
    using Constructor = std::function<void(const JavaObject& self, Args& args)>;

    void DefineClass(const std::string& name);
    void SetStaticField(const std::string& className, const std::string& field, JavaValue value);
    void DefineStaticMethod(const std::string& className, const std::string& name, StaticMethod method);
    void DefineMethod(const std::string& className, const std::string& name, Method method);
    void DefineConstructor(const std::string& className, Constructor constructor);
    // An instance without running its constructor.
    JavaObject NewObject(const std::string& className);

    std::vector<std::string> Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

    // The runtime the bridge talks to; none (the desktop default) makes Android::IsAvailable() false.
    static void Install(std::shared_ptr<FakeJavaWorld> world);
    static void Uninstall();
    static std::shared_ptr<FakeJavaWorld> Current();

    struct Class
    {
        std::map<std::string, JavaValue> StaticFields;
        std::map<std::string, StaticMethod> StaticMethods;
        std::map<std::string, Method> Methods;
        Constructor Ctor;
    };
    Class* FindClass(const std::string& name);
    void Record(std::string call);

  private:
    std::map<std::string, Class> _classes;
    std::vector<std::string> _calls;
};

namespace detail
{
struct JavaInstance
{
    std::string ClassName;
    std::map<std::string, JavaValue> Fields;
};
// Text of a value for call records and messages.
std::string JavaText(const JavaValue& value);
} // namespace detail

} // namespace Engine::Android
