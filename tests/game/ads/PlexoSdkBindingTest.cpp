/*
 * Checks how the binding drives an ad SDK that it reaches only through reflection data. Each test
 * describes fake types as plain data, registers them, resolves them through the binding and calls
 * it, then looks at which constructor, method, event or enum member was picked. The fakes do no
 * work: their invocations land in one shared call log, which the assertions read. Types must be
 * registered before they are resolved, and registering a full name again swaps its description,
 * which several tests use to run many cases. All fakes carry one module name, by which teardown
 * removes them.
 */
#include "game/ads/PlexoSdkBinding.h"

#include "platform/ads/AdSdkSurface.h"
#include "platform/app/TestHost.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

namespace R = Engine::Core::Reflection;
using DIVovoziDozo::Services::Ads::AdsBannerPosition;
using R::Arguments;
using R::Value;

// Teardown removes fakes by this name, so a type registered under another module would stay behind
// for the next test.
constexpr const char* kModule = "Test.FakeSdk";

// What the fake SDK's operations were called with, in call order.
struct Calls
{
    // Entry i here belongs to entry i of `arguments`. Tests that run a second phase clear only the
    // names, and from then on the two lists no longer line up, so arguments are read by index only
    // before such a clear.
    std::vector<std::string> names;
    std::vector<Arguments> arguments;
    void Add(std::string name, Arguments args)
    {
        names.push_back(std::move(name));
        arguments.push_back(std::move(args));
    }
};

// Each parameter gets the same name, so nothing but type, array flag and default can tell two
// overloads apart.
R::ParameterInfo P(std::string type, bool isArray = false)
{
    R::ParameterInfo p;
    p.name = "p";
    p.type = std::move(type);
    p.isArray = isArray;
    return p;
}

// Gives a bare type that is neither marked as an enumeration nor as a value type; callers add
// flags and members before they register it.
R::ReflectedType Type(std::string fullName)
{
    R::ReflectedType t;
    t.fullName = std::move(fullName);
    t.module = kModule;
    return t;
}

class PlexoSdkBindingTest : public testing::Test
{
  protected:
    // Runs once the members below are built, the binding included, and before the test body
    // registers its fakes.
    void SetUp() override { Engine::Ads::AdSdkSurface::Withdraw(); }
    // The registry is static and outlives the fixture, so without this step a fake from one test
    // could be resolved in the next.
    void TearDown() override { R::Reflector::RemoveModule(kModule); }

    // A method that records its call and answers `answer`.
    R::MethodInfo Recorded(std::string name, std::vector<R::ParameterInfo> parameters,
                           std::string returnType = R::kVoid, Value answer = {}, bool isStatic = false)
    {
        R::MethodInfo m;
        m.name = name;
        m.isStatic = isStatic;
        m.parameters = std::move(parameters);
        m.returnType = std::move(returnType);
        // The closure shares ownership of the log instead of capturing the fixture, so copies of
        // the method held by the registry never point at a destroyed test.
        auto log = calls;
        // The target object is ignored: the log shows which operation ran and with what, not on
        // which instance.
        m.invoke = [log, name, answer](const Value&, const Arguments& args)
        {
            log->Add(name, args);
            return answer;
        };
        return m;
    }
    // `tag` names the overload in the log, since constructors have no name of their own. The
    // result is a dummy shared int: it only has to be a present value to count as a created
    // object.
    R::ConstructorInfo Constructor(std::string tag, std::vector<R::ParameterInfo> parameters)
    {
        R::ConstructorInfo c;
        c.parameters = std::move(parameters);
        auto log = calls;
        c.invoke = [log, tag](const Arguments& args)
        {
            log->Add(tag, args);
            return Value(std::make_shared<int>(0));
        };
        return c;
    }
    // A member's value is its position in `names`: {"TopCenter", "BottomCenter"} gives 0 and 1.
    // Tests therefore state expected members as indices.
    void RegisterEnum(std::string fullName, std::vector<std::string> names)
    {
        R::ReflectedType t = Type(std::move(fullName));
        t.isEnum = true;
        t.isValueType = true;
        for (std::size_t i = 0; i < names.size(); ++i)
            t.enumMembers.push_back({names[i], static_cast<std::int64_t>(i)});
        t.makeEnum = [](std::int64_t n) { return Value(n); };
        // Elements must be exactly what `makeEnum` returns, a boxed 64-bit integer; a boxed int
        // would make the cast throw. The array comes back as a vector that tests can compare
        // directly.
        t.makeArray = [](const Arguments& elements)
        {
            std::vector<std::int64_t> list;
            for (const Value& e : elements)
                list.push_back(std::any_cast<std::int64_t>(e));
            return Value(list);
        };
        R::Reflector::Register(std::move(t));
    }

