#include "MusicTestWorld.h"

#include "framework/ui/UIModule.h"
#include "game/music/MusicNowPlaying.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <array>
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
        // The scenes' sound banks, as the game loads them with each scene (the loader registered at the world's start
        // found no table under the empty resources folder of the world, so it starts again here).
        DIVovoziDozo::Audio::FmodSceneBankLoader::ResetForTests();
        DIVovoziDozo::Audio::FmodSceneBankLoader::Register();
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
            if (capturing)
                continue;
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

    // Energy of each pitch class (C = 0 .. B = 11) in the left channel over [from, to) seconds of the render: the
    // notes from C3 to B5 each measured by a Goertzel filter. It tells a track's key whatever its loop position.
    std::array<double, 12> PitchClasses(double from, double to) const
    {
        std::array<double, 12> energy{};
        const int rate = AudioMixer::SampleRate();
        const size_t first = static_cast<size_t>(from * rate);
        const size_t last = std::min(static_cast<size_t>(to * rate), rendered.size() / 2);
        for (int note = 48; note < 84; ++note)
        {
            const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / rate);
            double s1 = 0.0;
            double s2 = 0.0;
            for (size_t f = first; f < last; ++f)
            {
                const double s0 = rendered[f * 2] + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            energy[note % 12] += s1 * s1 + s2 * s2 - coeff * s1 * s2;
        }
        return energy;
    }

    // How much more a stretch of the render sounds of the first key than of the second: the energy of the pitch
    // classes only the first major scale holds over that of those only the second holds.
    double KeyLean(double from, double to, int firstKey, int secondKey) const
    {
        static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
        auto inScale = [](int key, int pc)
        {
            for (int step : kMajor)
                if ((key + step) % 12 == pc)
                    return true;
            return false;
        };
        const auto energy = PitchClasses(from, to);
        double onlyFirst = 1e-12;
        double onlySecond = 1e-12;
        for (int pc = 0; pc < 12; ++pc)
        {
            const bool a = inScale(firstKey, pc);
            const bool b = inScale(secondKey, pc);
            if (a && !b)
                onlyFirst += energy[pc];
            if (b && !a)
                onlySecond += energy[pc];
        }
        return onlyFirst / onlySecond;
    }

    std::vector<float> rendered;
    // The frames' own output as the mixer records it, in place of an extra render per frame: contiguous audio,
    // which a key needs.
    bool capturing = false;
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

// The first three rooms as a player walks them in the main scene: the warm library, the garden, the pizzeria. Each
// step to the next room changes the home music, and what the mixer renders changes key with it (home in C major,
// the garden's home track in E major).
TEST_F(HomeLevelHomeRenderTest, WalkingIntoTheGardenChangesTheHomeMusicAndItsKey)
{
    capturing = true;
    AudioMixer::StartCapture();
    Enter("Main");
    Play(6.0);
    ASSERT_NE(Room(), nullptr);
    ASSERT_NE(Room()->CurrentVariant(), nullptr);
    EXPECT_EQ(Room()->CurrentVariant()->Id(), "Env_Base");
    EXPECT_EQ(CurrentTrack(), "home");
    Room()->SelectVariantById("Env_Flower");
    Play(7.0);
    EXPECT_EQ(CurrentTrack(), "home_garden");
    {
        // What a playtest script reads back through the developer action.
        Engine::Core::Log::ScopedCapture log;
        ASSERT_TRUE(Engine::Core::DebugCommands::Run(MusicNowPlaying::Command));
        const auto lines = log.Entries();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines.front().text.find("[MusicNowPlaying] current='home_garden' weight=1.00 state=Playing next=''"),
                  std::string::npos)
            << lines.front().text;
    }
    Room()->SelectVariantById("Env_Pizza");
    Play(7.0);
    EXPECT_EQ(CurrentTrack(), "home");
    rendered = AudioMixer::StopCapture();

    const std::string wav = std::string(QLX_TEST_OUTPUT_DIR) + "/rooms_one_to_three.wav";
    std::string error;
    ASSERT_TRUE(AudioMixer::WriteWav(wav, rendered, AudioMixer::SampleRate(), error)) << error;

    // Settled stretches, clear of the 2 s crossfades: the first room, the garden, the third room.
    const double base = KeyLean(2.5, 6.0, 60, 64);
    const double garden = KeyLean(9.5, 13.0, 64, 60);
    const double pizza = KeyLean(16.5, 20.0, 60, 64);
    std::printf("C over E in the first room %.2f, E over C in the garden %.2f, C over E in the third room %.2f\n", base,
                garden, pizza);
    EXPECT_GT(base, 10.0);
    EXPECT_GT(garden, 10.0);
    EXPECT_GT(pizza, 10.0);
    for (const Window& w : Windows(0.5))
        if (w.start >= 1.0)
            EXPECT_GT(w.rms, 0.01f) << "silence at " << w.start << " s";
}

