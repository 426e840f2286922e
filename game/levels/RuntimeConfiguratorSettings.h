#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

#include <cstdint>
#include <vector>

namespace QLX::Playground
{

// A slider's range and whether it moves in whole numbers.
struct SliderRange
{
    float min = 0.0f;
    float max = 0.0f;
    bool wholeNumbers = false;

    float Min() const { return min; }
    float Max() const { return max; }
    bool UseWholeNumbers() const { return wholeNumbers; }
    // Only a range whose minimum lies below its maximum is used.
    bool IsValid() const { return min < max; }

    static SliderRange Whole(float min, float max) { return {min, max, true}; }
    static SliderRange Continuous(float min, float max) { return {min, max, false}; }

    static const Engine::Core::FieldList& Fields();
};

// The authored ranges and option lists of the runtime level configurator; an invalid range or an empty list
// falls back to the configurator's built-in one.
class RuntimeConfiguratorSettings : public Engine::Assets::Asset
{
  public:
    std::vector<int32_t> shelvesOptions{1, 2, 3, 4, 5};
    std::vector<int32_t> rowsOptions{1, 2};
    SliderRange misplacementsMin = SliderRange::Whole(0, 60);
    SliderRange misplacementsMax = SliderRange::Whole(0, 60);
    SliderRange cyclesMin = SliderRange::Whole(0, 15);
    SliderRange cyclesMax = SliderRange::Whole(0, 15);
    SliderRange decoysMin = SliderRange::Whole(0, 20);
    SliderRange decoysMax = SliderRange::Whole(0, 20);
    SliderRange lockedBooksPercent = SliderRange::Continuous(0, 0.5f);
    SliderRange blockedSlotsPercent = SliderRange::Continuous(0, 0.5f);
    SliderRange maxCycleLength = SliderRange::Whole(2, 12);
    SliderRange crossShelfChance = SliderRange::Continuous(0, 1);
    SliderRange complexityPrimary = SliderRange::Continuous(0, 0.5f);
    SliderRange complexitySecondary = SliderRange::Continuous(0, 0.5f);
    SliderRange complexityDecoy = SliderRange::Continuous(0, 0.5f);
    SliderRange skillBufferMin = SliderRange::Continuous(0, 0.5f);
    SliderRange skillBufferMax = SliderRange::Continuous(0, 0.5f);

    static const Engine::Core::FieldList& Fields();
    static void RegisterTypes();
};

} // namespace QLX::Playground
