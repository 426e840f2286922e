/*
 * Holds the three economy ids in file-level strings that start at their defaults and are replaced
 * together by Configure. The getters return references to those strings, so a caller that keeps a
 * reference instead of a copy sees the new text after a later Configure.
 */
#include "game/shared/GameEconomySettings.h"

#include "platform/core/Strings.h"

namespace QLX::Playground
{

namespace
{
std::string g_currencyId = GameEconomySettings::DefaultCurrencyId;
std::string g_timeExtendInventoryId = GameEconomySettings::DefaultTimeExtendInventoryId;
std::string g_timeExtendPurchaseId = GameEconomySettings::DefaultTimeExtendPurchaseId;

// For example, " GEM " gives "GEM", while a value of spaces alone gives the fallback.
std::string OrDefault(std::string_view value, const char* fallback)
{
    return Engine::Core::Strings::IsNullOrWhiteSpace(value) ? std::string(fallback)
                                                            : Engine::Core::Strings::Trim(value);
}
} // namespace

const std::string& GameEconomySettings::CurrencyId()
{
    return g_currencyId;
}

const std::string& GameEconomySettings::TimeExtendInventoryId()
{
    return g_timeExtendInventoryId;
}

const std::string& GameEconomySettings::TimeExtendPurchaseId()
{
    return g_timeExtendPurchaseId;
}

void GameEconomySettings::Configure(std::string_view currencyId, std::string_view timeExtendInventoryId,
                                    std::string_view timeExtendPurchaseId)
{
    g_currencyId = OrDefault(currencyId, DefaultCurrencyId);
    g_timeExtendInventoryId = OrDefault(timeExtendInventoryId, DefaultTimeExtendInventoryId);
    g_timeExtendPurchaseId = OrDefault(timeExtendPurchaseId, DefaultTimeExtendPurchaseId);
}

void GameEconomySettings::ResetForTests()
{
    // Three empty views count as blank, so each id goes back to its own default.
    Configure({}, {}, {});
}

} // namespace QLX::Playground
