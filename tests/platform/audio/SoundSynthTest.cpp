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
        if (name == "silence")
            continue;
        SynthRecipe recipe{name, {}, {}};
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
    recipe.Numbers["seed"] = 43.0;
    SoundSynth::TryRender(recipe, b);
    EXPECT_NE(a, b);
}

TEST(SoundSynth, MusicLoopLengthFollowsTempoAndBars)
{
    SynthRecipe recipe{"music", {{"tempo", 60.0}, {"bars", 2.0}}, {}};
    std::vector<float> samples;
    ASSERT_TRUE(SoundSynth::TryRender(recipe, samples));
    EXPECT_EQ(samples.size(), static_cast<size_t>(2 * 4 * SoundSynth::SampleRate));
}

TEST(SoundSynth, UnknownRecipeIsRefused)
{
    std::vector<float> samples{1.0f};
    EXPECT_FALSE(SoundSynth::TryRender(SynthRecipe{"kazoo", {}, {}}, samples));
    EXPECT_TRUE(samples.empty());
    EXPECT_FALSE(SoundSynth::IsKnownRecipe("kazoo"));
}

} // namespace