// A player whose first room is finished: the home opens on the garden, a level there plays the garden's level music
// (in A major, where the first room's is in F major) through the interlude and the level, and back home the garden's
// home track returns. The scene driver's own rows for the home and the level must not undo the room's choice.
TEST_F(HomeLevelHomeRenderTest, TheGardensLevelPlaysTheGardensLevelMusicAndItsHomeComesBack)
{
    Engine::Prefs::Preferences::ResetForTests();
    Runtime::LevelProgressData progress = Runtime::LevelProgressStore::LoadLocalOnly();
    for (int32_t id = 1; id <= 7; ++id)
        progress.SetStars(id, 3);
    Runtime::LevelProgressStore::SaveAsync(progress, {}, true);
    // The server's copy says the same, so the room's check against it keeps the garden.
    Playground::PlayerStateCache::ResetForTests();
    Playground::ApplyMatchDeltasResponse won;
    Playground::CloudProgressSummary summary;
    for (int32_t id = 1; id <= 7; ++id)
        won.levels.emplace_back(std::to_string(id), 3);
    summary.totalStars = 21;
    summary.lastCompletedLevelId = 7;
    won.progressSummary = summary;
    Playground::PlayerStateCache::ApplyMatchResponse(won);
    capturing = true;
    AudioMixer::StartCapture();
    Enter("Main");
    Play(5.0);
    ASSERT_NE(Room(), nullptr);
    ASSERT_NE(Room()->CurrentVariant(), nullptr);
    EXPECT_EQ(Room()->CurrentVariant()->Id(), "Env_Flower");
    EXPECT_EQ(CurrentTrack(), "home_garden");
    // The level's scenes hold no room; the router keeps the environment it saw last.
    UseRoom({});
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Gameplay);
    Enter("Intermezzo");
    Play(2.0);
    Enter("GamePlay");
    Play(6.0);
    EXPECT_EQ(CurrentTrack(), "library_garden");
    EXPECT_TRUE(FmodMusicPlayer::Instance()->Next().TrackId.empty()) << FmodMusicPlayer::Instance()->Next().TrackId;
    UseRoom({"Env_Base", "Env_Flower", "Env_Pizza", "Env_Ghiaccio"});
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Home);
    Enter("Intermezzo");
    Play(2.0);
    Enter("Main");
    Play(5.0);
    EXPECT_EQ(CurrentTrack(), "home_garden");
    rendered = AudioMixer::StopCapture();
    // The level's settled stretch sounds in A major, not F major.
    const double level = KeyLean(10.0, 13.0, 57, 53);
    std::printf("A over F in the garden's level %.2f\n", level);
    EXPECT_GT(level, 10.0);
    Engine::Prefs::Preferences::ResetForTests();
    Playground::PlayerStateCache::ResetForTests();
}

} // namespace
} // namespace QLX::Audio::Testing
