#pragma once

#include "game/board/BoardDimensions.h"
#include "game/board/BookMeta.h"
#include "game/board/BookVisualDescriptor.h"
#include "game/board/LevelDisorderSnapshot.h"
#include "game/board/LevelQolSettings.h"
#include "game/board/RuleId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QLX::Runtime
{

// Everything a level needs at run time, validated once and read-only afterwards. A copy is a deep copy of the
// arrays (the overlay arrays inside the visual descriptors are shared; they never change).
class LevelRuntimeConfig
{
  public:
    // What a config is made of, named at the call site:
    //   LevelRuntimeConfig({.seed = 7, .dimensions = dims, .primaryRule = RuleId::ColorPalette, ...})
    // The arrays are optional so that an absent one is refused with its name rather than read as empty.
    struct Params
    {
        int32_t seed = 0;
        BoardDimensions dimensions{};
        RuleId primaryRule = RuleId::None;
        RuleId secondaryRule = RuleId::None;
        int32_t timeSeconds = 0;
        std::string libraryId{};
        std::optional<std::vector<BookMeta>> catalog{};
        std::optional<std::vector<int32_t>> startLayout{};
        std::optional<std::vector<int32_t>> goalLayout{};
        std::optional<std::vector<BookVisualDescriptor>> visuals{};
        LevelDisorderSnapshot disorder{};
        LevelQolSettings qolSettings{};
        float estimatedMinSwaps = 0.0f;
        std::optional<std::vector<bool>> lockedBooks{};
        std::optional<std::vector<bool>> blockedSlots{};
        int32_t logicalBandsPerShelf = 1;
    };

    // Checks, in this order, and throws at the first failure (parameter named, no config made): absent catalog,
    // start and goal layouts; layout lengths against TotalSlots; an empty catalog; absent visuals and their
    // length; absent locked books and blocked slots and their lengths. Level files are shared between players,
    // so it then refuses layouts holding book ids outside the catalog, and layouts that do not place every
    // catalog book exactly once.
    explicit LevelRuntimeConfig(Params params);

    int32_t Seed() const { return _seed; }
    const BoardDimensions& Dimensions() const { return _dimensions; }
    RuleId PrimaryRule() const { return _primaryRule; }
    // None when the level has no ordering rule.
    RuleId SecondaryRule() const { return _secondaryRule; }
    // Whole seconds; 0 or less means the countdown never runs.
    int32_t TimeSeconds() const { return _timeSeconds; }
    // "" when none was given.
    const std::string& LibraryId() const { return _libraryId; }
    const LevelDisorderSnapshot& Disorder() const { return _disorder; }
    const LevelQolSettings& QoL() const { return _qol; }
    float EstimatedMinSwaps() const { return _estimatedMinSwaps; }
    // Book id = index; never empty.
    const std::vector<BookMeta>& Catalog() const { return _catalog; }
    const std::vector<int32_t>& StartLayout() const { return _startLayout; }
    const std::vector<int32_t>& GoalLayout() const { return _goalLayout; }
    // Indexed by book id.
    const std::vector<BookVisualDescriptor>& Visuals() const { return _visuals; }
    // Indexed by book id: the book starts locked.
    const std::vector<bool>& LockedBooks() const { return _lockedBooks; }
    // Indexed by slot: the slot starts blocked until its row is solved.
    const std::vector<bool>& BlockedSlots() const { return _blockedSlots; }
    // At least 1; shown in logs only.
    int32_t LogicalBandsPerShelf() const { return _logicalBandsPerShelf; }

  private:
    int32_t _seed;
    BoardDimensions _dimensions;
    RuleId _primaryRule;
    RuleId _secondaryRule;
    int32_t _timeSeconds;
    std::string _libraryId;
    LevelDisorderSnapshot _disorder;
    LevelQolSettings _qol;
    float _estimatedMinSwaps;
    std::vector<BookMeta> _catalog;
    std::vector<int32_t> _startLayout;
    std::vector<int32_t> _goalLayout;
    std::vector<BookVisualDescriptor> _visuals;
    std::vector<bool> _lockedBooks;
    std::vector<bool> _blockedSlots;
    int32_t _logicalBandsPerShelf;
};

} // namespace QLX::Runtime
