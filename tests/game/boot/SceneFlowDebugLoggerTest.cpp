/*
 * Checks what the scene-flow logger writes when flow records are published and when the engine
 * loads, switches and unloads scenes. A fixture clears the boot module's static state and brings
 * up a host in the scene Boot; a test then calls Initialize itself, makes something happen inside
 * a log capture and compares the captured lines. Lines tagged [SCENE_FLOW] are compared in full,
 * lines tagged [BOOT_TLM] from their source= part on. The closing test does without the fixture,
 * because there the module has to attach the logger during start-up.
 */
#include "game/boot/SceneFlowDebugLogger.h"
#include "game/boot/GameBootModule.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionFailedEvent.h"
#include "framework/records/SceneTransitionProgressEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using namespace DIVovoziDozo::SceneFlow;
using DIVovoziDozo::EventBus;
using Engine::Core::Log;
using Engine::Core::LogType;

class SceneFlowDebugLoggerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameBootModule::ResetStatics();
        Engine::World::Scenes::Register("Boot", [](Engine::World::Scene&) {});
        Engine::World::Scenes::Register("Main", [](Engine::World::Scene&) {});
        // Boot becomes the active scene, which the expected scene=Boot, ActiveScene=Boot and
        // originScene='Boot' depend on. Main stays unloaded until a test asks for it.
        host.Start("Boot");
        host.Step();
        // Start-up hooks registered by another test may have attached the logger already.
        GameBootModule::ResetStatics();
    }
    void TearDown() override { GameBootModule::ResetStatics(); }

    // Returns the captured entries that begin with the prefix, in the order they were written.
    // rfind with start position 0 can match only at the front, so a tag further inside a text does
    // not count.
    static std::vector<Log::ScopedCapture::Entry> With(const Log::ScopedCapture& log, const std::string& prefix)
    {
        std::vector<Log::ScopedCapture::Entry> out;
        for (const auto& entry : log.Entries())
            if (entry.text.rfind(prefix, 0) == 0)
                out.push_back(entry);
        return out;
    }

    // The part of a trace line after "source=".
    static std::string TraceTail(const std::string& line)
    {
        // The search includes the space, and at + 1 skips just that space, so the result still
        // begins with source=. "[BOOT_TLM] x source=A step=B" gives "source=A step=B". Without a
        // match the whole line comes back, and a failing comparison then shows it.
        const size_t at = line.find(" source=");
        return at == std::string::npos ? line : line.substr(at + 1);
    }

    Engine::App::TestHost host;
};

TEST_F(SceneFlowDebugLoggerTest, EveryFlowRecordWritesItsLogLineAndTraceLine)
{
    SceneFlowDebugLogger::Initialize();
    struct Case
    {
        std::function<void()> publish;
        std::string logLine;
        LogType logType;
        std::string traceTail;
        LogType traceType;
    };
    // The rows pin the text formats: booleans as True and False, progress with two decimals (0.5
    // gives 0.50, 1/3 gives 0.33), and the log type separately for both streams. A failed
    // transition is a warning in both.
    const std::vector<Case> cases = {
        {[] { EventBus::Publish(SceneTransitionRequestEvent(AppState::Home)); }, "[SCENE_FLOW] Request state=Home",
         LogType::Log, "source=SceneFlowDebugLogger step=TRANSITION_REQUEST | targetState=Home", LogType::Log},
        {[]
         { EventBus::Publish(SceneTransitionStartedEvent(AppState::Bootstrap, AppState::Home, "Main", true, false)); },
         "[SCENE_FLOW] Started from=Bootstrap to=Home scene=Main overlay=True cancel=False", LogType::Log,
         "source=SceneFlowDebugLogger step=TRANSITION_STARTED | from=Bootstrap to=Home scene=Main overlay=True "
         "cancel=False",
         LogType::Log},
        {[] { EventBus::Publish(SceneTransitionProgressEvent(AppState::Gameplay, 0.5f)); },
         "[SCENE_FLOW] Progress to=Gameplay value=0.50", LogType::Log,
         "source=SceneFlowDebugLogger step=TRANSITION_PROGRESS | to=Gameplay value=0.50", LogType::Log},
        {[] { EventBus::Publish(SceneTransitionProgressEvent(AppState::Gameplay, 1.0f / 3.0f)); },
         "[SCENE_FLOW] Progress to=Gameplay value=0.33", LogType::Log,
         "source=SceneFlowDebugLogger step=TRANSITION_PROGRESS | to=Gameplay value=0.33", LogType::Log},
        {[] { EventBus::Publish(SceneTransitionCompletedEvent(AppState::Home, Engine::World::Scenes::Active())); },
         "[SCENE_FLOW] Completed to=Home scene=Boot loaded=True", LogType::Log,
         "source=SceneFlowDebugLogger step=TRANSITION_COMPLETED | to=Home scene=Boot loaded=True", LogType::Log},
        {[] { EventBus::Publish(SceneTransitionFailedEvent(AppState::Home, AppState::Map, "Cancelled", true)); },
         "[SCENE_FLOW] Failed from=Home to=Map reason=Cancelled cancel=True", LogType::Warning,
         "source=SceneFlowDebugLogger step=TRANSITION_FAILED | from=Home to=Map reason=Cancelled cancel=True",
         LogType::Warning},
        {[] { EventBus::Publish(SceneReadyEvent(AppState::Home, false)); },
         "[SCENE_FLOW] Ready state=Home timeout=False", LogType::Log,
         "source=SceneFlowDebugLogger step=SCENE_READY | state=Home", LogType::Log},
        // A timed-out wait is a warning in the trace but an info line in the log.
        {[] { EventBus::Publish(SceneReadyEvent(AppState::Gameplay, true)); },
         "[SCENE_FLOW] Ready state=Gameplay timeout=True", LogType::Log,
         "source=SceneFlowDebugLogger step=SCENE_READY_TIMEOUT | state=Gameplay", LogType::Warning},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps the lines of Initialize and of earlier cases out of the
        // counts.
        Log::ScopedCapture log;
        c.publish();
        const auto flow = With(log, "[SCENE_FLOW]");
        const auto trace = With(log, "[BOOT_TLM]");
        // These stop the test before flow[0] and trace[0] would index an empty vector; a count of
        // two would mean that a record was handled twice.
        ASSERT_EQ(flow.size(), 1u) << c.logLine;
        ASSERT_EQ(trace.size(), 1u) << c.logLine;
        EXPECT_EQ(flow[0].text, c.logLine);
        EXPECT_EQ(flow[0].type, c.logType) << c.logLine;
        EXPECT_EQ(TraceTail(trace[0].text), c.traceTail);
        EXPECT_EQ(trace[0].type, c.traceType) << c.traceTail;
    }
}

