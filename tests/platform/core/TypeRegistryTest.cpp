/*
 * Checks the registry that ties C++ types to names, modules, bases, factories and enum names, and
 * that creates objects from those entries. The registry is shared by the process, so tests on the
 * RegistryTest types call RegisterTestTypes first and work alone or in any order; registering
 * again changes nothing. A lookup by name or by C++ type gives a TypeInfo, and Create and IsA then
 * follow the declared bases from there.
 */
#include "platform/core/TypeRegistry.h"
#include "platform/core/Format.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

using namespace Engine::Core;

namespace RegistryTest
{
struct IService
{
    virtual ~IService() = default;
    virtual std::string Describe() const = 0;
};

// Left unregistered, so it serves both as a factory argument and as a type the registry does not
// know.
struct Settings
{
    std::string label;
};

struct Padding
{
    virtual ~Padding() = default;
    int pad = 7;
};

// Padding first so the IService subobject is not at offset zero: upcasts must adjust the pointer.
struct GuestService : Padding, IService
{
    GuestService() = default;
    // A null pointer is accepted and gives the label "none". The label is copied, so the settings
    // need not outlive the service.
    explicit GuestService(const Settings* settings) : label(settings ? settings->label : "none") {}
    std::string Describe() const override { return "guest:" + label; }
    std::string label = "default";
};

// Adds nothing of its own; it puts IService two steps away, so that base lookups have to pass
// through GuestService.
struct DerivedService : GuestService
{
};

// Unnamed is left out of the registration on purpose, which gives the tests a value without a
// name.
enum class Mode
{
    Easy,
    Hard,
    Unnamed = 9
};
} // namespace RegistryTest

namespace
{
using namespace RegistryTest;

void RegisterTestTypes()
{
    TypeRegistry::Register<IService>("RegistryTest.IService", "RegistryTest");
    // The two factories differ by argument list, and Create picks one by the arguments it is
    // given. Only declared bases can be asked for, so both are listed here.
    TypeRegistry::Register<GuestService>("RegistryTest.GuestService", "RegistryTest")
        .Bases<IService, Padding>()
        .Factory()
        .Factory<const Settings*>()
        .ExecutionOrder(-5)
        .SingleInstance();
    TypeRegistry::Register<DerivedService>("RegistryTest.Deep.DerivedService", "RegistryTest.Extra")
        .Bases<GuestService>()
        .Factory();
    TypeRegistry::RegisterEnum<Mode>("RegistryTest.Mode", "RegistryTest", {{"Easy", Mode::Easy}, {"Hard", Mode::Hard}});
}
} // namespace

TEST(TypeRegistry, LookupsByFullNameQualifiedNameAndModule)
{
    RegisterTestTypes();
    const TypeInfo* byName = TypeRegistry::Find("RegistryTest.GuestService");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->shortName, "GuestService");
    EXPECT_EQ(byName->module, "RegistryTest");
    // The text after the comma is the module. It may be left out, but when present it has to
    // match, as the lookup with Elsewhere shows.
    EXPECT_EQ(TypeRegistry::FindQualified("RegistryTest.GuestService, RegistryTest"), byName);
    EXPECT_EQ(TypeRegistry::FindQualified("RegistryTest.GuestService"), byName);
    EXPECT_EQ(TypeRegistry::FindQualified("RegistryTest.GuestService, Elsewhere"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("RegistryTest.Missing"), nullptr);
    EXPECT_EQ(TypeRegistry::FindQualified(""), nullptr);
    EXPECT_EQ(TypeRegistry::Of<GuestService>(), byName);
    EXPECT_TRUE(TypeRegistry::IsModulePresent("RegistryTest.Extra"));
    EXPECT_FALSE(TypeRegistry::IsModulePresent("NoSuchModule"));
}

TEST(TypeRegistry, RegistrationIsIdempotent)
{
    RegisterTestTypes();
    // Counted after a first registration, so the second one must add no type. The base and factory
    // lists must not grow either: both stay at two.
    size_t count = TypeRegistry::All().size();
    RegisterTestTypes();
    EXPECT_EQ(TypeRegistry::All().size(), count);
    EXPECT_EQ(TypeRegistry::Of<GuestService>()->bases.size(), 2u);
    EXPECT_EQ(TypeRegistry::Of<GuestService>()->factories.size(), 2u);
}

