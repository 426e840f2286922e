#include "MusicTestWorld.h"

#include "framework/ui/UIModule.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QLX::Audio::Testing
{
namespace
{

using Engine::Audio::AudioMixer;

// The shipped music, routes and banks, played as a new player goes home -> first level -> home. What the mixer
// renders is kept as a WAV beside the test, and its loudness and brightness over time show where the track
// changes.
class HomeLevelHomeRenderTest : public MusicWorld
{
  protected:
    void SetUp() override
    {
        MusicWorld::SetUp();
        DIVovoziDozo::UI::UIModule::RegisterTypes();
        Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
        Engine::Audio::Middleware::SetBankFolder(std::string(QLX_ASSETS_DIR) + "/Audio/Banks");
        Engine::Audio::Middleware::LoadBank("Master", true);
        Engine::Audio::Middleware::LoadBank("Master.strings", true);
        UseRoom({"Env_Base", "Env_Flower", "Env_Pizza", "Env_Ghiaccio"});
        MusicModule::CreateMusicObjects();
        host.Step();
    }

    // Steps the world frame by frame and renders the frame's share of the mixer's output.
    void Play(double seconds)
    {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        const int perFrame = AudioMixer::SampleRate() / 60;
        for (int i = 0; i < frames; ++i)
        {
            host.Step();
            // The synthesis of a first instance runs on the workers; the music waits silent until it is done.
            Engine::Audio::Middleware::FlushSampleLoading();
            const std::vector<float> block = AudioMixer::Render(perFrame);
            rendered.insert(rendered.end(), block.begin(), block.end());
        }
    }

    struct Window
    {
        double start;
        float rms;
        float crossings; // zero crossings per second of the left channel: a rough brightness
    };

    std::vector<Window> Windows(double seconds) const
    {
        std::vector<Window> out;
        const int rate = AudioMixer::SampleRate();
        const size_t frames = static_cast<size_t>(seconds * rate);
        for (size_t at = 0; at + frames <= rendered.size() / 2; at += frames)
        {
            double sum = 0.0;
            int crossings = 0;
            for (size_t f = at; f < at + frames; ++f)
            {
                const float left = rendered[f * 2];
                sum += static_cast<double>(left) * left;
                if (f > at && (left >= 0.0f) != (rendered[(f - 1) * 2] >= 0.0f))
                    ++crossings;
            }
            out.push_back({static_cast<double>(at) / rate, static_cast<float>(std::sqrt(sum / frames)),
                           static_cast<float>(crossings / seconds)});
        }
        return out;
    }

    std::vector<float> rendered;
};

TEST_F(HomeLevelHomeRenderTest, TheMixerOutputChangesTrackFromHomeToTheLevelAndBack)
{
    Enter("Main");
    Play(6.0);
    EXPECT_EQ(CurrentTrack(), "home");
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Gameplay);
    Enter("Intermezzo");
    Play(1.0);
    Enter("GamePlay");
    Play(6.0);
    EXPECT_EQ(CurrentTrack(), "library_warm");
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Home);
    Enter("Intermezzo");
    Play(1.0);
    Enter("Main");
    Play(6.0);
    EXPECT_EQ(CurrentTrack(), "home");

    const std::string wav = std::string(QLX_TEST_OUTPUT_DIR) + "/home_level_home.wav";
    std::string error;
    ASSERT_TRUE(AudioMixer::WriteWav(wav, rendered, AudioMixer::SampleRate(), error)) << error;

    const auto windows = Windows(0.5);
    for (const Window& w : windows)
        std::printf("t=%5.1fs rms=%.4f zc/s=%6.0f\n", w.start, w.rms, w.crossings);
    auto mean = [&windows](double from, double to, float Window::*field)
    {
        double sum = 0.0;
        int n = 0;
        for (const Window& w : windows)
            if (w.start >= from && w.start + 0.5 <= to)
            {
                sum += w.*field;
                ++n;
            }
        return n > 0 ? static_cast<float>(sum / n) : 0.0f;
    };
    // Music is heard in every part of the run once the first track has faded in.
    for (const Window& w : windows)
        if (w.start >= 1.0)
            EXPECT_GT(w.rms, 0.01f) << "silence at " << w.start << " s";
    // Home (slow, high key) and the warm library track (lower key) differ in brightness; the level's part is the
    // level's track, and back home the home track returns.
    const float home = mean(2.0, 6.0, &Window::crossings);
    const float level = mean(9.0, 13.0, &Window::crossings);
    const float homeAgain = mean(16.0, 20.0, &Window::crossings);
    EXPECT_GT(std::abs(home - level), 0.1f * home) << home << " vs " << level;
    EXPECT_LT(std::abs(home - homeAgain), 0.1f * home) << home << " vs " << homeAgain;
    // Each change is a crossfade between unrelated tracks: the loudness dips within a few seconds of the interlude
    // and comes back, and nowhere else.
    const float steady = mean(2.0, 6.0, &Window::rms);
    for (const double change : {6.0, 13.0})
    {
        float lowest = 1.0f;
        for (const Window& w : windows)
            if (w.start >= change && w.start < change + 3.0)
                lowest = std::min(lowest, w.rms);
        EXPECT_LT(lowest, 0.7f * steady) << "no crossfade after " << change << " s";
    }
    for (const double calm : {2.0, 9.5, 16.5})
        EXPECT_GT(mean(calm, calm + 3.0, &Window::rms), 0.8f * steady) << "from " << calm << " s";
}

} // namespace
} // namespace QLX::Audio::Testing
