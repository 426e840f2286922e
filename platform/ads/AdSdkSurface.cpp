/*
 * Describes the ad SDK to the reflection registry, so that a caller can find its types by name and
 * drive them through type-erased values. Publish withdraws the earlier entries and builds the
 * types anew from the current AdSdkShape, whose flags decide which overloads and operations are
 * listed. Ads and builders travel as a shared_ptr inside a Value; the invoke lambdas unpack target
 * and arguments, call the real class and wrap the result. Event handlers must have the exact
 * std::function type that the published delegate types' makeForwarder produces, which ties the
 * event entries to PublishDelegatesAndValues.
 */
#include "platform/ads/AdSdkSurface.h"

#include "platform/ads/AdSdk.h"
#include "platform/ads/BannerAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ads
{

namespace
{

using namespace Core::Reflection;
using S = AdSdkSurface;

// A position of the shape that offers positions as static values of a class.
struct StaticBannerPosition
{
    BannerPosition position = BannerPosition::BottomCenter;
};

// A missing argument and an empty Value both read as an empty string, so a caller may leave text
// out. A value that holds anything but a std::string makes any_cast throw.
std::string TextArg(const Arguments& args, std::size_t index)
{
    if (index >= args.size() || !args[index].has_value())
        return {};
    return std::any_cast<std::string>(args[index]);
}

ParameterInfo Param(std::string name, std::string type, bool isArray = false)
{
    ParameterInfo p;
    p.name = std::move(name);
    p.type = std::move(type);
    p.isArray = isArray;
    return p;
}

// The target must hold exactly a shared_ptr<T>: any_cast converts neither to a base nor to a
// derived class, so another pointer type throws. The returned copy shares ownership and keeps the
// object alive during the call made through it.
template <class T> std::shared_ptr<T> Target(const Value& target)
{
    return std::any_cast<std::shared_ptr<T>>(target);
}

MethodInfo Method(std::string name, std::vector<ParameterInfo> parameters, std::string returnType,
                  std::function<Value(const Value&, const Arguments&)> invoke, bool isStatic = false)
{
    MethodInfo m;
    m.name = std::move(name);
    m.isStatic = isStatic;
    m.parameters = std::move(parameters);
    m.returnType = std::move(returnType);
    m.invoke = std::move(invoke);
    return m;
}

// A true or false answer becomes a bool Value, while nullopt becomes an empty Value, the same
// result the void methods give.
Value ShowAnswer(std::optional<bool> answer)
{
    return answer ? Value(*answer) : Value();
}

// Describes an instance event through the accessor that returns it by reference, so adding and
// removing act on the ad's own event. The number of event arguments picks the delegate type: none
// gives the plain action, otherwise the error action. The result of add is the attachment that
// remove expects back; the handler itself cannot be used to detach.
template <class Ad, class... A> EventInfo AdEvent(const char* name, Core::Event<A...>& (Ad::*accessor)())
{
    EventInfo e;
    e.name = name;
    e.handlerType = sizeof...(A) == 0 ? S::ActionType : S::ErrorActionType;
    e.add = [accessor](const Value& target, const Value& handler) -> Value
    {
        auto ad = Target<Ad>(target);
        // Needs the exact std::function<void(A...)>. A bare lambda stored in a Value would throw
        // here, so callbacks have to be wrapped by the delegate type's makeForwarder first.
        auto fn = std::any_cast<std::function<void(A...)>>(handler);
        return Value(((*ad).*accessor)().Add(std::move(fn)));
    };
    e.remove = [accessor](const Value& target, const Value& attachment)
    {
        auto ad = Target<Ad>(target);
        ((*ad).*accessor)().Remove(std::any_cast<Core::Subscription>(attachment));
    };
    return e;
}

// Follows the same contract as AdEvent for an event without an instance: the target argument is
// ignored. The lambdas keep a pointer to the event, so it must outlive the registration, as the
// static members of AdSdk do.
template <class... A> EventInfo StaticEvent(const char* name, Core::Event<A...>& event)
{
    EventInfo e;
    e.name = name;
    e.isStatic = true;
    e.handlerType = sizeof...(A) == 0 ? S::ActionType : S::ErrorActionType;
    Core::Event<A...>* target = &event;
    e.add = [target](const Value&, const Value& handler) -> Value
    { return Value(target->Add(std::any_cast<std::function<void(A...)>>(handler))); };
    e.remove = [target](const Value&, const Value& attachment)
    { target->Remove(std::any_cast<Core::Subscription>(attachment)); };
    return e;
}

// Load, the ready query and the shows of a full-screen ad, as the shape offers them.
template <class Ad> void AddFullScreenMethods(ReflectedType& type, const AdSdkShape& shape)
{
    type.methods.push_back(Method("Load", {}, kVoid,
                                  [](const Value& t, const Arguments&)
                                  {
                                      Target<Ad>(t)->Load();
                                      return Value();
                                  }));
    if (shape.HasIsReady)
        type.methods.push_back(Method(
            "IsReady", {}, kBool, [](const Value& t, const Arguments&) { return Value(Target<Ad>(t)->IsReady()); }));
    // This is only the described return type. The actual value comes from Show's optional answer,
    // so the two agree as long as Show gives nullopt whenever ShowReturnsBool is off.
    const std::string answer = shape.ShowReturnsBool ? kBool : kVoid;
    // Both Show overloads can be listed together under one name and are then told apart by their
    // parameter lists.
    if (shape.ShowTakesPlacement)
        type.methods.push_back(Method("Show", {Param("placement", kText)}, answer,
                                      [](const Value& t, const Arguments& a)
                                      { return ShowAnswer(Target<Ad>(t)->Show(TextArg(a, 0))); }));
    if (shape.ShowWithoutPlacement)
        type.methods.push_back(Method(
            "Show", {}, answer, [](const Value& t, const Arguments&) { return ShowAnswer(Target<Ad>(t)->Show()); }));
}

// Creates the object as a shared_ptr<Ad>, the exact form Target unpacks later. Storing it any
// other way would make every method and event of the type throw on its target.
template <class Ad> ConstructorInfo AdUnitConstructor()
{
    ConstructorInfo c;
    c.parameters = {Param("adUnitId", kText)};
    c.invoke = [](const Arguments& a) { return Value(std::make_shared<Ad>(TextArg(a, 0))); };
    return c;
}

// Gives each type its name and the SDK's module. Withdraw removes types by that module, so one
// registered without it would not be covered by a withdrawal.
ReflectedType Base(const char* fullName)
{
    ReflectedType type;
    type.fullName = fullName;
    type.module = S::Module;
    return type;
}

void PublishDelegatesAndValues()
{
    ReflectedType action = Base(S::ActionType);
    // Adapts a general Callback to the function type that events without arguments unpack; the
    // callback then receives an empty argument list.
    action.makeForwarder = [](Callback callback) { return Value(std::function<void()>([callback] { callback({}); })); };
    Reflector::Register(std::move(action));

    ReflectedType errorAction = Base(S::ErrorActionType);
    errorAction.delegateParameters = {Param("error", S::ErrorType)};
    // The error is copied into the Value, so the callback may keep it after the event's reference
    // has ended.
    errorAction.makeForwarder = [](Callback callback)
    { return Value(std::function<void(const AdError&)>([callback](const AdError& e) { callback({Value(e)}); })); };
    Reflector::Register(std::move(errorAction));

    ReflectedType error = Base(S::ErrorType);
    error.isValueType = true;
    error.toText = [](const Value& v) { return std::any_cast<const AdError&>(v).ToString(); };
    Reflector::Register(std::move(error));
    // Registered for the C++ type as well as through the named type's toText, so both routes print
    // the same text.
    Reflector::RegisterTextForm<AdError>([](const AdError& e) { return e.ToString(); });

    ReflectedType format = Base(S::AdFormatType);
    format.isEnum = true;
    format.isValueType = true;
    // Names come from AdFormatName and numbers from the enumeration, so Interstitial is published
    // as 1. A new format has to be added to this list to be visible by name.
    for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial, AdFormat::Banner})
        format.enumMembers.push_back({AdFormatName(f), static_cast<std::int64_t>(f)});
    format.makeEnum = [](std::int64_t n) { return Value(static_cast<AdFormat>(n)); };
    format.accepts = [](const Value& v) { return v.type() == typeid(AdFormat); };
    // Builds the vector<AdFormat> that the Initialize overloads with adFormats unpack. Each
    // element must hold an AdFormat, not its number, or any_cast throws.
    format.makeArray = [](const Arguments& elements)
    {
        std::vector<AdFormat> list;
        for (const Value& e : elements)
            list.push_back(std::any_cast<AdFormat>(e));
        return Value(list);
    };
    Reflector::Register(std::move(format));
}

