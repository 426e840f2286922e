/*
 * Checks the field lists that types publish through a static Fields() function: order, names and
 * kinds, typed access by address, enum, record and list operations, access by name, method
 * invocation and copying of authored fields. Range, Base and Mover each build their list once in a
 * function-local static, and Mover's list takes in Base's. The tests work on a local Mover, whose
 * layout is chosen so that its Base part does not start where the Mover starts. Tests that go
 * through TypeRegistry register Mover first and then reach it as a plain Object.
 */
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

using namespace Engine::Core;

namespace FieldsTest
{
enum class Shade : uint8_t
{
    Light,
    Dark
};

// Having its own Fields() makes this type a record: a Mover field of type Range reports
// FieldKind::Record and hands out this list through Type().record().
struct Range
{
    float min = 0;
    float max = 1;

    static const FieldList& Fields()
    {
        static const FieldList list = FieldList::Of<Range>().Add("min", &Range::min).Add("max", &Range::max);
        return list;
    }
};

struct Base : Object
{
    int32_t _baseValue = 1;
    int calls = 0;
    void Ping() { ++calls; }

    static const FieldList& Fields()
    {
        // Flagged Named as well as Authored, so the value can be read by name through a Mover. The
        // counter calls is left out of the list and only shows that Ping ran.
        static const FieldList list =
            FieldList::Of<Base>()
                .Add("_baseValue", &Base::_baseValue, FieldFlags::Authored | FieldFlags::Named)
                .Method("Ping", &Base::Ping);
        return list;
    }
};

// The virtual destructor and the data member make this base take up room, which pushes the Base
// part of Mover to a non-zero offset.
struct Other
{
    virtual ~Other() = default;
    double unrelated = 0;
};

// The order of the bases matters: with Other first, a Base or Object pointer to a Mover holds a
// different address from the Mover pointer, and the address test depends on that difference.
struct Mover : Other, Base
{
    float _speed = 2.5f;
    std::string _label = "mover";
    Shade _shade = Shade::Light;
    Range _range;
    std::vector<Range> _ranges;
    std::vector<int32_t> _counts;
    // Listed with Named alone, so it is in the field list but not authored, and CopyAuthored
    // passes over it.
    int64_t _runtimeOnly = 0;
    // These three record the argument of the latest setter call, so the Invoke test can see what
    // arrived. They are not in the field list.
    std::string lastText;
    float lastSpeed = 0;
    Object* lastTarget = nullptr;

    void SetText(const std::string& text) { lastText = text; }
    void SetSpeed(float value) { lastSpeed = value; }
    void SetTarget(Object* target) { lastTarget = target; }

    static const FieldList& Fields()
    {
        // Include comes first, which puts _baseValue at index 0, ahead of Mover's own fields.
        // Fields added without flags, such as _label, are authored but not named: they are copied
        // by CopyAuthored, yet GetField answers nullopt for them.
        static const FieldList list = FieldList::Of<Mover>()
                                          .Include<Base>()
                                          .Add("_speed", &Mover::_speed, FieldFlags::Authored | FieldFlags::Named)
                                          .Add("_label", &Mover::_label)
                                          .Add("_shade", &Mover::_shade)
                                          .Add("_range", &Mover::_range)
                                          .Add("_ranges", &Mover::_ranges)
                                          .Add("_counts", &Mover::_counts)
                                          .Add("_runtimeOnly", &Mover::_runtimeOnly, FieldFlags::Named)
                                          .Method("SetText", &Mover::SetText)
                                          .Method("SetSpeed", &Mover::SetSpeed)
                                          .Method("SetTarget", &Mover::SetTarget);
        return list;
    }
};
} // namespace FieldsTest

using namespace FieldsTest;

TEST(Fields, ListKeepsDeclarationOrderNamesAndKinds)
{
    struct Expected
    {
        const char* name;
        FieldKind kind;
    };
    const Expected expected[] = {
        {"_baseValue", FieldKind::Int32}, {"_speed", FieldKind::Float},       {"_label", FieldKind::String},
        {"_shade", FieldKind::Enum},      {"_range", FieldKind::Record},      {"_ranges", FieldKind::List},
        {"_counts", FieldKind::List},     {"_runtimeOnly", FieldKind::Int64},
    };
    const FieldList& list = Mover::Fields();
    // Methods are not counted: the list holds eight fields although four methods are registered as
    // well. Stopping here on a mismatch also keeps the loop from reading past the end of expected.
    ASSERT_EQ(list.Count(), std::size(expected));
    for (size_t i = 0; i < list.Count(); ++i)
    {
        EXPECT_EQ(list.All()[i].Name(), expected[i].name);
        EXPECT_EQ(list.All()[i].Kind(), expected[i].kind) << expected[i].name;
    }
    EXPECT_FALSE(list.Find("_runtimeOnly")->IsAuthored());
    EXPECT_EQ(list.Find("nope"), nullptr);
}