TEST_F(SceneFlowDebugLoggerTest, EngineSceneEventsAreLoggedWithNamesAndMode)
{
    SceneFlowDebugLogger::Initialize();
    Log::ScopedCapture log;
    Engine::World::Scenes::LoadAsync("Main", Engine::World::LoadSceneMode::Additive);
    host.Step(3);
    Engine::World::Scene main = Engine::World::Scenes::FindLoaded("Main");
    ASSERT_TRUE(main.IsLoaded());
    // The switch comes before the unload so that it is logged as its own change from Boot to Main;
    // the expected lists below hold the three events in this order.
    Engine::World::Scenes::SetActive(main);
    Engine::World::Scenes::UnloadAsync(Engine::World::Scenes::FindLoaded("Boot"));
    host.Step(3);

    // Whole sequences are compared, so an extra line, a missing one or a changed order fails the
    // test just as a wrong text does.
    std::vector<std::string> flow;
    for (const auto& entry : With(log, "[SCENE_FLOW]"))
        flow.push_back(entry.text);
    std::vector<std::string> trace;
    for (const auto& entry : With(log, "[BOOT_TLM]"))
        trace.push_back(TraceTail(entry.text));
    const std::vector<std::string> expectedFlow = {
        "[SCENE_FLOW] SceneLoaded name=Main mode=Additive",
        "[SCENE_FLOW] ActiveSceneChanged from=Boot to=Main",
        "[SCENE_FLOW] SceneUnloaded name=Boot",
    };
    const std::vector<std::string> expectedTrace = {
        "source=SceneFlowDebugLogger step=SCENE_LOADED | name=Main mode=Additive",
        "source=SceneFlowDebugLogger step=ACTIVE_SCENE_CHANGED | from=Boot to=Main",
        "source=SceneFlowDebugLogger step=SCENE_UNLOADED | name=Boot",
    };
    EXPECT_EQ(flow, expectedFlow);
    EXPECT_EQ(trace, expectedTrace);
}

TEST_F(SceneFlowDebugLoggerTest, InitializingTwiceSubscribesOnce)
{
    Log::ScopedCapture log;
    SceneFlowDebugLogger::Initialize();
    SceneFlowDebugLogger::Initialize();
    EXPECT_TRUE(SceneFlowDebugLogger::IsInitialized());
    const auto init = With(log, "[SCENE_FLOW] Logger initialized.");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].text, "[SCENE_FLOW] Logger initialized. ActiveScene=Boot");
    // The first trace line of the run is the session line, opened by the logger itself.
    const auto trace = With(log, "[BOOT_TLM]");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(TraceTail(trace[0].text), "source=SceneFlowDebugLogger step=SESSION_CREATED | originScene='Boot'");
    EXPECT_EQ(TraceTail(trace[1].text), "source=SceneFlowDebugLogger step=LOGGER_INITIALIZED | activeScene=Boot");

    // Dropping the start-up lines leaves just the reaction to one request. A second subscription
    // would show here as two lines per stream.
    log.Clear();
    EventBus::Publish(SceneTransitionRequestEvent(AppState::Map));
    EXPECT_EQ(With(log, "[SCENE_FLOW] Request").size(), 1u);
    EXPECT_EQ(With(log, "[BOOT_TLM]").size(), 1u);
}

TEST(SceneFlowDebugLoggerModule, TheModuleAttachesTheLoggerAfterTheFirstScene)
{
    GameBootModule::ResetStatics();
    GameBootModule::RegisterTypes();
    Engine::World::Scenes::Register("Boot", [](Engine::World::Scene&) {});
    Log::ScopedCapture log;
    {
        // The inner block ends the host before the counting, while the capture outside it still
        // holds the lines written until then.
        Engine::App::TestHost host;
        host.Start("Boot");
        host.Step(2);
        EXPECT_TRUE(SceneFlowDebugLogger::IsInitialized());
    }
    size_t initialized = 0;
    // The full text is matched, scene name included, so a logger attached before Boot was active
    // would not be counted.
    for (const auto& entry : log.Entries())
        initialized += entry.text == "[SCENE_FLOW] Logger initialized. ActiveScene=Boot" ? 1 : 0;
    EXPECT_EQ(initialized, 1u);
    GameBootModule::ResetStatics();
}

} // namespace
} // namespace QLX::Playground