void PublishEntry(const AdSdkShape& shape)
{
    ReflectedType entry = Base(S::EntryType);
    // An empty Value stands for an empty list. Such a call still goes to an Init overload with
    // formats, so InitCalls records an empty vector and not nullopt.
    auto formatsOf = [](const Value& v)
    { return v.has_value() ? std::any_cast<std::vector<AdFormat>>(v) : std::vector<AdFormat>{}; };
    // The four overloads share the name Initialize and differ in their parameters. Each is guarded
    // by the same flag that AdSdk::Init requires, so a listed overload is one the current shape
    // accepts.
    if (shape.InitWithAppKey)
        entry.methods.push_back(Method(
            "Initialize", {Param("appKey", kText)}, kVoid,
            [](const Value&, const Arguments& a)
            {
                AdSdk::Init(TextArg(a, 0));
                return Value();
            },
            true));
    if (shape.InitWithAppKeyAndUserId)
        entry.methods.push_back(Method(
            "Initialize", {Param("appKey", kText), Param("userId", kText)}, kVoid,
            [](const Value&, const Arguments& a)
            {
                AdSdk::Init(TextArg(a, 0), TextArg(a, 1));
                return Value();
            },
            true));
    if (shape.InitWithAppKeyAndFormats)
        entry.methods.push_back(Method(
            "Initialize", {Param("appKey", kText), Param("adFormats", S::AdFormatType, true)}, kVoid,
            [formatsOf](const Value&, const Arguments& a)
            {
                // The checked access throws when the list argument is left out altogether; only an
                // empty Value in its place counts as no formats.
                AdSdk::Init(TextArg(a, 0), formatsOf(a.at(1)));
                return Value();
            },
            true));
    if (shape.InitWithAppKeyUserIdAndFormats)
        entry.methods.push_back(Method(
            "Initialize", {Param("appKey", kText), Param("userId", kText), Param("adFormats", S::AdFormatType, true)},
            kVoid,
            [formatsOf](const Value&, const Arguments& a)
            {
                AdSdk::Init(TextArg(a, 0), TextArg(a, 1), formatsOf(a.at(2)));
                return Value();
            },
            true));
    // Listed for every shape that has the SDK, whichever Initialize overloads it offers.
    entry.methods.push_back(Method(
        "IsInitialized", {}, kBool, [](const Value&, const Arguments&) { return Value(AdSdk::IsInitialized()); },
        true));
    entry.events.push_back(StaticEvent("InitSucceeded", AdSdk::InitSucceeded));
    entry.events.push_back(StaticEvent("InitFailed", AdSdk::InitFailed));
    Reflector::Register(std::move(entry));
}