    Engine::App::TestHost host;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    // Rewarded and banner have an ad unit here, and the expected format lists in the tests below
    // depend on that.
    PlexoAdsSettings settings{"app-key", "rewarded-unit", "", "banner-unit", "", "", "", false};
    // Built from `settings`, so it has to stay declared after it: members are initialised in
    // declaration order.
    PlexoSdkBinding binding{settings};
};

// Four operations compete and exactly one may be called. The (int) form has the right name but
// takes nothing the binding can supply, and the form with two texts and a format array wins
// although a one-text Init is listed ahead of it.
TEST_F(PlexoSdkBindingTest, InitialisationTakesTheFirstOperationOfAKnownShape)
{
    // The mixed spelling shows that members are matched without regard to case. The values are 0,
    // 1 and 2; interstitial has no unit, so the list handed over is {0, 2}.
    RegisterEnum("Fake.Format", {"REWARDED", "interstitial", "Banner"});
    R::ReflectedType entry = Type(PlexoSdkBinding::EntryTypeName);
    // The trailing `true` marks the operation static: the entry type is called without an
    // instance.
    entry.methods.push_back(Recorded("Initialize", {P(R::kInt)}, R::kVoid, {}, true));
    entry.methods.push_back(Recorded("Init", {P(R::kText)}, R::kVoid, {}, true));
    entry.methods.push_back(
        Recorded("Initialize", {P(R::kText), P(R::kText), P("Fake.Format", true)}, R::kBool, Value(true), true));
    entry.methods.push_back(Recorded("Initialize", {P(R::kText)}, R::kVoid, {}, true));
    R::Reflector::Register(entry);

    ASSERT_TRUE(binding.TryInitializePlexoSdk(binding.ResolveType(PlexoSdkBinding::EntryTypeName)));
    ASSERT_EQ(calls->names.size(), 1u);
    const Arguments& args = calls->arguments[0];
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(std::any_cast<std::string>(args[0]), "app-key");
    // This cast succeeds only when a string is present, unlike the two-text form, where the second
    // argument carries no value at all.
    EXPECT_EQ(std::any_cast<std::string>(args[1]), "");
    EXPECT_EQ(std::any_cast<std::vector<std::int64_t>>(args[2]), (std::vector<std::int64_t>{0, 2}))
        << "rewarded and banner: the kinds with an ad unit";

    // Only an (int) form: nothing is called.
    R::ReflectedType onlyInt = Type(PlexoSdkBinding::EntryTypeName);
    onlyInt.methods.push_back(Recorded("Initialize", {P(R::kInt)}, R::kVoid, {}, true));
    // This replaces the earlier description of the entry type. If both stayed, the three-argument
    // form would be found again and the call would succeed.
    R::Reflector::Register(onlyInt);
    calls->names.clear();
    EXPECT_FALSE(binding.TryInitializePlexoSdk(binding.ResolveType(PlexoSdkBinding::EntryTypeName)));
    EXPECT_TRUE(calls->names.empty());
}

TEST_F(PlexoSdkBindingTest, TheSecondTextOfTheTwoTextFormIsNone)
{
    R::ReflectedType entry = Type(PlexoSdkBinding::EntryTypeName);
    entry.methods.push_back(Recorded("Initialize", {P(R::kText), P(R::kText)}, R::kVoid, {}, true));
    R::Reflector::Register(entry);
    ASSERT_TRUE(binding.TryInitializePlexoSdk(binding.ResolveType(PlexoSdkBinding::EntryTypeName)));
    // `at` throws if no call was recorded, so a missing call fails the test instead of reading
    // past the end.
    ASSERT_EQ(calls->arguments.at(0).size(), 2u);
    EXPECT_FALSE(calls->arguments[0][1].has_value());
}

