/*
 * Exercises a reference-counted switch that turns UI event systems and their pointer modules off
 * while a reference is held and puts the recorded states back when the last one goes. The count
 * and the records are static, so the fixture clears them before and after each test. The tests
 * build event systems in a running scene, take and give back references, and read the Enabled
 * flags in between.
 */
#include "game/ads/AdsVantorInputBlocker.h"

#include "platform/app/TestHost.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

namespace QLX::Playground
{
namespace
{

using Engine::UI::StandalonePointerModule;
using Engine::UI::UiEventSystem;
using Engine::World::SceneObject;

class AdsVantorInputBlockerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::World::Scenes::Register("BlockerScene", [](Engine::World::Scene&) {});
        host.Start("BlockerScene");
        host.Step();
        AdsVantorInputBlocker::ResetForTests();
    }
    void TearDown() override { AdsVantorInputBlocker::ResetForTests(); }

    // Borrowed pointers to components that live on a scene object. module stays null when the
    // object is built without one, so a test that reads it has to keep withModule true.
    struct Input
    {
        UiEventSystem* events = nullptr;
        StandalonePointerModule* module = nullptr;
    };
    static Input MakeEventSystem(const char* name, bool enabled = true, bool withModule = true)
    {
        SceneObject& object = SceneObject::Create(name);
        Input input;
        input.events = object.AddComponent<UiEventSystem>();
        if (withModule)
            input.module = object.AddComponent<StandalonePointerModule>();
        // Only the event system takes the enabled argument. The module keeps its own default, so a
        // system made with false still has a module that must come back enabled after a block.
        input.events->SetEnabled(enabled);
        return input;
    }

    Engine::App::TestHost host;
};

TEST_F(AdsVantorInputBlockerTest, TheFirstReferenceSwitchesInputOffAndTheLastGivesItBack)
{
    Input main = MakeEventSystem("EventSystem");
    Input second = MakeEventSystem("Second");

    AdsVantorInputBlocker::Acquire();
    EXPECT_TRUE(AdsVantorInputBlocker::IsBlocked());
    EXPECT_FALSE(main.events->Enabled());
    EXPECT_FALSE(main.module->Enabled());
    EXPECT_FALSE(second.events->Enabled());

    // The count goes 1, 2, 1 here. The inner release must restore nothing, because a holder is
    // still counting on input being off.
    AdsVantorInputBlocker::Acquire();
    AdsVantorInputBlocker::Release();
    EXPECT_TRUE(AdsVantorInputBlocker::IsBlocked()) << "one reference is still held";
    EXPECT_EQ(AdsVantorInputBlocker::ReferenceCount(), 1);
    EXPECT_FALSE(main.events->Enabled());

    AdsVantorInputBlocker::Release();
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
    EXPECT_TRUE(main.events->Enabled());
    EXPECT_TRUE(main.module->Enabled());
    EXPECT_TRUE(second.events->Enabled());
}

TEST_F(AdsVantorInputBlockerTest, AnUnmatchedReleaseDoesNoHarm)
{
    Input main = MakeEventSystem("EventSystem");
    // Releases at a count of 0 have to leave it at 0. If they took it to -2, the next Acquire
    // would only reach -1 and the pairing below would break.
    AdsVantorInputBlocker::Release();
    AdsVantorInputBlocker::Release();
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
    EXPECT_EQ(AdsVantorInputBlocker::ReferenceCount(), 0);

    // A later block still needs exactly one release.
    AdsVantorInputBlocker::Acquire();
    EXPECT_FALSE(main.events->Enabled());
    AdsVantorInputBlocker::Release();
    EXPECT_TRUE(main.events->Enabled());
}

TEST_F(AdsVantorInputBlockerTest, StatesBeforeTheBlockComeBackAsTheyWere)
{
    Input disabled = MakeEventSystem("DisabledByGame", false);
    Input inactive = MakeEventSystem("OnInactiveObject");
    inactive.events->Object().SetActive(false);
    Input doomed = MakeEventSystem("Doomed");

    AdsVantorInputBlocker::Acquire();
    EXPECT_FALSE(inactive.events->Enabled()) << "inactive objects are included";
    // The recorded state now belongs to an object that is gone, and the final Release has to skip
    // it. The step gives the destruction a frame to take effect.
    Engine::World::Destroy(doomed.events->Object());
    host.Step();
    // Made while the block is held: left alone.
    Input late = MakeEventSystem("Late");
    // Switched off by hand so that a Release which enabled all event systems, rather than
    // replaying its own records, would be noticed.
    late.events->SetEnabled(false);
    AdsVantorInputBlocker::Release();

    EXPECT_FALSE(disabled.events->Enabled()) << "disabled by the game before the block";
    EXPECT_TRUE(disabled.module->Enabled());
    EXPECT_TRUE(inactive.events->Enabled());
    EXPECT_FALSE(late.events->Enabled());
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
}

TEST_F(AdsVantorInputBlockerTest, CacheAndDisableKeepsTheFirstRecordedState)
{
    Input main = MakeEventSystem("EventSystem", true, false);
    AdsVantorInputBlocker::Acquire();
    // Already off and recorded as on: a second record must not overwrite it with "off".
    AdsVantorInputBlocker::CacheAndDisable(main.events);
    AdsVantorInputBlocker::CacheAndDisable(nullptr);
    AdsVantorInputBlocker::Release();
    EXPECT_TRUE(main.events->Enabled());
}

} // namespace
} // namespace QLX::Playground
