#pragma once

#include <string>
#include <string_view>

namespace QLX::Playground
{

// The economy ids the game uses, set at boot by the cloud bootstrap.
class GameEconomySettings
{
  public:
    static constexpr const char* DefaultCurrencyId = "BOOKMARK";
    static constexpr const char* DefaultTimeExtendInventoryId = "TIME_EXTEND";
    static constexpr const char* DefaultTimeExtendPurchaseId = "BUY_EXTENDER_TIME";

    static const std::string& CurrencyId();
    static const std::string& TimeExtendInventoryId();
    static const std::string& TimeExtendPurchaseId();

    // Each id trimmed; a blank one sets that id's default.
    static void Configure(std::string_view currencyId, std::string_view timeExtendInventoryId,
                          std::string_view timeExtendPurchaseId);
    static void ResetForTests();
};

} // namespace QLX::Playground