// Three element types, three results: without a type the list is a plain empty argument list, a
// type that is no enumeration yields an empty array of its own kind, and an enumeration yields the
// members that match the configured kinds.
TEST_F(PlexoSdkBindingTest, AdFormatListsFollowTheElementType)
{
    EXPECT_EQ(std::any_cast<Arguments>(binding.BuildAdFormats(nullptr)).size(), 0u);
    R::ReflectedType plain = Type("Fake.NotAnEnum");
    // The vector gets one blank entry per element passed in, so a format handed over by mistake
    // would make it non-empty.
    plain.makeArray = [](const Arguments& e) { return Value(std::vector<std::string>(e.size())); };
    R::Reflector::Register(plain);
    EXPECT_TRUE(
        std::any_cast<std::vector<std::string>>(binding.BuildAdFormats(binding.ResolveType("Fake.NotAnEnum"))).empty());
    // Interstitial is 0 but has no unit, rewarded has a unit but no member, so Banner with value 1
    // is all that remains.
    RegisterEnum("Fake.Partial", {"Interstitial", "Banner"});
    EXPECT_EQ(std::any_cast<std::vector<std::int64_t>>(binding.BuildAdFormats(binding.ResolveType("Fake.Partial"))),
              (std::vector<std::int64_t>{1}))
        << "a member the enumeration lacks is left out";
}

// Only the last constructor can be filled. The others take no unit, want an int where the unit
// goes, or need an int for which no default exists.
TEST_F(PlexoSdkBindingTest, ConstructorsAreChosenByTheirParameters)
{
    R::ParameterInfo withDefault = P(R::kInt);
    withDefault.hasDefault = true;
    withDefault.defaultValue = Value(5);
    // Flagged as having a default while `defaultValue` stays empty. The binding has to pass that
    // emptiness on, not reject the constructor.
    R::ParameterInfo missingDefault = P("Fake.Options");
    missingDefault.hasDefault = true;
    // Registered without the value type flag, so it is a reference type and an argument of it may
    // be left without a value.
    R::Reflector::Register(Type("Fake.Options"));

    R::ReflectedType ad = Type(PlexoSdkBinding::RewardedTypeName);
    ad.constructors = {Constructor("none", {}), Constructor("int first", {P(R::kInt), P(R::kText)}),
                       Constructor("int without default", {P(R::kText), P(R::kInt)}),
                       Constructor("int = 5", {P(R::kText), withDefault, missingDefault, P("Fake.Options")})};
    R::Reflector::Register(ad);

    auto made = binding.CreateAdInstance(PlexoSdkBinding::RewardedTypeName, "unit-7");
    ASSERT_TRUE(made);
    ASSERT_EQ(calls->names, std::vector<std::string>{"int = 5"});
    const Arguments& args = calls->arguments[0];
    EXPECT_EQ(std::any_cast<std::string>(args[0]), "unit-7");
    EXPECT_EQ(std::any_cast<int>(args[1]), 5);
    EXPECT_FALSE(args[2].has_value()) << "a default that marks a missing value";
    EXPECT_FALSE(args[3].has_value()) << "a reference type without default gets none";

    // Two spaces trim to nothing, so no constructor is tried; an unknown type name likewise ends
    // in an empty result, not an exception.
    EXPECT_FALSE(binding.CreateAdInstance(PlexoSdkBinding::RewardedTypeName, "  ")) << "blank unit";
    EXPECT_FALSE(binding.CreateAdInstance("Fake.Missing", "unit"));
}

// A banner type with (text) and (text, configuration) constructors and a builder that records its steps.
class BannerBindingTest : public PlexoSdkBindingTest
{
  protected:
    // `withBuilder` decides only whether the configuration lists the builder as a nested type. The
    // builder type itself is registered either way, so without the link the binding must not use
    // it.
    void RegisterBanner(bool withBuilder)
    {
        R::ReflectedType banner = Type(PlexoSdkBinding::BannerTypeName);
        banner.constructors = {Constructor("unit", {P(R::kText)}),
                               Constructor("unit+config", {P(R::kText), P("Fake.Banner+Config")})};
        banner.nestedTypes.push_back({"Config", "Fake.Banner+Config", false});
        R::Reflector::Register(banner);
        R::ReflectedType config = Type("Fake.Banner+Config");
        config.isValueType = true;
        // Only a string passes as a configuration, which is why Build below answers with the text
        // "built".
        config.accepts = [](const Value& v) { return v.type() == typeid(std::string); };
        if (withBuilder)
            config.nestedTypes.push_back({"Builder", "Fake.Banner+Config+Builder", true});
        R::Reflector::Register(config);
        R::ReflectedType builder = Type("Fake.Banner+Config+Builder");
        builder.constructors.push_back(Constructor("builder", {}));
        // The setters answer nothing, so the binding has to keep calling the builder it created
        // and cannot chain on their results.
        builder.methods = {Recorded("SetPosition", {P(PlexoSdkBinding::BannerPositionTypeName)}),
                           Recorded("SetDisplayOnLoad", {P(R::kBool)}), Recorded("SetPlacementName", {P(R::kText)}),
                           Recorded("Build", {}, "Fake.Banner+Config", Value(std::string("built")))};
        R::Reflector::Register(builder);
    }
};