TEST(TypeRegistry, FactoriesCreateThroughDeclaredBases)
{
    RegisterTestTypes();
    const TypeInfo& guest = *TypeRegistry::Find("RegistryTest.GuestService");
    // The returned pointer must address the IService part, which lies behind Padding. Without that
    // adjustment, Describe would be called through the wrong virtual table.
    auto plain = TypeRegistry::Create<IService>(guest);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Describe(), "guest:default");
    Settings settings{"cloud"};
    // The cast gives the argument the exact type named in Factory<const Settings*>; &settings on
    // its own is a pointer to non-const.
    auto configured = TypeRegistry::Create<IService>(guest, static_cast<const Settings*>(&settings));
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(configured->Describe(), "guest:cloud");
    // No factory for that signature, or not a declared base.
    EXPECT_EQ(TypeRegistry::Create<IService>(guest, 42), nullptr);
    EXPECT_EQ(TypeRegistry::Create<Settings>(guest), nullptr);
    // A base reached through another registered type.
    const TypeInfo& derived = *TypeRegistry::Of<DerivedService>();
    auto deep = TypeRegistry::Create<IService>(derived);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Describe(), "guest:default");
}

TEST(TypeRegistry, IsAFollowsDeclaredBasesTransitively)
{
    RegisterTestTypes();
    const TypeInfo& derived = *TypeRegistry::Of<DerivedService>();
    EXPECT_TRUE(TypeRegistry::IsA<DerivedService>(derived));
    EXPECT_TRUE(TypeRegistry::IsA<GuestService>(derived));
    EXPECT_TRUE(TypeRegistry::IsA<IService>(derived));
    EXPECT_FALSE(TypeRegistry::IsA<Settings>(derived));
}

TEST(TypeRegistry, NamesForLogs)
{
    RegisterTestTypes();
    DerivedService service;
    // The name comes from the object's dynamic type and not from the interface type of the
    // reference.
    const IService& asInterface = service;
    EXPECT_EQ(TypeRegistry::TypeNameOf(asInterface), "DerivedService");
    EXPECT_EQ(TypeRegistry::FullTypeNameOf(asInterface), "RegistryTest.Deep.DerivedService");
    EXPECT_EQ(TypeRegistry::TypeName<GuestService>(), "GuestService");
    // Unregistered types fall back to the C++ name.
    EXPECT_EQ(TypeRegistry::TypeName<Settings>(), "Settings");
    EXPECT_EQ(TypeRegistry::FullTypeName<Settings>(), "RegistryTest.Settings");
    EXPECT_EQ(TypeRegistry::ExecutionOrderOf(typeid(GuestService)), -5);
    // An unregistered type has execution order 0.
    EXPECT_EQ(TypeRegistry::ExecutionOrderOf(typeid(Settings)), 0);
    EXPECT_TRUE(TypeRegistry::IsSingleInstance(typeid(GuestService)));
}

TEST(TypeRegistry, EnumNamesReachFormat)
{
    RegisterTestTypes();
    EXPECT_EQ(Format("{0}/{1}", Mode::Hard, Mode::Easy), "Hard/Easy");
    // A value without a registered name prints as its number, and D asks for the number even when
    // there is a name.
    EXPECT_EQ(Format("{0}", Mode::Unnamed), "9");
    EXPECT_EQ(Format("{0:D}", Mode::Hard), "1");
    EXPECT_EQ(TypeRegistry::EnumValue(typeid(Mode), "Hard"), 1);
    // Name lookup is case-sensitive.
    EXPECT_EQ(TypeRegistry::EnumValue(typeid(Mode), "hard"), std::nullopt);
}

namespace
{
enum class Speed
{
    Slow,
    Steady,
    Fast,
};
// The position is the value: Slow is 0, Steady 1 and Fast 2. Names must stay in enumerator order,
// without gaps.
constexpr const char* kSpeedNames[] = {"Slow", "Steady", "Fast"};
} // namespace

TEST(TypeRegistry, AnEnumRegisteredFromItsNameListNamesWhatItsNameFunctionNames)
{
    TypeRegistry::RegisterEnum<Speed>("RegistryTest.Speed", "RegistryTest", kSpeedNames);
    for (const Speed value : {Speed::Slow, Speed::Steady, Speed::Fast})
    {
        EXPECT_EQ(TypeRegistry::EnumName(typeid(Speed), static_cast<int64_t>(value)), NameIn(kSpeedNames, value, "?"));
    }
    EXPECT_EQ(TypeRegistry::EnumValue(typeid(Speed), "Fast"), 2);
    // 3 is one past the last name and -1 lies before the first. Both must give the fallback and
    // not read outside the array.
    EXPECT_STREQ(NameIn(kSpeedNames, static_cast<Speed>(3), "?"), "?");
    EXPECT_STREQ(NameIn(kSpeedNames, static_cast<Speed>(-1), "?"), "?");
}