TEST(Fields, AddressesReachTheMembersThroughBaseOffsets)
{
    Mover mover;
    const FieldList& list = Mover::Fields();
    // The pointer passed in addresses the Base part, which lies behind Other. Cast has to shift it
    // back to the start of the Mover, or the field offsets used below would be applied to the
    // wrong address.
    void* self = list.Cast(static_cast<Base*>(&mover));
    ASSERT_EQ(self, static_cast<void*>(&mover));
    *list.Find("_baseValue")->As<int32_t>(self) = 42;
    EXPECT_EQ(mover._baseValue, 42);
    // As does not convert: asking for a double on a float field gives null.
    EXPECT_EQ(list.Find("_speed")->As<double>(self), nullptr);
    EXPECT_EQ(*list.Find("_speed")->As<float>(self), 2.5f);
}

TEST(Fields, EnumRecordAndListDescriptors)
{
    Mover mover;
    mover._ranges.resize(2);
    mover._ranges[1].max = 9;
    const FieldList& list = Mover::Fields();

    const Field& shade = *list.Find("_shade");
    // The value 1 is Dark, since Light is 0. Shade is one byte wide, so the write has to go
    // through the enum's own accessor and not through an int pointer.
    shade.Type().writeEnum(shade.Address(&mover), 1);
    EXPECT_EQ(mover._shade, Shade::Dark);
    EXPECT_EQ(shade.Type().readEnum(shade.Address(&mover)), 1);

    const Field& range = *list.Find("_range");
    // Offsets in the nested list count from the start of the Range, so it is given the address of
    // _range and not that of the Mover.
    const FieldList& rangeFields = range.Type().record();
    *rangeFields.Find("max")->As<float>(range.Address(&mover)) = 5;
    EXPECT_EQ(mover._range.max, 5);

    const Field& ranges = *list.Find("_ranges");
    // ListOps works on an untyped pointer to the vector itself; element(vector, 1) then gives the
    // address of the second Range, whose max was set to 9 above.
    const ListOps& ops = *ranges.Type().list;
    void* vector = ranges.Address(&mover);
    EXPECT_EQ(ops.size(vector), 2u);
    EXPECT_EQ(ops.elementType().kind, FieldKind::Record);
    EXPECT_EQ(*ops.elementType().record().Find("max")->As<float>(ops.element(vector, 1)), 9);
    // This resizes the real vector from 2 to 3 elements, which may move its storage, so an element
    // address fetched earlier must not be used afterwards.
    ops.resize(vector, 3);
    EXPECT_EQ(mover._ranges.size(), 3u);
    EXPECT_EQ(list.Find("_counts")->Type().list->elementType().kind, FieldKind::Int32);
}

TEST(Fields, NamedAccessAnswersNoneForUnknownOrUnnamedFields)
{
    TypeRegistry::Register<Mover>("FieldsTest.Mover", "FieldsTest");
    Mover mover;
    Object& object = mover;
    EXPECT_EQ(TypeRegistry::GetField<float>(object, "_speed"), 2.5f);
    EXPECT_TRUE(TypeRegistry::SetField<float>(object, "_speed", 4.0f));
    EXPECT_EQ(mover._speed, 4.0f);
    EXPECT_EQ(TypeRegistry::GetField<int32_t>(object, "_baseValue"), 1);
    // Unknown name, wrong type, or a field that is authored but not named.
    EXPECT_EQ(TypeRegistry::GetField<float>(object, "_missing"), std::nullopt);
    EXPECT_EQ(TypeRegistry::GetField<int32_t>(object, "_speed"), std::nullopt);
    EXPECT_EQ(TypeRegistry::GetField<std::string>(object, "_label"), std::nullopt);
    EXPECT_FALSE(TypeRegistry::SetField<std::string>(object, "_label", "x"));
    EXPECT_EQ(mover._label, "mover");
}

TEST(Fields, InvokeCallsRegisteredMethodsWithAConstantArgument)
{
    TypeRegistry::Register<Mover>("FieldsTest.Mover", "FieldsTest");
    Mover mover;
    Base target;
    Object& object = mover;
    // Ping is declared on Base and reaches Mover's list through Include.
    EXPECT_TRUE(TypeRegistry::Invoke(object, "Ping"));
    EXPECT_EQ(mover.calls, 1);
    EXPECT_TRUE(TypeRegistry::Invoke(object, "SetText", std::string("hello")));
    EXPECT_EQ(mover.lastText, "hello");
    // The int 3 is converted to the float parameter and arrives as 3.0f, whereas the bool given to
    // SetText further down is refused.
    EXPECT_TRUE(TypeRegistry::Invoke(object, "SetSpeed", 3));
    EXPECT_EQ(mover.lastSpeed, 3.0f);
    EXPECT_TRUE(TypeRegistry::Invoke(object, "SetTarget", static_cast<Object*>(&target)));
    EXPECT_EQ(mover.lastTarget, &target);
    EXPECT_FALSE(TypeRegistry::Invoke(object, "SetText", true));
    EXPECT_FALSE(TypeRegistry::Invoke(object, "Missing"));
}

TEST(Fields, CopyAuthoredCopiesOnlyAuthoredFields)
{
    Mover source;
    source._speed = 8;
    source._label = "copied";
    source._ranges.resize(1);
    source._runtimeOnly = 99;
    Mover destination;
    // The destination comes first and the source second.
    Mover::Fields().CopyAuthored(&destination, &source);
    EXPECT_EQ(destination._speed, 8);
    EXPECT_EQ(destination._label, "copied");
    EXPECT_EQ(destination._ranges.size(), 1u);
    EXPECT_EQ(destination._runtimeOnly, 0);
}
