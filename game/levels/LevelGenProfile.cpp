/*
 * Describes a generator profile to the platform: which fields it has, under which names, and which
 * types go with them. Each Fields function builds its list on the first call and hands out that
 * same list afterwards. The profile's list refers to the nested time pair and to enumerations, so
 * RegisterTypes makes the enumerations known along with the asset type. The names are plain
 * strings beside member pointers: renaming a member leaves its outside name as it was.
 */
#include "game/levels/LevelGenProfile.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Runtime
{

using Engine::Core::FieldList;

// Data names the step and the upper limit x and y; with the defaults they carry 15 and 180.
const FieldList& LevelGenProfile::TimeQuantization::Fields()
{
    static const FieldList list =
        FieldList::Of<TimeQuantization>().Add("x", &TimeQuantization::x).Add("y", &TimeQuantization::y);
    return list;
}

const FieldList& LevelGenProfile::Fields()
{
    using P = LevelGenProfile;
    // Built once, on the first call; C++ lets only one thread initialise a local static. A new
    // field of the class stays invisible to whatever works through this list until it has an Add
    // here, at the place matching its declaration. Changing a string, as opposed to a member, cuts
    // the field off from data stored under the old name.
    static const FieldList list = FieldList::Of<P>()
                                      .Add("shelves", &P::shelves)
                                      .Add("rowsPerShelf", &P::rowsPerShelf)
                                      .Add("libraryId", &P::libraryId)
                                      .Add("primaryRule", &P::primaryRule)
                                      .Add("secondaryRule", &P::secondaryRule)
                                      .Add("misplacementsMin", &P::misplacementsMin)
                                      .Add("misplacementsMax", &P::misplacementsMax)
                                      .Add("cyclesMin", &P::cyclesMin)
                                      .Add("cyclesMax", &P::cyclesMax)
                                      .Add("decoysMin", &P::decoysMin)
                                      .Add("decoysMax", &P::decoysMax)
                                      .Add("maxCorrectSlotsPercent", &P::maxCorrectSlotsPercent)
                                      .Add("lockedBooksPercent", &P::lockedBooksPercent)
                                      .Add("blockedSlotsPercent", &P::blockedSlotsPercent)
                                      .Add("useAdvancedDisorder", &P::useAdvancedDisorder)
                                      .Add("maxCycleLength", &P::maxCycleLength)
                                      .Add("crossShelfCycleChance", &P::crossShelfCycleChance)
                                      .Add("smartSwapEnabled", &P::smartSwapEnabled)
                                      .Add("hintLimit", &P::hintLimit)
                                      .Add("undoLimit", &P::undoLimit)
                                      .Add("useTargetOrdinal", &P::useTargetOrdinal)
                                      .Add("showNextTargetOrdinal", &P::showNextTargetOrdinal)
                                      .Add("runeDisplayMode", &P::runeDisplayMode)
                                      .Add("runeNumeralStyle", &P::runeNumeralStyle)
                                      .Add("randomizeLanguageSymbols", &P::randomizeLanguageSymbols)
                                      .Add("randomizeGenreSymbols", &P::randomizeGenreSymbols)
                                      .Add("randomizeColorPalette", &P::randomizeColorPalette)
                                      .Add("imageMosaicPoolSize", &P::imageMosaicPoolSize)
                                      .Add("showImageMosaicImageMarker", &P::showImageMosaicImageMarker)
                                      .Add("showImageMosaicVolumeFallback", &P::showImageMosaicVolumeFallback)
                                      .Add("swapTargetSeconds", &P::swapTargetSeconds)
                                      .Add("complexityPrimary", &P::complexityPrimary)
                                      .Add("complexitySecondary", &P::complexitySecondary)
                                      .Add("complexityDecoy", &P::complexityDecoy)
                                      .Add("timeQuantization", &P::timeQuantization)
                                      .Add("skillBufferMin", &P::skillBufferMin)
                                      .Add("skillBufferMax", &P::skillBufferMax);
    return list;
}

void LevelGenProfile::RegisterTypes()
{
    using Engine::Core::TypeRegistry;
    Engine::Assets::RegisterAssetType<LevelGenProfile>("QLX.Runtime.LevelGenProfile", "QLX.Runtime");
    // The enumerations are declared outside this class, so other code may have registered them
    // first; each is looked up and added only when absent. The checks are independent: with RuleId
    // already known, the display mode and the numeral style are still added.
    if (TypeRegistry::Of<RuleId>() == nullptr)
    {
        TypeRegistry::RegisterEnum<RuleId>("QLX.Runtime.RuleId", "QLX.Runtime", kRuleIdNames);
    }
    if (TypeRegistry::Of<TargetDisplayMode>() == nullptr)
    {
        TypeRegistry::RegisterEnum<TargetDisplayMode>("QLX.Runtime.TargetDisplayMode", "QLX.Runtime",
                                                      kTargetDisplayModeNames);
    }
    if (TypeRegistry::Of<TargetNumeralStyle>() == nullptr)
    {
        TypeRegistry::RegisterEnum<TargetNumeralStyle>("QLX.Runtime.TargetNumeralStyle", "QLX.Runtime",
                                                       kTargetNumeralStyleNames);
    }
}

} // namespace QLX::Runtime