// The indices into `arguments` follow the expected steps: 0 is the builder's constructor, 1 to 3
// are the setters, 4 is Build and 5 the banner's constructor, whose second argument must be the
// value Build returned.
TEST_F(BannerBindingTest, WithAConfigurationTheConfiguredConstructorIsUsed)
{
    RegisterBanner(true);
    RegisterEnum(PlexoSdkBinding::BannerPositionTypeName, {"TopCenter", "BottomCenter"});
    auto banner = binding.CreateBannerAdInstance("banner-unit", AdsBannerPosition::Bottom, "main_banner");
    ASSERT_TRUE(banner);
    EXPECT_EQ(calls->names, (std::vector<std::string>{"builder", "SetPosition", "SetDisplayOnLoad", "SetPlacementName",
                                                      "Build", "unit+config"}));
    EXPECT_EQ(std::any_cast<std::int64_t>(calls->arguments[1][0]), 1) << "BottomCenter";
    EXPECT_TRUE(std::any_cast<bool>(calls->arguments[2][0]));
    EXPECT_EQ(std::any_cast<std::string>(calls->arguments[3][0]), "main_banner");
    EXPECT_EQ(std::any_cast<std::string>(calls->arguments[5][1]), "built");

    calls->names.clear();
    binding.CreateBannerAdInstance("banner-unit", AdsBannerPosition::Top, std::nullopt);
    EXPECT_EQ(calls->names,
              (std::vector<std::string>{"builder", "SetPosition", "SetDisplayOnLoad", "Build", "unit+config"}))
        << "no placement step without a placement";
}

// No position enumeration is registered here either. The banner is still created, but through the
// one-text constructor, so position and placement do not reach the SDK.
TEST_F(BannerBindingTest, WithoutABuilderThePlainConstructorIsUsed)
{
    RegisterBanner(false);
    auto banner = binding.CreateBannerAdInstance("banner-unit", AdsBannerPosition::Top, "main_banner");
    ASSERT_TRUE(banner);
    EXPECT_EQ(calls->names, std::vector<std::string>{"unit"});
}

TEST_F(PlexoSdkBindingTest, PositionsFromAnEnumeration)
{
    struct Case
    {
        std::vector<std::string> members;
        std::optional<std::int64_t> top;
        std::optional<std::int64_t> bottom;
    };
    // The first member naming the wanted edge wins: for bottom that is BottomLeft at 0, although
    // BottomCenter follows at 1. With no such member the first one serves for both edges, and an
    // enumeration without members gives no value.
    const std::vector<Case> cases{
        {{"BottomLeft", "BottomCenter", "TopCenter"}, 2, 0},
        {{"Left", "Right"}, 0, 0},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        RegisterEnum(PlexoSdkBinding::BannerPositionTypeName, c.members);
        // Resolved again in each pass, because the registration just above has replaced the type.
        auto type = binding.ResolveType(PlexoSdkBinding::BannerPositionTypeName);
        for (auto [position, expected] :
             {std::pair{AdsBannerPosition::Top, c.top}, std::pair{AdsBannerPosition::Bottom, c.bottom}})
        {
            Value v = binding.ResolvePlatformBannerPosition(type, position);
            // Stops the test before the cast below, which would throw on an empty value.
            ASSERT_EQ(v.has_value(), expected.has_value());
            if (expected)
            {
                EXPECT_EQ(std::any_cast<std::int64_t>(v), *expected);
            }
        }
    }
    EXPECT_FALSE(binding.ResolvePlatformBannerPosition(nullptr, AdsBannerPosition::Top).has_value());
}

