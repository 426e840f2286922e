// The framework sample's own automation script, run as a tester would click through it: headless with what the
// mixer rendered written to a WAV file, and in a real window under a private X server with its screenshots.
#include "tests/platform/render/XvfbDisplay.h"

#include "platform/audio/AudioClip.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class SampleAppTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qlx_sample_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the sample with the script from `workingFolder` (where its screenshots land); the exit code.
    int Run(const std::string& extra, const std::string& workingFolder, const std::string& environment = {})
    {
        const std::string command = "cd \"" + workingFolder + "\" && " + environment + " \"" + QLX_SAMPLE_EXE +
                                    "\" --screen 540x960 --data-dir \"" + folder + "/data\" --script \"" +
                                    QLX_SAMPLE_SCRIPT + "\" " + extra + " > \"" + folder + "/run.log\" 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const
    {
        std::ifstream in(folder + "/run.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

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

// Strength of one frequency (Goertzel) relative to the window's length.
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
    return x.empty() ? 0.0 : std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / static_cast<double>(x.size());
}

TEST_F(SampleAppTest, TheScriptRunsHeadlessAndTheToneIsHeardUntilMutedAndStopped)
{
    const std::string wav = folder + "/run.wav";
    ASSERT_EQ(Run("--headless --audio-capture \"" + wav + "\"", folder), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("[CoreSandbox] First screen (CoreSandbox) after "), std::string::npos) << log;
    EXPECT_NE(log.find("Guest sign-in completed"), std::string::npos);

    std::string error;
    auto clip = Engine::Audio::AudioClip::LoadWav(wav, error);
    ASSERT_NE(clip, nullptr) << error;
    const int rate = clip->Frequency();
    EXPECT_LT(Rms(Window(*clip, 0.0, 2.0)), 0.002f) << "nothing plays before the tone is asked for";

    // The tone starts where the 220 Hz sine first shows.
    double onset = -1.0;
    for (double t = 0.0; t + 0.1 < clip->Length(); t += 0.05)
        if (Rms(Window(*clip, t, t + 0.1)) > 0.05f)
        {
            onset = t;
            break;
        }
    ASSERT_GE(onset, 0.0) << "the tone was never heard";
    const auto playing = Window(*clip, onset + 0.2, onset + 0.8);
    EXPECT_GT(Rms(playing), 0.08f);
    EXPECT_GT(Strength(playing, 220.0, rate), 10.0 * Strength(playing, 330.0, rate)) << "it is the 220 Hz tone";
    // Muted about a second after it started, for half a second; then stopped with a short fade.
    float quietest = 1.0f;
    for (double t = onset + 0.9; t < onset + 1.6; t += 0.05)
        quietest = std::min(quietest, Rms(Window(*clip, t, t + 0.1)));
    EXPECT_LT(quietest, 0.002f) << "the mute silenced it";
    EXPECT_LT(Rms(Window(*clip, onset + 2.5, onset + 3.5)), 0.002f) << "stopped before its four seconds were over";
}

struct Expected
{
    const char* shot;
    // A pixel of the screen's own background (from the bottom-left corner) and its colour.
    int x, y;
    int r, g, b;
};

TEST_F(SampleAppTest, TheScriptWalksEveryScreenInAWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    const std::string shots = QLX_SAMPLE_SHOTS;
    std::filesystem::create_directories(shots);
    // The window's graphics driver keeps allocations of its own to the end of the process.
    ASSERT_EQ(Run("", shots, "ASAN_OPTIONS=detect_leaks=0"), 0) << Log();

    const Expected expected[] = {
        {"sample-mainmenu.png", 530, 140, 31, 41, 36},    {"sample-hud-coins.png", 530, 140, 33, 28, 41},
        {"sample-home.png", 530, 140, 41, 26, 18},        {"sample-map.png", 530, 140, 26, 38, 51},
        {"sample-prelevel.png", 530, 140, 28, 28, 43},    {"sample-shop.png", 530, 140, 46, 31, 20},
        {"sample-collections.png", 530, 140, 36, 23, 38}, {"sample-inbox.png", 530, 140, 23, 33, 28},
        {"sample-options.png", 530, 140, 26, 26, 26},     {"sample-popup.png", 270, 480, 245, 230, 199},
        {"sample-hud-muted.png", 376, 205, 125, 59, 59},  {"sample-hud-signed-in-playing.png", 376, 205, 245, 230, 199},
    };
    for (const Expected& e : expected)
    {
        std::string error;
        auto shot = Engine::Render::Texture::Load(shots + "/" + e.shot, true, &error);
        ASSERT_NE(shot, nullptr) << e.shot << ": " << error;
        ASSERT_EQ(shot->Width(), 540);
        ASSERT_EQ(shot->Height(), 960);
        const auto pixel = shot->GetPixel(e.x, e.y);
        EXPECT_NEAR(pixel.r, e.r, 8) << e.shot;
        EXPECT_NEAR(pixel.g, e.g, 8) << e.shot;
        EXPECT_NEAR(pixel.b, e.b, 8) << e.shot;
    }
}

} // namespace
