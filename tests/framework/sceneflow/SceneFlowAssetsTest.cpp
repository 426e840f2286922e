// The authored framework assets load with every field known.

#include "framework/audio/AudioModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UIModule.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo::SceneFlow
{
namespace
{

// The type registrations come before the load, so that the assets' types and fields are known by
// the time they are read.
TEST(FrameworkAssets, ShippedSettingsAndTablesLoadWithoutWarnings)
{
    Engine::App::TestHost host;
    CoreModule::RegisterTypes();
    SceneFlowModule::RegisterTypes();
    UI::UIModule::RegisterTypes();
    // The settings name the audio catalog.
    Audio::AudioModule::RegisterTypes();
    // Opened after the registrations, so what is judged is the loading itself and the lookups that
    // follow it.
    Engine::Core::Log::ScopedCapture log;

    DIVovoziDozoSettings* settings = DIVovoziDozoSettings::LoadFromResources();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->SceneTransitionOverlayPrefab().Name(), UI::UIModule::OverlayTemplateName);
    // The name alone would match even if no template stood behind it, so the reference must also
    // resolve.
    EXPECT_NE(settings->SceneTransitionOverlayPrefab().Get(), nullptr);
    EXPECT_NE(settings->UiCoreConfig(), nullptr);
    EXPECT_FLOAT_EQ(settings->SceneTransitionOverlayStyle().MinVisibleSeconds(), 0.8f);

    // Checked last, so that messages from resolving the prefab and the configuration count too.
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Warning, ""));
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Error, ""));
}

} // namespace
} // namespace DIVovoziDozo::SceneFlow
