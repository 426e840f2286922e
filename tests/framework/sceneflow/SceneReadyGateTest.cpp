/*
 * Checks that a SceneReadyGate hides a scene's renderer, canvas and raycaster when it is enabled
 * and shows them again once the scene is ready. The fixture starts a small scene whose builder
 * stores pointers to the components, then AddGate puts a configured gate into it. Readiness
 * arrives either by a direct MarkReady call or as a SceneReadyEvent on the bus, and the tests
 * compare the components' enabled flags with the recorded Ready lines.
 */
#include "framework/sceneflow/SceneReadyGate.h"

#include "SceneFlowTestSupport.h"

#include "framework/records/SceneReadyEvent.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRaycaster.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo::SceneFlow
{
namespace
{

using namespace Testing;
using Engine::World::SceneObject;

class SceneReadyGateTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ResetFrameworkStatics();
        // The active gate is static, so it is cleared before and after each test.
        SceneReadyGate::ResetState();
        Engine::World::Scenes::Register("GateScene",
                                        [this](Engine::World::Scene&)
                                        {
                                            auto& world = SceneObject::Create("World");
                                            renderer = world.AddComponent<Engine::Render::MeshRenderer>();
                                            auto& ui = SceneObject::Create("UI");
                                            canvas = ui.AddComponent<Engine::UI::Canvas>();
                                            raycaster = ui.AddComponent<Engine::UI::UiRaycaster>();
                                            // Disabled before a gate exists, this canvas shows
                                            // whether a reveal wrongly turns on something the gate
                                            // did not hide.
                                            auto& off = SceneObject::Create("OffCanvas", ui);
                                            offCanvas = off.AddComponent<Engine::UI::Canvas>();
                                            offCanvas->SetEnabled(false);
                                        });
        // The builder fills the component pointers, so the scene has to be up before a test reads
        // them or adds a gate.
        host.Start("GateScene");
        host.Step();
        recorder = std::make_unique<FlowRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        SceneReadyGate::ResetState();
        ResetFrameworkStatics();
    }

    // The object is inactive while the gate is added, so the gate is not enabled before its states
    // are set. Switching the object on enables it, and the scene is hidden by the time this
    // returns.
    SceneReadyGate* AddGate(AppState state, std::vector<AppState> additional = {})
    {
        auto& object = SceneObject::Create("Gate");
        object.SetActive(false);
        auto* gate = object.AddComponent<SceneReadyGate>();
        gate->_state = state;
        gate->_additionalStates = std::move(additional);
        object.SetActive(true);
        return gate;
    }

    // Both checks are false when only some components are enabled, so neither is the opposite of
    // the other. The canvas that starts disabled is in neither.
    bool AllShown() const { return renderer->Enabled() && canvas->Enabled() && raycaster->Enabled(); }
    bool AllHidden() const { return !renderer->Enabled() && !canvas->Enabled() && !raycaster->Enabled(); }

    Engine::App::TestHost host;
    std::unique_ptr<FlowRecorder> recorder;
    // The scene's objects own the components behind these pointers. After a test destroys the
    // renderer, neither AllShown nor AllHidden may be called.
    Engine::Render::MeshRenderer* renderer = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
    Engine::UI::Canvas* offCanvas = nullptr;
    Engine::UI::UiRaycaster* raycaster = nullptr;
};

// Home is given both as the main and as an additional state, yet it is announced once: the lines
// are Home and Map.
TEST_F(SceneReadyGateTest, HidesTheSceneUntilReadyAndRestoresExactlyWhatItHid)
{
    SceneReadyGate* gate = AddGate(AppState::Home, {AppState::Home, AppState::Map});
    EXPECT_TRUE(AllHidden());
    EXPECT_EQ(SceneReadyGate::Active(), gate);

    gate->MarkReady();
    EXPECT_TRUE(AllShown());
    EXPECT_FALSE(offCanvas->Enabled()) << "a canvas disabled beforehand stays disabled";
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"Ready Home", "Ready Map"}));

    gate->MarkReady();
    EXPECT_EQ(recorder->lines.size(), 2u) << "one-shot";
}

// A record for Shop, which is not among the gate's states, changes nothing. One for the additional
// state Map is enough to reveal, even when it reports a timeout, and the gate adds no Ready record
// of its own.
TEST_F(SceneReadyGateTest, ReadyRecordsFromTheBusRevealOnlyForItsStates)
{
    SceneReadyGate* gate = AddGate(AppState::Home, {AppState::Map});
    EventBus::Publish(SceneReadyEvent(AppState::Shop, false));
    EXPECT_TRUE(AllHidden());
    EXPECT_FALSE(gate->IsReady());

    EventBus::Publish(SceneReadyEvent(AppState::Map, true));
    EXPECT_TRUE(AllShown());
    EXPECT_TRUE(gate->IsReady());
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"Ready Shop", "Ready Map (timeout)"}));
}

// Enabling a gate normally hides the scene, so one that is already ready must skip that step.
TEST_F(SceneReadyGateTest, EnablingAgainAfterReadyKeepsTheSceneVisible)
{
    SceneReadyGate* gate = AddGate(AppState::Home);
    gate->MarkReady();
    gate->SetEnabled(false);
    gate->SetEnabled(true);
    EXPECT_TRUE(AllShown());
}

// The reveal goes by how each component stands at that moment. The renderer is already on and
// stays on; the raycaster was switched on and off again, so it looks as the gate left it and is
// turned on.
TEST_F(SceneReadyGateTest, RevealLeavesAloneWhatOtherCodeSwitchedMeanwhile)
{
    SceneReadyGate* gate = AddGate(AppState::Home);
    // Other code turns the raycaster on and off again in between (a modal that restored its own record).
    raycaster->SetEnabled(true);
    raycaster->SetEnabled(false);
    renderer->SetEnabled(true);
    gate->MarkReady();
    EXPECT_TRUE(renderer->Enabled());
    EXPECT_TRUE(raycaster->Enabled()) << "still off as the gate left it, so the gate turns it on";
}

// Disabling a gate that is not the active one leaves Active() alone. Disabling the active one
// yields null here, as the first gate is already disabled.
TEST_F(SceneReadyGateTest, ActiveFollowsTheMostRecentlyEnabledGate)
{
    SceneReadyGate* first = AddGate(AppState::Home);
    SceneReadyGate* second = AddGate(AppState::Map);
    EXPECT_EQ(SceneReadyGate::Active(), second);
    first->SetEnabled(false);
    EXPECT_EQ(SceneReadyGate::Active(), second);
    second->SetEnabled(false);
    EXPECT_EQ(SceneReadyGate::Active(), nullptr);
}

// The gate hid the renderer before it was destroyed. The reveal must pass over it and still reach
// the canvas.
TEST_F(SceneReadyGateTest, HiddenComponentDestroyedBeforeTheRevealIsSkipped)
{
    SceneReadyGate* gate = AddGate(AppState::Home);
    Engine::World::DestroyNow(*renderer);
    gate->MarkReady();
    EXPECT_TRUE(canvas->Enabled());
}

} // namespace
} // namespace DIVovoziDozo::SceneFlow