// Both ad types take their load, ready and show methods from AddFullScreenMethods and differ in
// their events: only the rewarded ad has RewardGranted, and only the interstitial has Hidden and
// Dismissed beside Closed.
void PublishFullScreenAds(const AdSdkShape& shape)
{
    ReflectedType rewarded = Base(S::RewardedType);
    rewarded.constructors.push_back(AdUnitConstructor<RewardedAd>());
    AddFullScreenMethods<RewardedAd>(rewarded, shape);
    rewarded.events = {AdEvent("Loaded", &RewardedAd::Loaded), AdEvent("LoadFailed", &RewardedAd::LoadFailed),
                       AdEvent("DisplayFailed", &RewardedAd::DisplayFailed),
                       AdEvent("RewardGranted", &RewardedAd::RewardGranted), AdEvent("Closed", &RewardedAd::Closed)};
    Reflector::Register(std::move(rewarded));

    ReflectedType interstitial = Base(S::InterstitialType);
    interstitial.constructors.push_back(AdUnitConstructor<InterstitialAd>());
    AddFullScreenMethods<InterstitialAd>(interstitial, shape);
    interstitial.events = {AdEvent("Loaded", &InterstitialAd::Loaded),
                           AdEvent("LoadFailed", &InterstitialAd::LoadFailed),
                           AdEvent("DisplayFailed", &InterstitialAd::DisplayFailed),
                           AdEvent("Closed", &InterstitialAd::Closed),
                           AdEvent("Hidden", &InterstitialAd::Hidden),
                           AdEvent("Dismissed", &InterstitialAd::Dismissed)};
    Reflector::Register(std::move(interstitial));
}

