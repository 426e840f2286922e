/*
 * Gives each sample test a fresh world and the tools to drive it. SampleWorld clears the
 * framework's process-wide state, points the resources at an empty folder and sets up the locales
 * before a test, then clears the state again afterwards. Tests open a scene with StartEmptyScene,
 * or start the host themselves, and then move time on with Settle or RunUntilDone, since nothing
 * advances unless the host is stepped. Controls stands in for a HUD screen and is lent to a driver
 * once that driver exists. Rms and RenderRms turn mixer output into one loudness figure that a
 * test can compare.
 */
#pragma once

// A clean world for the sample's tests: the test host (fresh data folder, preferences and cloud), every framework
// registration the sample uses, no resources unless a test writes them, and helpers to run the driver.

#include "framework/audio/AudioModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sample/CoreSandboxDriver.h"
#include "framework/sample/SampleModule.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/services/ServicesModule.h"
#include "framework/ui/UIModule.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DIVovoziDozo::Samples::Testing
{

// Root mean square: the square root of the mean of the squared samples. For {3, 4} that is sqrt((9
// + 16) / 2), about 3.54. An empty buffer gives 0 instead of a division by zero.
inline float Rms(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0f;
    // Summed in double so that many small squares are not lost to float rounding.
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// 20 ms of what the mixer renders, after two chunks that let a changed gain settle.
inline float RenderRms()
{
    Engine::Audio::AudioMixer::Render(128);
    // One fiftieth of a second: at a rate of 48000 this asks for 960.
    return Rms(Engine::Audio::AudioMixer::Render(Engine::Audio::AudioMixer::SampleRate() / 50));
}

class SampleWorld : public testing::Test
{
  protected:
    // The order matters. The statics are cleared before types are registered, the folder exists
    // before it becomes the resource root, and the locales are added after the localization reset,
    // which would otherwise undo them.
    void SetUp() override
    {
        Reset();
        SampleModule::RegisterTypes();
        resources = host.DataFolder() + "/Resources";
        std::filesystem::create_directories(resources);
        Engine::Assets::Resources::SetRoot(resources);
        Engine::L10n::Localization::ResetForTests();
        SampleModule::EnsureLocales();
    }

    // The host is a member and is destroyed only after TearDown, so the statics are cleared while
    // it still exists. Clearing here as well as in SetUp keeps this test's state from reaching
    // suites that do not use this fixture.
    void TearDown() override
    {
        Reset();
        Engine::L10n::Localization::ResetForTests();
    }

    // Covers state that outlives a single test in the same process. A framework module with
    // statics of its own needs a line here if the sample uses it, or one test's services and
    // subscriptions could show up in the next.
    static void Reset()
    {
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        CoreModule::ResetStatics();
        SceneFlow::SceneFlowModule::ResetStatics();
        UI::UIModule::ResetStatics();
        Audio::AudioModule::ResetStatics();
        Services::ServicesModule::ResetStatics();
        SampleModule::ResetStatics();
        DIVovoziDozoSettings::SetActive(nullptr);
    }

    // The name may contain subfolders, which are created as needed. An existing file is replaced,
    // and the temporary stream closes at the end of its statement, so the text is in the file when
    // the method returns.
    void WriteResource(const std::string& name, const std::string& text)
    {
        const std::string path = resources + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    // The scene's builder does nothing, so a test finds only the objects it makes itself. The step
    // gives the scene a frame before the test goes on.
    void StartEmptyScene()
    {
        Engine::World::Scenes::Register("SampleTestScene", [](Engine::World::Scene&) {});
        host.Start("SampleTestScene");
        host.Step();
    }

    void SelectLocale(const std::string& code)
    {
        auto locale = Engine::L10n::Localization::GetLocale(code);
        // Codes the sample does not provide, such as de-DE in the language tests, are created and
        // added first, so any code can be selected.
        if (!locale)
        {
            locale = Engine::L10n::Locale::FromCode(code);
            Engine::L10n::Localization::AddLocale(locale);
        }
        Engine::L10n::Localization::SetSelectedLocale(locale);
    }

    // Steps frames until the task has finished (at most five seconds of frames).
    template <class T> void RunUntilDone(const Engine::World::Task<T>& task)
    {
        // A task that is already finished costs no frame. The limit keeps a task that never ends
        // from hanging the test run.
        for (int i = 0; i < 300 && !task.IsCompleted(); ++i)
            host.Step();
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // with the failure recorded.
        ASSERT_TRUE(task.IsCompleted());
    }

    void Settle(int frames = 10) { host.Step(frames); }

    // googletest builds a new fixture object for each test, so each test gets its own host.
    Engine::App::TestHost host;
    std::string resources;
};

// A HUD's worth of controls on a canvas, lent to a driver as the HUD screen does.
struct Controls
{
    explicit Controls(Engine::World::SceneObject& canvas);
    void LendTo(CoreSandboxDriver& driver) const;

    // These pointers do not own the widgets. The constructor fills them, and the null defaults
    // matter only until then.
    Engine::UI::TextLabel* coins = nullptr;
    Engine::UI::Button* add = nullptr;
    Engine::UI::Button* save = nullptr;
    Engine::UI::Button* load = nullptr;
    Engine::UI::Dropdown* slots = nullptr;
    Engine::UI::TextInput* slotName = nullptr;
    Engine::UI::Button* create = nullptr;
    Engine::UI::Button* setActive = nullptr;
    Engine::UI::Button* remove = nullptr;
    Engine::UI::TextLabel* activeSlot = nullptr;
    Engine::UI::TextLabel* slotDetails = nullptr;
    Engine::UI::Button* login = nullptr;
    Engine::UI::Button* signOut = nullptr;
    Engine::UI::TextLabel* authStatus = nullptr;
    Engine::UI::Button* playMusic = nullptr;
    Engine::UI::Button* stopMusic = nullptr;
    Engine::UI::Button* playSfx = nullptr;
    Engine::UI::Slider* musicVolume = nullptr;
    Engine::UI::Slider* sfxVolume = nullptr;
    Engine::UI::Toggle* musicMute = nullptr;
    Engine::UI::Toggle* sfxMute = nullptr;
    Engine::UI::TextLabel* musicStatus = nullptr;
};

} // namespace DIVovoziDozo::Samples::Testing