TEST_F(PlexoSdkBindingTest, PositionsFromStaticValues)
{
    struct Case
    {
        std::vector<std::string> fields;
        std::string top;
        std::string bottom;
    };
    // Names match without regard to case and also in the middle of a word, as in "AtTheTop". With
    // no match the first field of the right type is taken, here "Middle" for both edges.
    const std::vector<Case> cases{
        {{"Left", "topcenter", "BOTTOMCENTER"}, "topcenter", "BOTTOMCENTER"},
        {{"AtTheBottom", "AtTheTop"}, "AtTheTop", "AtTheBottom"},
        {{"Middle"}, "Middle", "Middle"},
    };
    for (const Case& c : cases)
    {
        R::ReflectedType type = Type(PlexoSdkBinding::BannerPositionTypeName);
        R::StaticFieldInfo foreign;
        // A decoy: it stands first and its name contains "Top", but its type is text, so it must
        // be passed over in each case.
        foreign.name = "TopOther";
        foreign.type = R::kText;
        foreign.get = [] { return Value(std::string("TopOther")); };
        type.staticFields.push_back(foreign);
        for (const std::string& name : c.fields)
        {
            R::StaticFieldInfo field;
            field.name = name;
            field.type = PlexoSdkBinding::BannerPositionTypeName;
            // Captures a copy of the name, since the getter is called after this loop variable is
            // gone.
            field.get = [name] { return Value(name); };
            type.staticFields.push_back(field);
        }
        R::Reflector::Register(type);
        auto resolved = binding.ResolveType(PlexoSdkBinding::BannerPositionTypeName);
        EXPECT_EQ(std::any_cast<std::string>(binding.ResolvePlatformBannerPosition(resolved, AdsBannerPosition::Top)),
                  c.top);
        EXPECT_EQ(
            std::any_cast<std::string>(binding.ResolvePlatformBannerPosition(resolved, AdsBannerPosition::Bottom)),
            c.bottom);
    }
}

// The refused handler types are copies of the accepted one with a single change each, a return
// value or a by-reference parameter, so each refusal has one possible cause.
TEST_F(PlexoSdkBindingTest, EventsAreSubscribedOnlyThroughAForwarderOfTheirHandlerType)
{
    R::ReflectedType plain = Type("Fake.Action");
    plain.delegateParameters = {P("Fake.Error"), P(R::kText)};
    // The forwarder is the callback itself, so the fake event can unpack it and the test can raise
    // it like the SDK would.
    plain.makeForwarder = [](R::Callback cb) { return Value(cb); };
    R::Reflector::Register(plain);
    R::ReflectedType returning = plain;
    returning.fullName = "Fake.Func";
    returning.delegateReturnType = R::kBool;
    R::Reflector::Register(returning);
    R::ReflectedType byRef = plain;
    byRef.fullName = "Fake.RefAction";
    byRef.delegateParameters[1].byReference = true;
    R::Reflector::Register(byRef);

    // Each event keeps its attached handlers, so the test can raise them.
    auto attached = std::make_shared<std::vector<std::pair<int, R::Callback>>>();
    auto event = [attached](std::string name, std::string handler)
    {
        R::EventInfo e;
        e.name = std::move(name);
        e.handlerType = std::move(handler);
        // Returns the handler's index as the attachment token: the first add gives 0, the second
        // 1. The cast of the target throws if the binding passes anything but the ad's own
        // instance.
        e.add = [attached](const Value& target, const Value& h)
        {
            attached->push_back({*std::any_cast<std::shared_ptr<int>>(target), std::any_cast<R::Callback>(h)});
            return Value(static_cast<int>(attached->size() - 1));
        };
        // Blanks the slot instead of erasing it, because erasing would shift the others and make
        // their tokens point at the wrong handler.
        e.remove = [attached](const Value&, const Value& a) { (*attached)[std::any_cast<int>(a)].second = nullptr; };
        return e;
    };
    R::ReflectedType ad = Type(PlexoSdkBinding::RewardedTypeName);
    ad.events = {event("Closed", "Fake.Action"), event("Returns", "Fake.Func"), event("ByRef", "Fake.RefAction"),
                 event("NoHandler", "")};
    R::Reflector::Register(ad);
    auto type = binding.ResolveType(PlexoSdkBinding::RewardedTypeName);
    // The leading number is the id under which a subscription is filed; it comes back as `Target`
    // below and decides what clearing removes.
    PlexoSdkBinding::AdObject first{1, Value(std::make_shared<int>(1)), type};
    PlexoSdkBinding::AdObject second{2, Value(std::make_shared<int>(2)), type};

    std::vector<std::string> messages;
    auto record = [&messages](const Arguments& args) { messages.push_back(PlexoSdkBinding::ExtractMessage(args)); };
    EXPECT_FALSE(binding.TrySubscribeEvent(first, type, "Returns", record));
    EXPECT_FALSE(binding.TrySubscribeEvent(first, type, "ByRef", record));
    EXPECT_FALSE(binding.TrySubscribeEvent(first, type, "NoHandler", record));
    EXPECT_FALSE(binding.TrySubscribeEvent(first, type, "Missing", record));
    EXPECT_TRUE(binding.TrySubscribeEvent(first, type, "Closed", record));
    EXPECT_TRUE(binding.TrySubscribeEvent(second, type, "Closed", record));
    // Four refusals and two successes leave two entries, so a refused event leaves no subscription
    // behind.
    ASSERT_EQ(binding.Subscriptions().size(), 2u);

    (*attached)[0].second({Value(), Value(std::string("no fill"))});
    EXPECT_EQ(messages, std::vector<std::string>{"no fill"}) << "the first argument that is present";

    // Both ads listen to the same event, so this shows that clearing goes by ad: the handler of
    // the second stays attached.
    binding.TryClearSubscriptions(first);
    ASSERT_EQ(binding.Subscriptions().size(), 1u);
    EXPECT_EQ(binding.Subscriptions()[0].Target, 2u);
    EXPECT_FALSE((*attached)[0].second) << "detached";
    EXPECT_TRUE((*attached)[1].second);
    EXPECT_EQ(PlexoSdkBinding::ExtractMessage({}), "");
}

