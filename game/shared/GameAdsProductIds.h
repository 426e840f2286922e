#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QLX::Playground
{

// The in-app product ids whose purchase removes ads: four built in, more added at start-up by the cloud bootstrap.
// Ids are only ever added. Safe from any thread.
class GameAdsProductIds
{
  public:
    // False for a blank id; otherwise whether the set holds the trimmed id, ignoring case.
    static bool IsRemoveAdsProduct(std::string_view productId);
    // Adds every non-blank id, trimmed.
    static void Configure(const std::vector<std::string>& extraProductIds);
    // Back to the four built-in ids.
    static void ResetForTests();
};

} // namespace QLX::Playground
