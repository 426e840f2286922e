#pragma once

#include "game/board/BoardGrid.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/RuleId.h"

#include <cstdint>

namespace QLX::Runtime
{

// Checks the working state of a grid row by row against a level's primary (grouping) and secondary (ordering)
// rule. A rule of the wrong kind in either place is not checked.
class BoardValidator
{
  public:
    // Mosaic ids of older levels were numbered image x 9 + piece; such rows still pass.
    static constexpr int32_t LegacyImageMosaicBooksPerShelf = 9;

    // bandsPerShelf is the level's LogicalBandsPerShelf, raised to at least 1; no check depends on it.
    BoardValidator(RuleId primaryRule, RuleId secondaryRule, int32_t bandsPerShelf);

    RuleId PrimaryRule() const { return _primaryRule; }
    RuleId SecondaryRule() const { return _secondaryRule; }
    int32_t BandsPerShelf() const { return _bandsPerShelf; }

    // A book id outside the catalog fails in BoardState::GetMetaById.
    BoardValidationResult Evaluate(const BoardGrid& grid) const;

  private:
    RuleId _primaryRule;
    RuleId _secondaryRule;
    int32_t _bandsPerShelf;
};

} // namespace QLX::Runtime
