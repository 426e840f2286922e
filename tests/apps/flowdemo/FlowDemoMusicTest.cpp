#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The flow demo's own automation script, run headless as a player would click through it, with everything the
// mixer rendered written to a WAV file: what the run sounded like, second by second.
class FlowDemoMusicTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qlx_flowdemo_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
};

// Mono samples of the capture from..to seconds.
std::vector<float> Window(const Engine::Audio::AudioClip& clip, double from, double to)
{
    const int rate = clip.Frequency();
    const int begin = std::max(0, static_cast<int>(from * rate));
    const int end = std::min(clip.Samples(), static_cast<int>(to * rate));
    std::vector<float> stereo(static_cast<size_t>(std::max(0, end - begin)) * clip.Channels());
    std::vector<float> mono;
    if (stereo.empty() || !clip.GetData(stereo, begin))
        return mono;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        mono.push_back(0.5f * (stereo[i] + stereo[i + 1]));
    return mono;
}

float Rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

// Strength of one frequency (Goertzel) in a 48 kHz window.
double Strength(const std::vector<float>& x, double frequency, int rate)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double a = 0.0, b = 0.0;
    for (float v : x)
    {
        const double next = v + k * a - b;
        b = a;
        a = next;
    }
    return std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / static_cast<double>(x.size());
}

// How much of the window's tonal energy is the library's F major (F, C, F') rather than the reading room's
// D minor (D, A, D'): the two rooms' tracks are in those keys.
double FMajorShare(const std::vector<float>& x, int rate)
{
    double f = 0.0, d = 0.0;
    for (double hz : {174.61, 261.63, 349.23})
        f += Strength(x, hz, rate);
    for (double hz : {146.83, 220.0, 293.66})
        d += Strength(x, hz, rate);
    return f + d > 0.0 ? f / (f + d) : 0.0;
}

TEST_F(FlowDemoMusicTest, TheMusicFadesInAndCrossfadesToTheReadingRoomsTrackAndBack)
{
    const std::string wav = folder + "/run.wav";
    const std::string command = std::string("\"") + QLX_FLOWDEMO_EXE + "\" --headless --data-dir \"" + folder +
                                "/data\" --script \"" + QLX_FLOWDEMO_SCRIPT + "\" --audio-capture \"" + wav +
                                "\" > \"" + folder + "/run.log\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the script runs to its end";
    std::string error;
    auto clip = Engine::Audio::AudioClip::LoadWav(wav, error);
    ASSERT_NE(clip, nullptr) << error;
    const int rate = clip->Frequency();
    ASSERT_GT(clip->Length(), 10.0f) << "the whole run was captured";

    EXPECT_LT(Rms(Window(*clip, 0.0, 0.5)), 0.002f) << "silence while the boot scene comes up";
    // Library (tap to the reading room at about 4 s), reading room (from about 6.5 s, crossfade of 2 s, back
    // at about 8.2 s), library again from about 10 s.
    // When the first track is heard depends on how long the boot takes on this machine (the run is paced in real
    // time), so the check starts at the first loud window; from there on the music must never drop out.
    double onset = 0.0;
    while (onset < clip->Length() && Rms(Window(*clip, onset, onset + 0.5)) <= 0.02f)
        onset += 0.25;
    EXPECT_LE(onset, 3.5) << "the library's music starts before the first tap";
    for (double t = onset; t < clip->Length() - 0.5; t += 0.5)
        EXPECT_GT(Rms(Window(*clip, t, t + 0.5)), 0.02f) << "music plays through every scene change at " << t << " s";
    const double library = FMajorShare(Window(*clip, 2.5, 5.0), rate);
    const double readingRoom = FMajorShare(Window(*clip, 7.5, 9.5), rate);
    std::printf("F-major share: library %.2f, reading room %.2f\n", library, readingRoom);
    EXPECT_GT(library - readingRoom, 0.15) << "library " << library << ", reading room " << readingRoom;
}

} // namespace
