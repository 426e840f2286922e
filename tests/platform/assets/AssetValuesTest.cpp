/*
 * Checks how asset fields of engine value types are read from JSON. Looks names its fields for the
 * reader, the fixture points Resources at a temporary folder, and LoadText writes a small asset
 * file there and loads it back. One test covers the accepted forms of each value; the other feeds
 * in values of the wrong shape and expects one logged error and an untouched default for each.
 */
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Templates.h"
#include "platform/io/File.h"
#include "platform/math/Color.h"
#include "platform/math/Curve.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "tests/platform/io/TempFolder.h"

#include <gtest/gtest.h>

namespace Engine::Assets
{
namespace
{

using Core::FieldList;
using Core::LogType;

// Carries the value types under test. The non-zero starting values, such as offset (1, 2) and the
// white colours, make a kept default distinguishable from a zeroed field.
class Looks : public Asset
{
  public:
    Math::Vector2 offset{1.0f, 2.0f};
    Math::Vector3 position;
    Math::Quaternion rotation;
    Math::Rect area;
    Math::Color tint = Math::Color::White();
    Math::Color shade = Math::Color::White();
    Math::Curve fade;
    World::TemplateRef prefab;

    static const FieldList& Fields()
    {
        // Built once, on the first call. The string given to Add is the key looked up in the JSON
        // and the name quoted in error messages.
        static const FieldList list = FieldList::Of<Looks>()
                                          .Add("offset", &Looks::offset)
                                          .Add("position", &Looks::position)
                                          .Add("rotation", &Looks::rotation)
                                          .Add("area", &Looks::area)
                                          .Add("tint", &Looks::tint)
                                          .Add("shade", &Looks::shade)
                                          .Add("fade", &Looks::fade)
                                          .Add("prefab", &Looks::prefab);
        return list;
    }
};

struct AssetValuesFixture : ::testing::Test
{
    AssetValuesFixture()
    {
        RegisterAssetType<Looks>("Tests.Assets.Looks", "Tests.Assets");
        World::Templates::Register("Book", [](World::SceneObject&) {});
        Resources::ResetForTests();
        // temp is initialised before this body and outlives the destructor body, so the folder
        // exists for as long as Resources may read from it.
        Resources::SetRoot(temp.Path());
    }
    ~AssetValuesFixture() override
    {
        Resources::ResetForTests();
        World::MainThread::Drain();
    }

    // members is pasted straight after the type entry, so it must be empty or begin with a comma.
    // For example, ,"tint":[1,1] gives {"$type":"Tests.Assets.Looks","tint":[1,1]}.
    AssetRef<Looks> LoadText(const std::string& name, const std::string& members)
    {
        IO::File::WriteAllText(temp / (name + ".json"), R"({"$type":"Tests.Assets.Looks")" + members + "}");
        return Resources::Load<Looks>(name);
    }

    IO::Testing::TempFolder temp;
};

TEST_F(AssetValuesFixture, VectorsColoursCurvesAndTemplatesReadTheirAuthoredForms)
{
    Core::Log::ScopedCapture log;
    // A curve key is [time, value] with optional in and out tangents. [0,1] therefore gets
    // tangents of 0, while [0.5,0.25,-1,-1] sets both to -1. Colours take either an array, with
    // alpha 1 when left out, or a hex string.
    const auto looks = LoadText("Looks", R"(,"position":[5,5,-8],"rotation":{"x":0,"y":0.5,"z":0,"w":0.5},)"
                                         R"("area":[0,0,1080,1920],"tint":[1,0.5,0.25],"shade":"#33669980",)"
                                         R"("fade":{"keys":[[0,1],[0.5,0.25,-1,-1]]},"prefab":{"$template":"Book"})");
    ASSERT_TRUE(looks);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(looks->offset.x, 1.0f) << "not mentioned: default kept";
    EXPECT_EQ(looks->position.x, 5.0f);
    EXPECT_EQ(looks->position.z, -8.0f);
    EXPECT_EQ(looks->rotation.y, 0.5f);
    EXPECT_EQ(looks->rotation.w, 0.5f);
    EXPECT_EQ(looks->area.height, 1920.0f);
    EXPECT_EQ(looks->tint.g, 0.5f);
    EXPECT_EQ(looks->tint.a, 1.0f) << "alpha is optional";
    EXPECT_EQ(looks->shade.ToHexRGBA(), "33669980");
    ASSERT_EQ(looks->fade.Length(), 2u);
    EXPECT_EQ(looks->fade.Keys()[1].value, 0.25f);
    EXPECT_EQ(looks->fade.Keys()[1].inTangent, -1.0f);
    EXPECT_EQ(looks->fade.Keys()[0].outTangent, 0.0f);
    EXPECT_EQ(looks->prefab.Name(), "Book");
}

TEST_F(AssetValuesFixture, ValuesThatDoNotFitAreLoggedAndKeepTheirDefaults)
{
    struct Case
    {
        const char* members;
        const char* field;
    };
    // Most cases have the wrong element count or JSON kind. The first prefab case is well formed
    // but names a template that is not registered, and the last lacks the $template wrapper; both
    // leave the reference unset.
    const Case kCases[] = {
        {R"(,"position":[1,2])", "position"},
        {R"(,"position":[1,2,3,4])", "position"},
        {R"(,"position":{"x":1,"y":"2","z":3})", "position"},
        {R"(,"offset":"1,2")", "offset"},
        {R"(,"tint":"#12345")", "tint"},
        {R"(,"tint":[1,1])", "tint"},
        {R"(,"fade":{"keys":[[0]]})", "fade"},
        {R"(,"fade":[[0,1]])", "fade"},
        {R"(,"prefab":{"$template":"NoSuchTemplate"})", "prefab"},
        {R"(,"prefab":"Book")", "prefab"},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.members);
        Core::Log::ScopedCapture log;
        // Each case gets its own file name, because Resources hands back the instance it already
        // has when a name is loaded twice.
        const auto looks = LoadText("Bad" + std::to_string(n++), c.members);
        ASSERT_TRUE(looks);
        // Exactly one error is expected even where several parts are wrong, as in a curve key
        // without its value. The asset itself still loads.
        EXPECT_EQ(log.Count(LogType::Error), 1u);
        EXPECT_TRUE(log.Contains(LogType::Error, std::string("field '") + c.field + "'"));
        const Looks defaults;
        EXPECT_EQ(looks->position.x, defaults.position.x);
        EXPECT_EQ(looks->offset.y, defaults.offset.y);
        EXPECT_EQ(looks->tint.r, 1.0f);
        EXPECT_EQ(looks->fade.Length(), 0u);
        EXPECT_FALSE(looks->prefab.IsSet());
    }
}

} // namespace
} // namespace Engine::Assets
