#pragma once

#include <string>
#include <string_view>

namespace QLX::Runtime::detail
{

// The few text rules the level files follow: Unicode white space for trimming, ASCII folding for names.
class TextUtil
{
  public:
    static bool IsNullOrWhiteSpace(std::string_view text);
    static std::string Trim(std::string_view text);
    static bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    // Ordinal order after ASCII case folding.
    static bool LessIgnoreCase(const std::string& a, const std::string& b);
};

} // namespace QLX::Runtime::detail
