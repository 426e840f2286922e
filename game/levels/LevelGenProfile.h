#pragma once

#include <cstdint>
#include <string>

#include "game/board/BookMeta.h"
#include "game/board/RuleId.h"
#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

namespace QLX::Runtime
{

// Authored settings of the level generator; a seed and one of these give the same level on every device.
class LevelGenProfile : public Engine::Assets::Asset
{
  public:
    // x: time step in seconds (at least 5); y: largest time limit.
    struct TimeQuantization
    {
        int32_t x = 15;
        int32_t y = 180;

        static const Engine::Core::FieldList& Fields();
    };

    int32_t shelves = 2;
    int32_t rowsPerShelf = 1;
    std::string libraryId;
    RuleId primaryRule = RuleId::Language;
    RuleId secondaryRule = RuleId::HeightOrder;
    int32_t misplacementsMin = 4;
    int32_t misplacementsMax = 8;
    int32_t cyclesMin = 1;
    int32_t cyclesMax = 3;
    int32_t decoysMin = 0;
    int32_t decoysMax = 0;
    float maxCorrectSlotsPercent = 0.05f;
    float lockedBooksPercent = 0.0f;
    float blockedSlotsPercent = 0.0f;
    bool useAdvancedDisorder = true;
    int32_t maxCycleLength = 5;
    float crossShelfCycleChance = 0.35f;
    bool smartSwapEnabled = false;
    int32_t hintLimit = 0;
    int32_t undoLimit = 0;
    bool useTargetOrdinal = true;
    bool showNextTargetOrdinal = false;
    TargetDisplayMode runeDisplayMode = TargetDisplayMode::GlyphPlusOrdinal;
    TargetNumeralStyle runeNumeralStyle = TargetNumeralStyle::Arabic;
    bool randomizeLanguageSymbols = false;
    bool randomizeGenreSymbols = false;
    bool randomizeColorPalette = false;
    int32_t imageMosaicPoolSize = 16;
    bool showImageMosaicImageMarker = false;
    bool showImageMosaicVolumeFallback = true;
    float swapTargetSeconds = 0.85f;
    float complexityPrimary = 0.1f;
    float complexitySecondary = 0.08f;
    float complexityDecoy = 0.05f;
    TimeQuantization timeQuantization{};
    float skillBufferMin = 0.15f;
    float skillBufferMax = 0.25f;

    // The authored fields in declaration order: asset JSON, copies and the level tool read profiles through it.
    static const Engine::Core::FieldList& Fields();
    // Registers the profile type and the enumerations its fields use.
    static void RegisterTypes();
};

} // namespace QLX::Runtime
