#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

// The notes of a looping track as its recipe lays them out: small to hold, rendered a block at a time by a
// SynthStream while the track plays.
struct SynthScore;

// Plays a score as a seamless loop, rendering just ahead of where it is read, so a long track holds a few thousand
// samples while it plays and none while it does not. Reading every frame in order gives the same samples as
// rendering the recipe whole.
class SynthStream
{
  public:
    static constexpr int BlockFrames = 4096;

    // Null for a recipe that renders whole (the short one-shot sounds).
    static std::shared_ptr<const SynthScore> Compose(const SynthRecipe& recipe);
    static std::int64_t Frames(const SynthScore& score);

    explicit SynthStream(std::shared_ptr<const SynthScore> score);
    ~SynthStream();

    std::int64_t Frames() const;
    // The sample at frame (0 <= frame < Frames()). Frames read in playing order, the loop's end running on into its
    // start, cost one block render every BlockFrames; a jump starts over at the block it lands in.
    float At(std::int64_t frame);
    // Blocks rendered so far (tests: a read in order renders each block once).
    int BlocksRendered() const { return _blocksRendered; }

  private:
    struct Block
    {
        std::int64_t Base = -1;
        std::vector<float> Samples;
        bool Holds(std::int64_t frame) const
        {
            return Base >= 0 && frame >= Base && frame < Base + static_cast<std::int64_t>(Samples.size());
        }
    };
    void RenderNext();
    void RenderBlock(std::int64_t base);
    void StartAt(std::int64_t base);

    std::shared_ptr<const SynthScore> _score;
    Block _current;
    Block _previous;
    std::vector<double> _raw;
    // The low-pass filter's state at the end of the current block.
    double _filter = 0.0;
    int _blocksRendered = 0;
};

} // namespace Engine::Audio
