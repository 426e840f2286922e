/*
 * Checks the sound synthesizer without a mixer. A SynthRecipe holds a name, named numbers and
 * named lists, and SoundSynth::TryRender turns it into samples. The plain tests cover level,
 * repeatability, loop length and unknown names, while the parameterized suite floods each recipe
 * with extreme values and expects bounded, finite output. The last test reads values back through
 * the recipe's accessors, which is where limits are applied.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Audio;

namespace
{

TEST(SoundSynth, EveryRecipeRendersFiniteAudibleSamplesWithHeadroom)
{
    for (const std::string& name : SoundSynth::RecipeNames())
    {
        // Silence would fail the lower peak limit below.
        if (name == "silence")
            continue;
        SynthRecipe recipe{name, {}, {}};
        // One bar keeps this render short, as the loop grows with the number of bars.
        if (name == "music")
            recipe.Numbers["bars"] = 1.0;
        std::vector<float> samples;
        ASSERT_TRUE(SoundSynth::TryRender(recipe, samples)) << name;
        ASSERT_FALSE(samples.empty()) << name;
        float peak = 0.0f;
        for (float s : samples)
        {
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
}

TEST(SoundSynth, SameRecipeGivesTheSameSamples)
{
    SynthRecipe recipe{"chainRattle", {{"seed", 42.0}}, {}};
    std::vector<float> a, b;
    SoundSynth::TryRender(recipe, a);
    SoundSynth::TryRender(recipe, b);
    EXPECT_EQ(a, b);
    // Only the seed changes, so any difference in the samples comes from it.
    recipe.Numbers["seed"] = 43.0;
    SoundSynth::TryRender(recipe, b);
    EXPECT_NE(a, b);
}

TEST(SoundSynth, MusicLoopLengthFollowsTempoAndBars)
{
    SynthRecipe recipe{"music", {{"tempo", 60.0}, {"bars", 2.0}}, {}};
    std::vector<float> samples;
    ASSERT_TRUE(SoundSynth::TryRender(recipe, samples));
    // At 60 beats a minute a beat lasts one second, so 2 bars of 4 beats give 8 seconds of
    // samples.
    EXPECT_EQ(samples.size(), static_cast<size_t>(2 * 4 * SoundSynth::SampleRate));
}

TEST(SoundSynth, UnknownRecipeIsRefused)
{
    // Starts with one sample so that the check below shows a refusal empties the output rather
    // than leaving it alone.
    std::vector<float> samples{1.0f};
    EXPECT_FALSE(SoundSynth::TryRender(SynthRecipe{"kazoo", {}, {}}, samples));
    EXPECT_TRUE(samples.empty());
    EXPECT_FALSE(SoundSynth::IsKnownRecipe("kazoo"));
}

} // namespace

namespace
{

// Every number and list a recipe reads, set to the same value.
SynthRecipe Flooded(const std::string& name, double number, double listValue, size_t listLength)
{
    SynthRecipe recipe{name, {}, {}};
    for (const char* key : {"freq",    "cutoff",       "note",       "key",    "seconds", "lastSeconds", "decay",
                            "spacing", "step",         "gap",        "gain",   "noise",   "seed",        "tempo",
                            "bars",    "barsPerChord", "chordBeats", "clinks", "value",   "amplitude",   "minor"})
        recipe.Numbers[key] = number;
    for (const char* key : {"notes", "chord", "progression", "beats"})
        recipe.Lists[key] = std::vector<double>(listLength, listValue);
    return recipe;
}

} // namespace

// One recipe per test, so the long renders run side by side.
class SoundSynthBounds : public testing::TestWithParam<std::string>
{
};

TEST_P(SoundSynthBounds, OutOfRangeManifestNumbersRenderBoundedFiniteSamples)
{
    const std::string& name = GetParam();
    struct Case
    {
        double number;
        double listValue;
        size_t listLength;
    };
    // Values that are hard to convert: 1e300 does not fit a float, 3e9 exceeds a signed 32-bit
    // integer, and 4294967296 is 2^32, whose low 32 bits are all zero. Zero and negative numbers
    // test divisors and lengths, and the last case adds lists of 10000 entries.
    const Case cases[] = {
        {1e300, 1e300, 4},   {-1e300, -1e300, 4}, {1e30, -1e30, 3},
        {-1.0, 3e9, 2},      {0.0, 0.0, 1},       {4294967296.0, -4294967296.0, 5},
        {1e10, 64.0, 10000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.number));
        std::vector<float> samples;
        ASSERT_TRUE(SoundSynth::TryRender(Flooded(name, c.number, c.listValue, c.listLength), samples));
        // Two minutes of samples is the most a recipe may give, whatever tempo, bars or seconds it
        // asks for.
        EXPECT_LE(samples.size(), static_cast<size_t>(120 * SoundSynth::SampleRate));
        for (float s : samples)
            ASSERT_TRUE(std::isfinite(s));
    }
}

// The recipe name becomes part of the test name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRecipe, SoundSynthBounds, testing::ValuesIn(SoundSynth::RecipeNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SoundSynth, ListsAreBoundedInLengthAndValue)
{
    SynthRecipe recipe{"x", {}, {{"notes", std::vector<double>(1000, 1e300)}, {"other", {1e300, NAN}}}};
    // The 1000 entries are cut to 256, and each 1e300 is lowered to 128.
    const std::vector<double> notes = recipe.List("notes", {});
    EXPECT_EQ(notes.size(), 256u);
    EXPECT_EQ(notes.front(), 128.0);
    // Names the synthesizer never turns into counts keep their values; non-finite entries drop out.
    EXPECT_EQ(recipe.List("other", {}), std::vector<double>{1e300});
    recipe.Numbers["seed"] = -5.0;
    recipe.Numbers["minor"] = 1e300;
    // A negative seed is raised to 0, while minor has no such limit and keeps 1e300.
    EXPECT_EQ(recipe.Number("seed", 1.0), 0.0);
    EXPECT_EQ(recipe.Number("minor", 0.0), 1e300);
}