TEST_F(PlexoSdkBindingTest, ShowsReadyQueriesAndHidesFallBackInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<R::MethodInfo> methods;
        bool shown;
        std::vector<std::string> showCalls;
    };
    // A show without an answer counts as shown, while an explicit false does not. The form taking
    // a placement text is looked for, and a form without parameters is the substitute when only an
    // (int) form stands beside it.
    const std::vector<Case> cases{
        {"show answers nothing", {Recorded("Show", {P(R::kText)})}, true, {"Show"}},
        {"show refuses", {Recorded("Show", {P(R::kText)}, R::kBool, Value(false))}, false, {"Show"}},
        {"only the bare show", {Recorded("Show", {P(R::kInt)}), Recorded("Show", {})}, true, {"Show"}},
        {"no show", {Recorded("Load", {})}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calls->names.clear();
        R::ReflectedType ad = Type("Fake.Ad");
        ad.methods = c.methods;
        R::Reflector::Register(ad);
        PlexoSdkBinding::AdObject object{1, Value(std::make_shared<int>(0)), binding.ResolveType("Fake.Ad")};
        EXPECT_EQ(binding.TryShowAd(object, "placement"), c.shown);
        EXPECT_EQ(calls->names, c.showCalls);
        EXPECT_TRUE(binding.TryQueryReady(object, true)) << "no ready query: the fallback";
    }
    // An ad object without instance or type is answered with false.
    EXPECT_FALSE(binding.TryShowAd({}, "placement"));

    R::ReflectedType banner = Type("Fake.Banner");
    // Dispose is listed first on purpose: Destroy must still be chosen, so preference decides and
    // not the order of declaration.
    banner.methods = {Recorded("Dispose", {}), Recorded("Destroy", {}),
                      Recorded("IsReady", {}, R::kBool, Value(false))};
    R::Reflector::Register(banner);
    PlexoSdkBinding::AdObject object{1, Value(std::make_shared<int>(0)), binding.ResolveType("Fake.Banner")};
    calls->names.clear();
    binding.TryHideBannerAd(object);
    EXPECT_EQ(calls->names, std::vector<std::string>{"Destroy"}) << "hide, else destroy, else dispose";
    // Here the type has a ready query, and its false overrides the fallback of true.
    EXPECT_FALSE(binding.TryQueryReady(object, true));
    EXPECT_FALSE(binding.TryShowBannerAd(object, "main_banner")) << "neither load nor show";
}

// A blank name becomes no value instead of an empty text, and that absence is what makes the
// banner builder skip its placement step.
TEST_F(PlexoSdkBindingTest, PlacementsAreTrimmedAndBlankMeansNone)
{
    EXPECT_EQ(PlexoSdkBinding::NormalizePlacementName("  end_screen "), "end_screen");
    EXPECT_EQ(PlexoSdkBinding::NormalizePlacementName(" \t"), std::nullopt);
    EXPECT_EQ(PlexoSdkBinding::NormalizePlacementName(""), std::nullopt);
}

} // namespace
} // namespace QLX::Playground
