// The sample's authored settings, flow table and screen table load cleanly and name what the scenes build.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "framework/ui/UICoreConfig.h"
#include "platform/core/Log.h"
#include "platform/engine/Templates.h"

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using SceneFlow::AppState;
using SceneFlow::SceneFlowConfig;

TEST_F(SampleWorld, TheSamplesAssetsLoadWithoutWarningsAndNameItsScenesAndScreens)
{
    // SetUp pointed the resource root at an empty folder in the host's data folder. This test
    // needs the authored files, so it moves the root before anything is loaded.
    Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
    // Opened before the first Load, so that warnings raised while the assets are read are caught
    // as well.
    Engine::Core::Log::ScopedCapture log;
    auto* sample = Engine::Assets::Resources::Load<DIVovoziDozoSettings>(SampleModule::SettingsResource).Get();
    ASSERT_NE(sample, nullptr);
    SceneFlowConfig* flow = sample->SceneFlowConfigOverride();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->InitialState(), AppState::MainMenu);
    // All eight states must share the one main scene; a state added to this list has to name it
    // too.
    for (AppState state : {AppState::MainMenu, AppState::Home, AppState::Gameplay, AppState::Map, AppState::PreLevel,
                           AppState::Shop, AppState::Collections, AppState::Inbox})
    {
        // Fatal, because the next line dereferences the same result.
        ASSERT_NE(flow->FindState(state), nullptr) << SceneFlow::AppStateName(state);
        EXPECT_EQ(flow->FindState(state)->sceneName, SampleModule::MainScene) << SceneFlow::AppStateName(state);
    }
    UI::UICoreConfig* screens = sample->UiCoreConfig();
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->Screens().size(), 9u);
    // A null prefab here means that the entry's reference did not resolve; the entry's id is
    // printed to show which one.
    for (const UI::UIScreenEntry& entry : screens->Screens())
        EXPECT_NE(entry._prefab.Get(), nullptr) << entry.Id();
    UI::UIScreenEntry hud;
    // The entry is filled through the second argument, so it is read only once the lookup has
    // succeeded.
    ASSERT_TRUE(screens->TryGetScreenForState(AppState::Gameplay, hud));
    EXPECT_EQ(hud.Id(), "hud");
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Warning, ""));
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Error, ""));
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