// Reads a position in either published form, so SetPosition works with both shapes. The pointer
// form of any_cast gives null on a mismatch instead of throwing; the second cast does throw when
// the value is neither form.
BannerPosition PositionOf(const Value& v)
{
    if (const auto* p = std::any_cast<BannerPosition>(&v))
        return *p;
    return std::any_cast<StaticBannerPosition>(v).position;
}

// Publishes the two positions under one type name, either as static fields or as enumeration
// members with numbers. In each case accepts takes only the form being published, so a caller has
// to obtain its value the way the shape offers it.
void PublishPosition(const AdSdkShape& shape)
{
    ReflectedType position = Base(S::BannerPositionType);
    position.isValueType = true;
    if (shape.BannerPositionsAsStaticValues)
    {
        // The wrapper type is what tells the two forms apart: a plain BannerPosition is turned
        // down here although it holds the same position.
        position.accepts = [](const Value& v) { return v.type() == typeid(StaticBannerPosition); };
        for (auto [name, value] : {std::pair{"TopCenter", BannerPosition::TopCenter},
                                   std::pair{"BottomCenter", BannerPosition::BottomCenter}})
        {
            StaticFieldInfo field;
            field.name = name;
            field.type = S::BannerPositionType;
            // The value is captured by copy because the getter runs after the loop variable is
            // gone.
            field.get = [value] { return Value(StaticBannerPosition{value}); };
            position.staticFields.push_back(std::move(field));
        }
    }
    else
    {
        position.isEnum = true;
        position.enumMembers = {{"TopCenter", static_cast<std::int64_t>(BannerPosition::TopCenter)},
                                {"BottomCenter", static_cast<std::int64_t>(BannerPosition::BottomCenter)}};
        position.makeEnum = [](std::int64_t n) { return Value(static_cast<BannerPosition>(n)); };
        position.accepts = [](const Value& v) { return v.type() == typeid(BannerPosition); };
    }
    Reflector::Register(std::move(position));
}

// Publishes the configuration and its builder as two types, the second nested in the first. The
// configuration lists no constructor, so by name it is reached through the builder: construct one,
// call the setters, then Build.
void PublishBannerConfig()
{
    using Builder = BannerAd::Config::Builder;
    ReflectedType config = Base(S::BannerConfigType);
    config.isValueType = true;
    config.accepts = [](const Value& v) { return v.type() == typeid(BannerAd::Config); };
    config.nestedTypes.push_back({"Builder", S::BannerConfigBuilderType, true});
    Reflector::Register(std::move(config));

    ReflectedType builder = Base(S::BannerConfigBuilderType);
    ConstructorInfo make;
    make.invoke = [](const Arguments&) { return Value(std::make_shared<Builder>()); };
    builder.constructors.push_back(make);
    builder.methods.push_back(Method("SetPosition", {Param("position", S::BannerPositionType)},
                                     S::BannerConfigBuilderType,
                                     [](const Value& t, const Arguments& a)
                                     {
                                         Target<Builder>(t)->SetPosition(PositionOf(a.at(0)));
                                         // Handing back the target passes on the same shared_ptr,
                                         // so chained setters all change one builder and not
                                         // copies of it.
                                         return t;
                                     }));
    builder.methods.push_back(Method("SetDisplayOnLoad", {Param("displayOnLoad", kBool)}, S::BannerConfigBuilderType,
                                     [](const Value& t, const Arguments& a)
                                     {
                                         // Unlike the text arguments, this one has no fallback: a
                                         // missing or empty value throws.
                                         Target<Builder>(t)->SetDisplayOnLoad(std::any_cast<bool>(a.at(0)));
                                         return t;
                                     }));
    builder.methods.push_back(Method("SetPlacementName", {Param("placementName", kText)}, S::BannerConfigBuilderType,
                                     [](const Value& t, const Arguments& a)
                                     {
                                         Target<Builder>(t)->SetPlacementName(TextArg(a, 0));
                                         return t;
                                     }));
    // The Config is returned by value, the form that its accepts check looks for and the banner's
    // second constructor unpacks.
    builder.methods.push_back(Method("Build", {}, S::BannerConfigType,
                                     [](const Value& t, const Arguments&)
                                     { return Value(Target<Builder>(t)->Build()); }));
    Reflector::Register(std::move(builder));
}

