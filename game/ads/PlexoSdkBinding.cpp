/*
 * Works the ad SDK through reflection records, choosing constructors, methods and events by name
 * and parameter shape and passing arguments as type-erased values. CreateAdInstance and
 * CreateBannerAdInstance both end in InstantiateWithAdUnit, which gives each object its id and
 * keeps its type beside it. The show, load, hide and ready calls then search that type for a
 * fitting method. TrySubscribeEvent records each attached handler in _subscriptions under the
 * object's id, and TryClearSubscriptions uses that id to take them off again. A lookup that fails
 * comes back as an empty value, a null type or false, which the next step tests before going on.
 */
#include "game/ads/PlexoSdkBinding.h"

#include "platform/core/Reflection.h"
#include "platform/core/Strings.h"

#include <exception>

namespace QLX::Playground
{

namespace
{

namespace R = Engine::Core::Reflection;
using Engine::Core::StringComparison;
namespace Strings = Engine::Core::Strings;

bool IsText(const R::ParameterInfo& p)
{
    // An array parameter carries the name of its element type, so the array flag must be checked
    // too.
    return !p.isArray && p.type == R::kText;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return Strings::Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view word)
{
    return Strings::Contains(text, word, StringComparison::OrdinalIgnoreCase);
}

// The first public instance method of that name whose parameters pass the test.
template <class Test>
const R::MethodInfo* FindInstanceMethod(const R::ReflectedType& type, std::string_view name, Test test)
{
    // Overloads share a name, so the parameter test decides between them. The pointer returned
    // points into the type's own method list and is good only while that type is alive.
    for (const R::MethodInfo& m : type.methods)
        if (!m.isStatic && m.isPublic && m.name == name && test(m.parameters))
            return &m;
    return nullptr;
}

const R::MethodInfo* FindNoArgMethod(const R::ReflectedType& type, std::string_view name)
{
    return FindInstanceMethod(type, name, [](const auto& ps) { return ps.empty(); });
}

// The argument type must match by its exact name; no conversion or base type is considered.
const R::MethodInfo* FindOneArgMethod(const R::ReflectedType& type, std::string_view name, std::string_view argType)
{
    return FindInstanceMethod(
        type, name, [argType](const auto& ps) { return ps.size() == 1 && !ps[0].isArray && ps[0].type == argType; });
}

const R::ReflectedType::Nested* FindNested(const R::ReflectedType& type, std::string_view name)
{
    for (const auto& nested : type.nestedTypes)
        if (nested.name == name)
            return &nested;
    return nullptr;
}

} // namespace

PlexoSdkBinding::PlexoSdkBinding(PlexoAdsSettings settings) : _settings(std::move(settings)) {}

PlexoSdkBinding::Type PlexoSdkBinding::ResolveType(std::string_view typeName) const
{
    return R::Reflector::Find(typeName);
}

PlexoSdkBinding::AdObject PlexoSdkBinding::CreateAdInstance(std::string_view typeName, const std::string& adUnitId)
{
    // A blank ad unit id yields the empty object with id 0, which the other methods treat as no
    // ad.
    if (Strings::IsNullOrWhiteSpace(adUnitId))
        return {};
    Type type = ResolveType(typeName);
    if (!type)
        return {};
    // The empty value says there is no configuration to place, so a constructor taking just the ad
    // unit will do.
    return InstantiateWithAdUnit(type, adUnitId, Value());
}

PlexoSdkBinding::AdObject PlexoSdkBinding::InstantiateWithAdUnit(const Type& type, const std::string& adUnitId,
                                                                 const Value& config)
{
    if (!type)
        return {};
    // Constructors are tried in the order the type lists them. The first whose arguments can be
    // built is the one used, even if it then returns nothing.
    for (const R::ConstructorInfo& constructor : type->constructors)
    {
        if (!constructor.isPublic || !constructor.invoke)
            continue;
        Arguments args;
        if (!TryBuildConstructorArguments(constructor, adUnitId, config, args))
            continue;
        Value instance = constructor.invoke(args);
        if (!instance.has_value())
            return {};
        // Ids start at 1 and only rise, so an object made to replace another never shares its id,
        // and 0 stays free to mean none.
        return AdObject{_nextObjectId++, std::move(instance), type};
    }
    return {};
}

// Fills the parameters from left to right: the ad unit first, then for each later one the
// configuration, its default, or an empty value. For (text, Config, int = 5) a given configuration
// yields {unit, config, 5}; without one, and with Config a reference type, it yields {unit, empty,
// 5}. After a false return args may hold a partial list and must not be used.
bool PlexoSdkBinding::TryBuildConstructorArguments(const R::ConstructorInfo& constructor, const std::string& adUnitId,
                                                   const Value& config, Arguments& args) const
{
    args.clear();
    if (constructor.parameters.empty() || !IsText(constructor.parameters.front()))
        return false;
    args.emplace_back(adUnitId);
    bool configPlaced = false;
    for (std::size_t i = 1; i < constructor.parameters.size(); ++i)
    {
        const R::ParameterInfo& p = constructor.parameters[i];
        // This test comes before the default, because an optional configuration parameter would
        // otherwise take its default and the caller's configuration would be left out. Only the
        // first parameter that accepts it receives it.
        if (config.has_value() && !configPlaced && Accepts(p, config))
        {
            args.push_back(config);
            configPlaced = true;
        }
        else if (p.hasDefault)
            args.push_back(p.defaultValue);
        else if (IsNonNullableValueType(p.type) && !p.isArray)
            return false;
        else
            args.emplace_back();
    }
    // A constructor with no place for a given configuration is refused, so that the settings are
    // not dropped unnoticed. The caller can then try again without one.
    return !config.has_value() || configPlaced;
}

PlexoSdkBinding::AdObject PlexoSdkBinding::CreateBannerAdInstance(const std::string& adUnitId,
                                                                  AdsBannerPosition position,
                                                                  const std::optional<std::string>& placementName)
{
    if (Strings::IsNullOrWhiteSpace(adUnitId))
        return {};
    Type bannerType = ResolveType(BannerTypeName);
    if (!bannerType)
        return {};
    Value config = BuildBannerConfig(bannerType, position, placementName);
    // A configured banner is preferred. If no configuration can be built, or no constructor takes
    // it, the banner is made from the ad unit alone, and then position and placement do not reach
    // the constructor.
    if (config.has_value())
        if (AdObject banner = InstantiateWithAdUnit(bannerType, adUnitId, config))
            return banner;
    return InstantiateWithAdUnit(bannerType, adUnitId, Value());
}

// Goes from the banner type to its nested configuration type and on to the builder nested in that.
// The nested entries hold just names, so each has to be resolved by its full name, and a break in
// the chain gives an empty value.
PlexoSdkBinding::Value PlexoSdkBinding::BuildBannerConfig(const Type& bannerType, AdsBannerPosition position,
                                                          const std::optional<std::string>& placementName) const
{
    if (!bannerType)
        return {};
    const auto* configEntry = FindNested(*bannerType, BannerConfigName);
    Type configType = configEntry ? ResolveType(configEntry->fullName) : nullptr;
    if (!configType)
        return {};
    const auto* builderEntry = FindNested(*configType, BannerConfigBuilderName);
    Type builderType = builderEntry ? ResolveType(builderEntry->fullName) : nullptr;
    if (!builderType)
        return {};

    Value builder;
    // A builder whose constructor throws counts as having no configuration, which leaves the
    // caller its plain constructor. The setters and Build below are outside this guard.
    try
    {
        for (const R::ConstructorInfo& c : builderType->constructors)
        {
            if (c.isPublic && c.parameters.empty() && c.invoke)
            {
                builder = c.invoke({});
                break;
            }
        }
    }
    catch (const std::exception&)
    {
        return {};
    }
    if (!builder.has_value())
        return {};

    // Each setter is optional: where the type, the value or the method is not found, the builder
    // keeps whatever it had for that setting.
    Type positionType = ResolveType(BannerPositionTypeName);
    Value positionValue = ResolvePlatformBannerPosition(positionType, position);
    if (positionType && positionValue.has_value())
        if (const R::MethodInfo* set = FindOneArgMethod(*builderType, "SetPosition", positionType->fullName))
            set->invoke(builder, {positionValue});
    // TryShowBannerAd counts a call of Load as showing the banner, so the banner is asked here to
    // display itself once loaded.
    if (const R::MethodInfo* set = FindOneArgMethod(*builderType, "SetDisplayOnLoad", R::kBool))
        set->invoke(builder, {Value(true)});
    if (placementName && !Strings::IsNullOrWhiteSpace(*placementName))
        if (const R::MethodInfo* set = FindOneArgMethod(*builderType, "SetPlacementName", R::kText))
            set->invoke(builder, {Value(*placementName)});
    const R::MethodInfo* build = FindNoArgMethod(*builderType, "Build");
    if (build == nullptr)
        return {};
    return build->invoke(builder, {});
}

// Turns top or bottom into whatever the SDK uses for positions. For Top, an enumeration of
// BottomLeft, TopLeft and TopRight gives TopLeft, the first name containing the word; one of Left
// and Right has no match and gives its first member, Left.
PlexoSdkBinding::Value PlexoSdkBinding::ResolvePlatformBannerPosition(const Type& bannerPositionType,
                                                                      AdsBannerPosition position) const
{
    if (!bannerPositionType)
        return {};
    const R::ReflectedType& type = *bannerPositionType;
    const bool top = position == AdsBannerPosition::Top;
    const std::string_view word = top ? "Top" : "Bottom";
    if (type.isEnum)
    {
        if (type.enumMembers.empty() || !type.makeEnum)
            return {};
        for (const auto& member : type.enumMembers)
            if (ContainsIgnoreCase(member.name, word))
                return type.makeEnum(member.value);
        return type.makeEnum(type.enumMembers.front().value);
    }
    // The centred name is tried before the search by word, since a field such as TopLeft listed
    // earlier would otherwise win over TopCenter.
    if (Value named = TryGetStaticFieldValue(bannerPositionType, top ? TopCenterName : BottomCenterName);
        named.has_value())
        return named;
    const R::StaticFieldInfo* first = nullptr;
    for (const R::StaticFieldInfo& field : type.staticFields)
    {
        // A position value is a static field of the position type itself; static fields of other
        // types are passed over, also as the fallback.
        if (!field.isPublic || field.type != type.fullName || !field.get)
            continue;
        if (first == nullptr)
            first = &field;
        if (ContainsIgnoreCase(field.name, word))
            return field.get();
    }
    return first != nullptr ? first->get() : Value();
}

PlexoSdkBinding::Value PlexoSdkBinding::TryGetStaticFieldValue(const Type& declaringType,
                                                               std::string_view fieldName) const
{
    if (!declaringType)
        return {};
    // Names are compared without regard to case, but the field must still have the declaring type.
    for (const R::StaticFieldInfo& field : declaringType->staticFields)
        if (field.isPublic && field.get && field.type == declaringType->fullName &&
            EqualsIgnoreCase(field.name, fieldName))
            return field.get();
    return {};
}

bool PlexoSdkBinding::TrySubscribeEvent(const AdObject& target, const Type& declaringType, std::string_view eventName,
                                        Callback callback)
{
    if (!declaringType)
        return false;
    const R::EventInfo* found = nullptr;
    for (const R::EventInfo& e : declaringType->events)
    {
        if (e.name == eventName)
        {
            found = &e;
            break;
        }
    }
    // All of this is checked before anything is attached, so a false return leaves no handler
    // behind and no record.
    if (found == nullptr || Strings::IsNullOrWhiteSpace(found->handlerType) || !found->add)
        return false;
    Value forwarder = BuildForwarder(ResolveType(found->handlerType), std::move(callback));
    if (!forwarder.has_value())
        return false;
    // A static event belongs to no object, so it is attached with an empty instance and recorded
    // below under target 0.
    const Value& instance = found->isStatic ? Value() : target.Instance;
    Value attachment = found->add(instance, forwarder);
    // The attachment returned by add is what remove is given later, so it has to be stored with
    // the same instance.
    _subscriptions.push_back(
        {found->isStatic ? 0 : target.Id, instance, declaringType, found->name, forwarder, std::move(attachment)});
    return true;
}

// The callback only receives a list of arguments. It cannot return a result or write to a
// reference, so handler types that need either are refused.
PlexoSdkBinding::Value PlexoSdkBinding::BuildForwarder(const Type& delegateType, Callback callback) const
{
    if (!delegateType || !delegateType->makeForwarder || delegateType->delegateReturnType != R::kVoid)
        return {};
    for (const R::ParameterInfo& p : delegateType->delegateParameters)
        if (p.byReference)
            return {};
    return delegateType->makeForwarder(std::move(callback));
}

void PlexoSdkBinding::TryClearSubscriptions(const AdObject& target)
{
    // This guard also protects the static events: they are recorded under target 0, and an empty
    // object with id 0 would match them all.
    if (!target)
        return;
    // Walking backwards keeps the erase from skipping entries: with four records, erasing index 2
    // moves index 3 down, and that one has already been visited.
    for (std::size_t i = _subscriptions.size(); i-- > 0;)
    {
        EventSubscription& s = _subscriptions[i];
        if (s.Target != target.Id)
            continue;
        try
        {
            // The record holds just the event's name, so its remove function is looked up again on
            // the declaring type.
            for (const R::EventInfo& e : s.DeclaringType->events)
            {
                if (e.name == s.EventInfo && e.remove)
                {
                    e.remove(s.TargetInstance, s.Attachment);
                    break;
                }
            }
        }
        catch (...)
        {
            // A handler that cannot come off is forgotten all the same.
        }
        _subscriptions.erase(_subscriptions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Takes the first argument that holds a value, whatever its type: {empty, 7, "x"} gives the text
// of 7. With no such argument the message is empty.
std::string PlexoSdkBinding::ExtractMessage(const Arguments& args)
{
    for (const Value& arg : args)
        if (arg.has_value())
            return R::Reflector::ToText(arg);
    return {};
}

// True means that a method of that name was found and called. Its return value is dropped, so true
// says nothing about success.
bool PlexoSdkBinding::TryInvokeNoArgMethod(const AdObject& target, std::string_view methodName) const
{
    if (!target || !target.ObjectType)
        return false;
    const R::MethodInfo* method = FindNoArgMethod(*target.ObjectType, methodName);
    if (method == nullptr)
        return false;
    method->invoke(target.Instance, {});
    return true;
}

// The fallback answers for an SDK object that has no usable IsReady. A missing object is never
// ready, whatever the fallback says.
bool PlexoSdkBinding::TryQueryReady(const AdObject& adObject, bool fallbackReady) const
{
    if (!adObject || !adObject.ObjectType)
        return false;
    const R::MethodInfo* ready = FindNoArgMethod(*adObject.ObjectType, "IsReady");
    if (ready == nullptr || ready->returnType != R::kBool)
        return fallbackReady;
    Value answer = ready->invoke(adObject.Instance, {});
    // The pointer form of any_cast gives null on another type instead of throwing.
    if (const bool* b = std::any_cast<bool>(&answer))
        return *b;
    return fallbackReady;
}

bool PlexoSdkBinding::TryShowAd(const AdObject& adObject, const std::optional<std::string>& placementName) const
{
    if (!adObject || !adObject.ObjectType)
        return false;
    Value answer;
    // The overload taking a placement is preferred, and it gets empty text when there is no
    // placement. The bare one is used only if that overload is absent, and then the placement is
    // lost.
    if (const R::MethodInfo* show = FindOneArgMethod(*adObject.ObjectType, "Show", R::kText))
        answer = show->invoke(adObject.Instance, {Value(placementName.value_or(std::string()))});
    else if (const R::MethodInfo* bare = FindNoArgMethod(*adObject.ObjectType, "Show"))
        answer = bare->invoke(adObject.Instance, {});
    else
        return false;
    // A boolean answer from the SDK is passed on; a Show that returns anything else counts as
    // shown once it has been called.
    if (const bool* b = std::any_cast<bool>(&answer))
        return *b;
    return true;
}

bool PlexoSdkBinding::TryShowBannerAd(const AdObject& bannerAd, const std::optional<std::string>& placementName) const
{
    if (!bannerAd)
        return false;
    // Load is tried first, so Show and the placement given here matter only for a banner type
    // without Load.
    if (TryInvokeNoArgMethod(bannerAd, "Load"))
        return true;
    return TryShowAd(bannerAd, placementName);
}

void PlexoSdkBinding::TryHideBannerAd(const AdObject& bannerAd) const
{
    if (!bannerAd)
        return;
    // Stops at the first method the type has, so an object is destroyed or disposed of only when
    // it cannot be hidden.
    if (!TryInvokeNoArgMethod(bannerAd, "Hide") && !TryInvokeNoArgMethod(bannerAd, "Destroy"))
        TryInvokeNoArgMethod(bannerAd, "Dispose");
}

bool PlexoSdkBinding::TryLoad(const AdObject& adObject) const
{
    return TryInvokeNoArgMethod(adObject, "Load");
}

// Gives blank names a single form, none, and trims the others: " menu " becomes "menu".
std::optional<std::string> PlexoSdkBinding::NormalizePlacementName(std::string_view placementName)
{
    if (Strings::IsNullOrWhiteSpace(placementName))
        return std::nullopt;
    return Strings::Trim(placementName);
}

bool PlexoSdkBinding::TryInitializePlexoSdk(const Type& plexoType) const
{
    if (!plexoType)
        return false;
    // Overloads are tried in listed order and the first of a known shape is called, after which
    // the method returns, so one call here initialises the SDK at most once.
    for (const R::MethodInfo& m : plexoType->methods)
    {
        if (!m.isStatic || !m.isPublic || m.name != InitializeMethod || !m.invoke)
            continue;
        const auto& ps = m.parameters;
        const std::string& key = _settings.AppId;
        if (ps.size() == 1 && IsText(ps[0]))
            m.invoke(Value(), {Value(key)});
        else if (ps.size() == 2 && IsText(ps[0]) && IsText(ps[1]))
            m.invoke(Value(), {Value(key), Value()});
        else if (ps.size() == 2 && IsText(ps[0]) && ps[1].isArray)
            m.invoke(Value(), {Value(key), BuildAdFormats(ResolveType(ps[1].type))});
        else if (ps.size() == 3 && IsText(ps[0]) && IsText(ps[1]) && ps[2].isArray)
            m.invoke(Value(), {Value(key), Value(std::string()), BuildAdFormats(ResolveType(ps[2].type))});
        else
            continue;
        return true;
    }
    return false;
}

// Lists the ad formats to initialise: those with an ad unit in the settings and a member of that
// name in the enumeration. With rewarded and banner units set, the list is Rewarded, then Banner.
PlexoSdkBinding::Value PlexoSdkBinding::BuildAdFormats(const Type& adFormatType) const
{
    if (!adFormatType)
        return Value(Arguments{});
    // Without an enumeration there are no members to pick by name, so the SDK gets an empty array.
    if (!adFormatType->isEnum)
        return adFormatType->makeArray ? adFormatType->makeArray({}) : Value(Arguments{});
    Arguments members;
    const std::pair<const char*, const std::string*> kinds[] = {{"Rewarded", &_settings.RewardedAdUnitId},
                                                                {"Interstitial", &_settings.InterstitialAdUnitId},
                                                                {"Banner", &_settings.BannerAdUnitId}};
    for (const auto& [name, unit] : kinds)
    {
        if (Strings::IsNullOrWhiteSpace(*unit))
            continue;
        if (Value member = ParseEnumValue(adFormatType, name); member.has_value())
            members.push_back(std::move(member));
    }
    // makeArray builds the array in the SDK's own element type; without it the plain list is
    // handed over.
    return adFormatType->makeArray ? adFormatType->makeArray(members) : Value(members);
}

PlexoSdkBinding::Value PlexoSdkBinding::ParseEnumValue(const Type& enumType, std::string_view expectedName) const
{
    if (!enumType || !enumType->isEnum || !enumType->makeEnum)
        return {};
    for (const auto& member : enumType->enumMembers)
        if (EqualsIgnoreCase(member.name, expectedName))
            return enumType->makeEnum(member.value);
    return {};
}

// Tells whether a parameter cannot be left empty. The built-in names are answered without a
// lookup, and a type that cannot be resolved counts as nullable.
bool PlexoSdkBinding::IsNonNullableValueType(const std::string& typeName) const
{
    if (typeName == R::kBool || typeName == R::kInt || typeName == R::kFloat)
        return true;
    if (typeName == R::kText || typeName == R::kObject)
        return false;
    Type type = ResolveType(typeName);
    return type && type->isValueType;
}

bool PlexoSdkBinding::Accepts(const R::ParameterInfo& parameter, const Value& value) const
{
    if (parameter.isArray)
        return false;
    // A plain object parameter takes any value, so a configuration may land there if it comes
    // before a more exact match.
    if (parameter.type == R::kObject)
        return true;
    Type type = ResolveType(parameter.type);
    return type && type->accepts && type->accepts(value);
}

} // namespace QLX::Playground
