#pragma once

#include <map>
#include <string>
#include <vector>

namespace Engine::Audio
{

// A named sound recipe with its numeric parameters, as authored in a bank's clip entry.
struct SynthRecipe
{
    std::string Name;
    std::map<std::string, double> Numbers;
    std::map<std::string, std::vector<double>> Lists;

    double Number(const std::string& key, double fallback) const;
    std::vector<double> List(const std::string& key, const std::vector<double>& fallback) const;
};

// Renders the game's sounds from short recipes, so the repository carries no recorded audio.
// Output is mono at SampleRate; the same recipe always gives the same samples.
class SoundSynth
{
  public:
    static constexpr int SampleRate = 48000;

    // False (and no samples) for an unknown recipe name.
    static bool TryRender(const SynthRecipe& recipe, std::vector<float>& samples);
    static bool IsKnownRecipe(const std::string& name);
    static std::vector<std::string> RecipeNames();
};

} // namespace Engine::Audio
