#pragma once

#include "game/board/ShelfValidationResult.h"

#include <memory>
#include <span>
#include <vector>

namespace QLX::Runtime
{

// The result of a whole board: one row result per row, shelf by shelf. A default result (nothing validated yet)
// is unsolved and has no rows. Copies share the row array, which never changes.
class BoardValidationResult
{
  public:
    BoardValidationResult() = default;
    BoardValidationResult(bool primaryValid, bool secondaryValid, std::vector<ShelfValidationResult> shelfResults);

    bool PrimaryValid() const { return _primaryValid; }
    bool SecondaryValid() const { return _secondaryValid; }
    bool IsSolved() const { return _primaryValid && _secondaryValid; }
    std::span<const ShelfValidationResult> ShelfResults() const;

  private:
    std::shared_ptr<const std::vector<ShelfValidationResult>> _shelfResults;
    bool _primaryValid = false;
    bool _secondaryValid = false;
};

} // namespace QLX::Runtime
