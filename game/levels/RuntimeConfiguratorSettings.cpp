/*
 * Describes the configurator's settings to the engine: each field list pairs a text name with a
 * member, and RegisterTypes enters the settings as an asset type. SliderRange has a list of its
 * own because most of the settings are ranges of that type.
 */
#include "game/levels/RuntimeConfiguratorSettings.h"

#include "platform/assets/AssetRegistry.h"

namespace QLX::Playground
{

// The list is built on the first call and shared by later ones. IsValid is computed from min and
// max, so only the three stored values are listed.
const Engine::Core::FieldList& SliderRange::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SliderRange>()
                                                    .Add("min", &SliderRange::min)
                                                    .Add("max", &SliderRange::max)
                                                    .Add("wholeNumbers", &SliderRange::wholeNumbers);
    return list;
}

// A member is part of this list only through its own Add line, so a new setting must be added here
// as well as in the class. The text names are separate from the C++ names: renaming a member
// leaves its text name as it was.
const Engine::Core::FieldList& RuntimeConfiguratorSettings::Fields()
{
    using S = RuntimeConfiguratorSettings;
    // Names ending in Min or Max are whole slider ranges, not single bounds: misplacementsMin has
    // its own min of 0 and max of 60 by default.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("shelvesOptions", &S::shelvesOptions)
                                                    .Add("rowsOptions", &S::rowsOptions)
                                                    .Add("misplacementsMin", &S::misplacementsMin)
                                                    .Add("misplacementsMax", &S::misplacementsMax)
                                                    .Add("cyclesMin", &S::cyclesMin)
                                                    .Add("cyclesMax", &S::cyclesMax)
                                                    .Add("decoysMin", &S::decoysMin)
                                                    .Add("decoysMax", &S::decoysMax)
                                                    .Add("lockedBooksPercent", &S::lockedBooksPercent)
                                                    .Add("blockedSlotsPercent", &S::blockedSlotsPercent)
                                                    .Add("maxCycleLength", &S::maxCycleLength)
                                                    .Add("crossShelfChance", &S::crossShelfChance)
                                                    .Add("complexityPrimary", &S::complexityPrimary)
                                                    .Add("complexitySecondary", &S::complexitySecondary)
                                                    .Add("complexityDecoy", &S::complexityDecoy)
                                                    .Add("skillBufferMin", &S::skillBufferMin)
                                                    .Add("skillBufferMax", &S::skillBufferMax);
    return list;
}

// Called from the levels module's registration; SliderRange gets no entry of its own here.
void RuntimeConfiguratorSettings::RegisterTypes()
{
    Engine::Assets::RegisterAssetType<RuntimeConfiguratorSettings>("QLX.Playground.RuntimeConfiguratorSettings",
                                                                   "QLX.Playground");
}

} // namespace QLX::Playground