void PublishBanner(const AdSdkShape& shape)
{
    ReflectedType banner = Base(S::BannerType);
    banner.constructors.push_back(AdUnitConstructor<BannerAd>());
    // The configuration types are registered together with the constructor that takes them, so a
    // shape without BannerHasConfig lists neither.
    if (shape.BannerHasConfig)
    {
        ConstructorInfo withConfig;
        withConfig.parameters = {Param("adUnitId", kText), Param("config", S::BannerConfigType)};
        withConfig.invoke = [](const Arguments& a)
        { return Value(std::make_shared<BannerAd>(TextArg(a, 0), std::any_cast<BannerAd::Config>(a.at(1)))); };
        banner.constructors.push_back(withConfig);
        banner.nestedTypes.push_back({"Config", S::BannerConfigType, true});
        PublishBannerConfig();
    }
    banner.methods.push_back(Method("Load", {}, kVoid,
                                    [](const Value& t, const Arguments&)
                                    {
                                        Target<BannerAd>(t)->Load();
                                        return Value();
                                    }));
    // The banner's Show is listed with a placement in every shape; ShowTakesPlacement and
    // ShowWithoutPlacement affect only the full-screen ads here. ShowReturnsBool still picks the
    // return type.
    banner.methods.push_back(Method("Show", {Param("placement", kText)}, shape.ShowReturnsBool ? kBool : kVoid,
                                    [](const Value& t, const Arguments& a)
                                    { return ShowAnswer(Target<BannerAd>(t)->Show(TextArg(a, 0))); }));
    // Turns a void member function without parameters into an invoke function, so that Hide,
    // Destroy and Dispose share one body. The member pointer is captured by value because the
    // inner lambda outlives this call.
    auto noArg = [](void (BannerAd::*op)())
    {
        return [op](const Value& t, const Arguments&)
        {
            ((*Target<BannerAd>(t)).*op)();
            return Value();
        };
    };
    // BannerAd requires these same three flags, so leaving an operation out here matches the call
    // that would throw there.
    if (shape.BannerHasHide)
        banner.methods.push_back(Method("Hide", {}, kVoid, noArg(&BannerAd::Hide)));
    if (shape.BannerHasDestroy)
        banner.methods.push_back(Method("Destroy", {}, kVoid, noArg(&BannerAd::Destroy)));
    if (shape.BannerHasDispose)
        banner.methods.push_back(Method("Dispose", {}, kVoid, noArg(&BannerAd::Dispose)));
    banner.events = {AdEvent("Loaded", &BannerAd::Loaded), AdEvent("Displayed", &BannerAd::Displayed),
                     AdEvent("LoadFailed", &BannerAd::LoadFailed), AdEvent("DisplayFailed", &BannerAd::DisplayFailed)};
    Reflector::Register(std::move(banner));
}

} // namespace

void AdSdkSurface::Publish()
{
    // Comes before the presence check, so that switching to a shape without the SDK also clears
    // what an earlier shape published.
    Withdraw();
    const AdSdkShape& shape = AdSdk::Shape();
    if (!shape.Present)
        return;
    PublishDelegatesAndValues();
    PublishEntry(shape);
    PublishFullScreenAds(shape);
    PublishPosition(shape);
    PublishBanner(shape);
}

// Works by module name and not from a list of types, so it needs no knowledge of the shape that
// was published.
void AdSdkSurface::Withdraw()
{
    Reflector::RemoveModule(Module);
}

} // namespace Engine::Ads
