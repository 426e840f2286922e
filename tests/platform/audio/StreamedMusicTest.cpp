/*
 * Compares music streamed from a score with the same recipe rendered whole by
 * SoundSynth::TryRender. The fixture writes a bank of two tracks to a temporary folder, plays it
 * through the middleware and the mixer, and checks samples, levels and the voices still held. The
 * SynthStream tests leave the mixer out and read frames straight from a composed score. Expected
 * samples come from recipes built in code, so those have to agree with the clips in the bank text.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace Engine::Audio;

namespace
{

constexpr int kRate = AudioMixer::DefaultSampleRate;

// Two short loops of two seconds (one bar at 120 beats a minute), the first fading out over half a second.
const char* kMusicBank = R"({
  "buses": ["bus:/Music"],
  "events": [
    {"path": "event:/Music/A", "bus": "bus:/Music", "loop": true, "fadeOut": 0.5,
     "clips": [{"synth": "music", "key": 60, "tempo": 120, "bars": 1, "seed": 1}]},
    {"path": "event:/Music/B", "bus": "bus:/Music", "loop": true, "fadeOut": 0.5,
     "clips": [{"synth": "music", "key": 55, "tempo": 120, "bars": 1, "seed": 2, "minor": 1}]}
  ]
})";

// Mirrors a clip of kMusicBank: key 60, seed 1 and no minor for track A; key 55, seed 2 and minor
// for track B. A change to one has to be made in the other, or the sample comparisons fail.
SynthRecipe LoopRecipe(double key, double seed, bool minor)
{
    SynthRecipe recipe{"music", {{"key", key}, {"tempo", 120.0}, {"bars", 1.0}, {"seed", seed}}, {}};
    if (minor)
        recipe.Numbers["minor"] = 1.0;
    return recipe;
}

std::vector<float> Whole(const SynthRecipe& recipe)
{
    std::vector<float> samples;
    EXPECT_TRUE(SoundSynth::TryRender(recipe, samples));
    return samples;
}

// Keeps the even-indexed samples of the interleaved stereo output, so that index i is frame i and
// lines up with the synthesizer's single channel.
std::vector<float> Left(const std::vector<float>& interleaved)
{
    std::vector<float> left(interleaved.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = interleaved[2 * i];
    return left;
}

// Finds the steepest change between neighbouring samples. It tells how large a step the music
// makes by itself, against which a click at the loop seam is judged.
float LargestStep(const std::vector<float>& samples)
{
    float step = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    return step;
}

// The caller keeps from + count within the vector and count above zero. Summing in double keeps
// thousands of small squares from losing precision.
double Rms(const std::vector<float>& s, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class StreamedMusicTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        AudioMixer::ResetForTests();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and is copied to _folder only after the call.
        char pattern[] = "/tmp/qlx_music_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        // The temporary stream closes at the end of the statement, so the text is written out
        // before LoadBank reads it. The file name without its extension is the bank name.
        std::ofstream(_folder + "/Tracks.json") << kMusicBank;
        Middleware::SetBankFolder(_folder);
        Middleware::LoadBank("Tracks", true);
        Middleware::FlushSampleLoading();
    }

    void TearDown() override
    {
        // The audio state goes first, then the folder its bank was loaded from.
        AudioMixer::ResetForTests();
        std::filesystem::remove_all(_folder);
    }

    static const detail::EventDef& Def(const std::string& path)
    {
        detail::EventEntry* entry = detail::FindEventByPath(path);
        EXPECT_NE(entry, nullptr) << path;
        return *entry->Def;
    }

    // The voices the mixer holds for an instance (none once it has stopped).
    static size_t VoicesOf(const EventInstance& instance)
    {
        detail::MixerState& mixer = detail::Mixer();
        // Held for the lookup and for reading the layer count, so the instance cannot change in
        // between.
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        auto it = mixer.Instances.find(instance.Handle());
        return it == mixer.Instances.end() ? 0 : it->second.Layers.size();
    }

    std::string _folder;
};

TEST_F(StreamedMusicTest, ALoadedTrackHoldsItsNotesAndNoSamples)
{
    for (const char* path : {"event:/Music/A", "event:/Music/B"})
    {
        const detail::EventDef& def = Def(path);
        // A streamed clip counts as ready with an empty sample vector: it has a score instead, and
        // Frames() still reports its 2 seconds.
        ASSERT_TRUE(def.SamplesReady) << path;
        ASSERT_EQ(def.Clips.size(), 1u) << path;
        EXPECT_TRUE(def.Clips[0]->Samples.empty()) << path;
        ASSERT_NE(def.Clips[0]->Score, nullptr) << path;
        EXPECT_EQ(def.Clips[0]->Frames(), 2 * kRate) << path;
    }
}

TEST_F(StreamedMusicTest, TheMixerPlaysWhatTheRecipeRendersWholeOnAcrossTheLoopSeam)
{
    const std::vector<float> whole = Whole(LoopRecipe(60, 1, false));
    ASSERT_EQ(whole.size(), static_cast<size_t>(2 * kRate));
    EventInstance music = Middleware::CreateInstance("event:/Music/A");
    music.start();
    // Two and a half turns of the loop, in device-sized pieces.
    std::vector<float> played;
    // 5 * 48000 / 1024 rounds down to 234 pieces, or 239616 frames. That is just under two and a
    // half turns of 96000 and passes the seam twice.
    for (int piece = 0; piece < 5 * kRate / 1024; ++piece)
    {
        const std::vector<float> out = Left(AudioMixer::Render(1024));
        played.insert(played.end(), out.begin(), out.end());
    }
    float worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < played.size(); ++i)
    {
        // The modulo repeats the whole render, so played frame 96000 is compared with frame 0.
        const float d = std::fabs(played[i] - whole[i % whole.size()]);
        if (d > worst)
        {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LT(worst, 1e-5f) << "at frame " << worstAt;
    // No click where the loop runs into its start: the step there is like any step inside the loop.
    const size_t seam = whole.size();
    const float seamStep =
        std::max(std::fabs(played[seam] - played[seam - 1]), std::fabs(played[2 * seam] - played[2 * seam - 1]));
    // Covers the seams at frames 96000 and 192000, with one percent allowed for rounding.
    EXPECT_LE(seamStep, LargestStep(whole) * 1.01f);
    // Measures 100 ms on each side of the first seam, because a silent gap there would pass the
    // step check.
    EXPECT_GT(Rms(played, seam - 4800, 9600), 0.02);
}

TEST_F(StreamedMusicTest, ACrossfadeMixesTheFadingTrackIntoTheNewOneAndThenOnlyTheNewOne)
{
    const std::vector<float> a = Whole(LoopRecipe(60, 1, false));
    const std::vector<float> b = Whole(LoopRecipe(55, 2, true));
    EventInstance first = Middleware::CreateInstance("event:/Music/A");
    first.start();
    // One second of playing puts the start of the fade in the middle of the loop, hence the kRate
    // offset into a below.
    AudioMixer::Render(kRate);
    EventInstance second = Middleware::CreateInstance("event:/Music/B");
    // Nothing is rendered between the stop and the start, so the fade and the new track begin on
    // the same output frame and share the index i.
    first.stop(StopMode::AllowFadeOut);
    second.start();
    const std::vector<float> out = Left(AudioMixer::Render(kRate));
    // The old track falls linearly to nothing over its half-second fade while the new one plays at full level.
    const size_t fade = static_cast<size_t>(kRate / 2);
    float worst = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        // With a fade of 24000 frames, frame 12000 has a gain of 0.5, and frame 24000 and later
        // have 0.
        const float g = i < fade ? 1.0f - static_cast<float>(i) / static_cast<float>(fade) : 0.0f;
        const float expected = a[(static_cast<size_t>(kRate) + i) % a.size()] * g + b[i % b.size()];
        worst = std::max(worst, std::fabs(out[i] - expected));
    }
    EXPECT_LT(worst, 1e-4f);
    // Never a gap: every 50 ms of the change carries music.
    for (size_t from = 0; from + 2400 <= out.size(); from += 2400)
        EXPECT_GT(Rms(out, from, 2400), 0.01) << "at frame " << from;
    // The rendered second is twice as long as the fade, so the first track must have stopped and
    // given up its voice.
    PlaybackState state;
    first.getPlaybackState(state);
    EXPECT_EQ(state, PlaybackState::Stopped);
    EXPECT_EQ(VoicesOf(first), 0u) << "the faded track keeps no buffer";
    EXPECT_EQ(VoicesOf(second), 1u);
}

TEST_F(StreamedMusicTest, StoppingSilencesTheTrackAndLetsGoOfItsBuffer)
{
    struct Case
    {
        StopMode mode;
        // Frames after the stop until the output must be silent.
        int silentAfter;
    };
    // The fade is summed a mixer chunk at a time, so it may end a chunk late by rounding.
    const Case cases[] = {{StopMode::Immediate, 0}, {StopMode::AllowFadeOut, kRate / 2 + 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode == StopMode::Immediate ? "immediate" : "fade out");
        EventInstance music = Middleware::CreateInstance("event:/Music/A");
        music.start();
        AudioMixer::Render(kRate / 2);
        EXPECT_EQ(VoicesOf(music), 1u);
        music.stop(c.mode);
        // An immediate stop has no fade to measure, and with zero frames the tail window below
        // would begin before the start of the vector.
        if (c.silentAfter > 0)
        {
            const std::vector<float> fading = Left(AudioMixer::Render(c.silentAfter));
            // In a linear half-second fade the gain averages about 0.9 over the first 100 ms and
            // about 0.11 over the last, roughly eight times less. Asking for a factor of four
            // leaves room for the music's own changes in level.
            EXPECT_GT(Rms(fading, 0, 4800), 4.0 * Rms(fading, fading.size() - 4800, 4800)) << "fades down";
        }
        const std::vector<float> after = AudioMixer::Render(kRate / 4);
        // Compares both channels with exact zero, so even a very quiet remainder fails.
        for (float s : after)
            ASSERT_EQ(s, 0.0f);
        EXPECT_EQ(VoicesOf(music), 0u);
        music.release();
    }
}

TEST(SynthStream, ReadingInOrderRendersEachBlockOnceAndAJumpLandsOnTheSameSamples)
{
    const SynthRecipe recipe = LoopRecipe(62, 6, false);
    const std::vector<float> whole = Whole(recipe);
    auto score = SynthStream::Compose(recipe);
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(SynthStream::Frames(*score), static_cast<int64_t>(whole.size()));

    SynthStream inOrder(score);
    for (int64_t i = 0; i < inOrder.Frames(); ++i)
        ASSERT_NEAR(inOrder.At(i), whole[static_cast<size_t>(i)], 1e-6f) << i;
    // Rounds up, since a partly filled last block is still a block. Equal counts mean that reading
    // in order rendered none of them twice.
    const int blocks = static_cast<int>((inOrder.Frames() + SynthStream::BlockFrames - 1) / SynthStream::BlockFrames);
    EXPECT_EQ(inOrder.BlocksRendered(), blocks);

    // Starting anywhere (a jump, or the middle of a block) sounds as if it had played through to there.
    for (int64_t start : {int64_t{0}, int64_t{12345}, inOrder.Frames() - 100})
    {
        // A new stream for each start, so that no earlier reading has prepared its state.
        SynthStream jumped(score);
        for (int64_t i = 0; i < 9000; ++i)
        {
            // Wraps at the end of the track: starting 100 frames before it, the 101st read is
            // frame 0 and the rest runs on past the seam.
            const int64_t at = (start + i) % jumped.Frames();
            ASSERT_NEAR(jumped.At(at), whole[static_cast<size_t>(at)], 1e-6f) << "from " << start << " at " << at;
        }
    }
}

TEST(SynthStream, OnlyTheLoopingMusicStreams)
{
    // Compose answers with null for a recipe that cannot be streamed, which here is every name but
    // music.
    for (const std::string& name : SoundSynth::RecipeNames())
        EXPECT_EQ(SynthStream::Compose(SynthRecipe{name, {}, {}}) != nullptr, name == "music") << name;
}

// Builds one recipe per clip of the shipped Music bank. Numbers go to Numbers and arrays to Lists,
// while other kinds, such as the text naming the synth, are passed over. An array holding text
// would make get throw.
std::vector<SynthRecipe> ShippedTrackRecipes()
{
    const auto json = nlohmann::json::parse(
        Engine::IO::File::ReadAllText(Engine::IO::Path::Combine(Middleware::BankFolder(), "Music.json")));
    std::vector<SynthRecipe> recipes;
    for (const auto& e : json["events"])
        for (const auto& clip : e["clips"])
        {
            SynthRecipe r{clip["synth"].get<std::string>(), {}, {}};
            for (const auto& [k, v] : clip.items())
                if (v.is_number())
                    r.Numbers[k] = v.get<double>();
                else if (v.is_array())
                    r.Lists[k] = v.get<std::vector<double>>();
            recipes.push_back(r);
        }
    return recipes;
}

// Each shipped track, streamed over its start and its seam, against the whole render.
TEST(SynthStream, EveryShippedTrackStreamsWhatItsRecipeRendersWhole)
{
    const auto recipes = ShippedTrackRecipes();
    // Without this, a bank with no clips would pass with nothing compared.
    ASSERT_FALSE(recipes.empty());
    for (const SynthRecipe& recipe : recipes)
    {
        SCOPED_TRACE(recipe.Number("seed", 0.0));
        const std::vector<float> whole = Whole(recipe);
        auto score = SynthStream::Compose(recipe);
        ASSERT_NE(score, nullptr) << "a shipped track streams";
        SynthStream stream(score);
        const int64_t n = stream.Frames();
        ASSERT_EQ(n, static_cast<int64_t>(whole.size()));
        // Reads the last second and then the first, beginning with a jump into the track. The
        // track has to last at least a second, or i would start below zero.
        for (int64_t i = n - kRate; i < n + kRate; ++i)
            ASSERT_NEAR(stream.At(i % n), whole[static_cast<size_t>(i % n)], 1e-6f) << i;
    }
}

} // namespace
