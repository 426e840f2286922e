/*
 * Runs LibraryEnvironmentApplier on a real board view and checks which colours, positions and log
 * lines come out. A test names the current environment through CurrentEnvironment's provider,
 * shows a level and steps frames; the applier then dresses the library that the view created.
 * Expected colours are read from EnvironmentLooks, which also dressed the catalog during set-up.
 * The provider outlives a single test, and so may edits to the loaded catalog, so both are put
 * back.
 */
#include "BoardViewFixture.h"

#include "game/board/CurrentEnvironment.h"
#include "game/board/LibraryEnvironmentApplier.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/content/EnvironmentLooks.h"

#include "platform/assets/Asset.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Math::Color;
using Engine::World::SceneObject;

namespace
{

// Holds a board view with an applier beside it, both using the same environment catalog.
class EnvironmentApplierTest : public BoardViewTest
{
  protected:
    void SetUp() override
    {
        BoardViewTest::SetUp();
        environments = Engine::Assets::Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
        ASSERT_TRUE(environments);
        // Gives the catalog its looks before the board is built, so that the colours on the
        // renderers can be compared with EnvironmentLooks::For.
        EnvironmentLooks::Dress(*environments);
        BuildBoard();
        view->environmentCatalog = environments;
        auto& holder = SceneObject::Create("Applier");
        // The holder stays inactive until catalog and loader are assigned, so the component first
        // becomes active with both in place.
        holder.SetActive(false);
        applier = holder.AddComponent<LibraryEnvironmentApplier>();
        applier->catalog = environments;
        applier->loader = loader;
        holder.SetActive(true);
    }

    void TearDown() override
    {
        // The provider is global state; left set, it would choose the environment for later tests.
        CurrentEnvironment::SetProvider(nullptr);
        BoardViewTest::TearDown();
    }

    // Needs a library on show and a path below its root that leads to an object with a
    // MeshRenderer, because none of the lookups is checked.
    Color MaterialColour(const char* path) const
    {
        auto* target = view->LibraryInstance()->Transform().FindByPath(path);
        return target->Object().GetComponent<Engine::Render::MeshRenderer>()->Material()->Color();
    }

    Engine::Assets::AssetRef<LibraryEnvironmentCatalog> environments;
    LibraryEnvironmentApplier* applier = nullptr;
};

} // namespace

TEST_F(EnvironmentApplierTest, TheRecordedEnvironmentReskinsTheLibraryAndTheRoom)
{
    // The recorded value may be a number with spaces around it: " 3 " is trimmed and becomes
    // Env_Ghiaccio.
    CurrentEnvironment::SetProvider([] { return std::string(" 3 "); });
    // Created before the level is shown, so that the light is there to be tinted when the
    // environment is applied.
    auto& sun = SceneObject::Create("Directional Light");
    auto* light = sun.AddComponent<Engine::Render::Light>();
    Show(Level(BoardDimensions(2, 1, 6), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER02",
               Books(12, [](int i) { return i / 6; })));
    // The look is applied over frames, not inside Show, so frames must pass before colours are
    // read.
    Step(2);
    const auto& ice = EnvironmentLooks::For("Env_Ghiaccio");
    EXPECT_EQ(MaterialColour("VisualRoot/Base"), ice.carcass);
    EXPECT_EQ(MaterialColour("VisualRoot/SideLeft"), ice.carcass);
    EXPECT_EQ(MaterialColour("Shelves/Shelf_01/Board"), ice.board);
    EXPECT_EQ(light->Color(), ice.light);
}

TEST_F(EnvironmentApplierTest, AnUnknownEnvironmentGetsTheDefaultOne)
{
    CurrentEnvironment::SetProvider([] { return std::string("Env_Nowhere"); });
    Log::ScopedCapture capture;
    Show(TwoByFourLevel());
    Step(2);
    // The resolved field repeats the normalised request even though no such entry exists; only the
    // display name shows that the default entry was used.
    EXPECT_TRUE(capture.Contains("[ENV_LIB] Apply env='Env_Nowhere' resolved='Env_Nowhere' display='Base'"));
    EXPECT_EQ(MaterialColour("VisualRoot/Base"), EnvironmentLooks::For("Env_Base").carcass);
}

TEST_F(EnvironmentApplierTest, AMissingBasePathIsWaitedForThenNamed)
{
    // Points at an object that the library does not have, so the readiness check cannot succeed.
    environments->baseRendererPath = "VisualRoot/Plinth";
    applier->maxFrameWait = 30;
    Log::ScopedCapture capture;
    Show(TwoByFourLevel());
    // Thirty-one checks: one at once, then one a frame.
    Step(29);
    // 30 of the 31 checks are done after 29 steps, so the applier must still be waiting quietly.
    // The next step makes the last check and brings the warning.
    EXPECT_FALSE(capture.Contains("[ENV_LIB] Library not ready"));
    Step(1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[ENV_LIB] Library not ready (missing 'VisualRoot/Plinth')."));
    // Giving up means that nothing is applied, not even the parts that were found.
    EXPECT_FALSE(capture.Contains("[ENV_LIB] Apply env="));
    // Puts the path back, as the catalog asset may be shared with other tests.
    environments->baseRendererPath = "VisualRoot/Base";
}

TEST_F(EnvironmentApplierTest, ShelfOverridesAreOptInAndAllTenShelvesAreDressed)
{
    // Env_Base with a transform override on shelf 0 and a plain material on shelf 1.
    auto& env = environments->environments.front();
    // A copy of all shelf entries, written back at the end of the test.
    const auto saved = env.shelfMaterials;
    env.shelfMaterials[0].overrideTransform = true;
    env.shelfMaterials[0].localPosition = Engine::Math::Vector3(0.0f, 5.0f, 0.0f);
    env.shelfMaterials[0].localScale = Engine::Math::Vector3(1.0f, 1.0f, 1.0f);
    // The tallest library has ten shelves; all ten are dressed.
    Show(Level(BoardDimensions(10, 1, 12), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER10",
               Books(120, [](int i) { return i / 12; })));
    Step(2);
    auto* shelf0 = view->LibraryInstance()->Transform().FindByPath("Shelves/Shelf_00");
    auto* shelf1 = view->LibraryInstance()->Transform().FindByPath("Shelves/Shelf_01");
    EXPECT_EQ(shelf0->LocalPosition().y, 5.0f);
    // Shelf 1 has no override flag, so it must keep its own place in the library while its
    // material is still replaced.
    EXPECT_NE(shelf1->LocalPosition().y, 5.0f);
    EXPECT_EQ(MaterialColour("Shelves/Shelf_09/Board"), EnvironmentLooks::For("Env_Base").board);
    env.shelfMaterials = saved;
}

TEST_F(EnvironmentApplierTest, RequestApplyWithoutALevelIsIgnored)
{
    Log::ScopedCapture capture;
    // No level has been shown, so there is no config to take a library from; the request is
    // dropped with a warning.
    applier->RequestApply();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[ENV_LIB] RequestApply ignored: config not available."));
}

TEST(EnvironmentLooks, EveryEnvironmentHasItsOwnLook)
{
    // Compares each pair once, 300 pairs for 25 looks. Two looks may share one or two colours;
    // only a match of carcass, board and wall together fails.
    for (int a = 0; a < 25; ++a)
        for (int b = a + 1; b < 25; ++b)
        {
            const auto& x = EnvironmentLooks::For(std::to_string(a));
            const auto& y = EnvironmentLooks::For(std::to_string(b));
            EXPECT_FALSE(x.carcass == y.carcass && x.board == y.board && x.wall == y.wall) << a << " " << b;
        }
}
