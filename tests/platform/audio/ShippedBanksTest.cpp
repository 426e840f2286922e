/*
 * Loads the shipped audio banks through the middleware and checks what comes out of the mixer. The
 * helpers parse the bank JSON themselves, so the lists of paths under test do not depend on the
 * middleware. One test loads every bank and watches the log; the others create instances, pull
 * audio from AudioMixer::Render and read the playback state. Rendered frames stand for elapsed
 * time, 48000 to the second.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

using namespace Engine::Audio;

namespace
{

class ShippedBanksTest : public ::testing::Test
{
  protected:
    void SetUp() override { AudioMixer::ResetForTests(); }
    void TearDown() override { AudioMixer::ResetForTests(); }

    static std::vector<std::string> BankNames()
    {
        std::vector<std::string> names;
        // Only the last extension is cut: Master.strings.json gives the bank name Master.strings,
        // which the first test looks up.
        for (const auto& file : Engine::IO::Directory::GetFiles(Middleware::BankFolder(), "*.json"))
            names.push_back(Engine::IO::Path::GetFileNameWithoutExtension(file));
        return names;
    }

    static std::vector<std::string> EventPaths(const std::string& bank)
    {
        const auto json = nlohmann::json::parse(
            Engine::IO::File::ReadAllText(Engine::IO::Path::Combine(Middleware::BankFolder(), bank + ".json")));
        std::vector<std::string> paths;
        // Either list may be absent from a bank. Snapshots are returned with the events, so both
        // share one set of unique paths.
        for (const char* list : {"events", "snapshots"})
            if (json.contains(list))
                for (const auto& e : json[list])
                    paths.push_back(e["path"].get<std::string>());
        return paths;
    }
};

TEST_F(ShippedBanksTest, EveryBankLoadsCleanlyWithUniqueEventPaths)
{
    // Has to exist before the first load, otherwise warnings raised while loading would go
    // uncounted.
    Engine::Core::Log::ScopedCapture capture;
    std::set<std::string> seen;
    const auto banks = BankNames();
    ASSERT_FALSE(banks.empty());
    for (const auto& bank : banks)
    {
        Middleware::LoadBank(bank, false);
        for (const auto& path : EventPaths(bank))
            EXPECT_TRUE(seen.insert(path).second) << "duplicate " << path;
    }
    EXPECT_EQ(capture.Count(Engine::Core::LogType::Warning), 0u);
    EXPECT_TRUE(Middleware::HasBankLoaded("Master"));
    EXPECT_TRUE(Middleware::HasBankLoaded("Master.strings"));
    EXPECT_NO_THROW(Middleware::GetBus("bus:/Music"));
    EXPECT_NO_THROW(Middleware::GetBus("bus:/Sfx"));
}

TEST_F(ShippedBanksTest, EverySoundEffectIsAudibleAndEnds)
{
    Middleware::LoadBank("Master", true);
    for (const char* bank : {"SFX", "UI"})
    {
        Middleware::LoadBank(bank, true);
        Middleware::FlushSampleLoading();
        for (const auto& path : EventPaths(bank))
        {
            EventInstance instance = Middleware::CreateInstance(path);
            instance.start();
            float peak = 0.0f;
            // Twelve blocks of 24000 frames are 288000 frames, the 6 seconds within which an
            // effect has to end by itself.
            for (int block = 0; block < 12; ++block)
                for (float s : AudioMixer::Render(24000))
                {
                    // Checked per sample because std::max(peak, NaN) returns peak, so a NaN would
                    // vanish from the peak test.
                    ASSERT_TRUE(std::isfinite(s)) << path;
                    peak = std::max(peak, std::fabs(s));
                }
            EXPECT_GT(peak, 0.02f) << path;
            PlaybackState state;
            instance.getPlaybackState(state);
            EXPECT_EQ(state, PlaybackState::Stopped) << path << " should end within 6 s";
            instance.release();
        }
    }
    // Holds only if every instance created above was released.
    EXPECT_EQ(Middleware::InstanceCount(), 0);
}

TEST_F(ShippedBanksTest, MusicLoopsUntilStoppedAndFadesOut)
{
    Middleware::LoadBank("Master", true);
    Middleware::LoadBank("Music", false);
    EventInstance music = Middleware::CreateInstance("event:/Music/Home");
    music.start();
    Middleware::FlushSampleLoading();
    AudioMixer::Render(48000 * 30);
    PlaybackState state;
    music.getPlaybackState(state);
    EXPECT_EQ(state, PlaybackState::Playing) << "loops past its length";
    music.stop(StopMode::AllowFadeOut);
    // After one second the track must still be fading and after two it must be gone, so the fade
    // lasts between one and two seconds.
    AudioMixer::Render(48000);
    music.getPlaybackState(state);
    EXPECT_EQ(state, PlaybackState::Stopping);
    AudioMixer::Render(48000);
    music.getPlaybackState(state);
    EXPECT_EQ(state, PlaybackState::Stopped);
}

} // namespace
