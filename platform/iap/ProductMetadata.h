#pragma once

#include "platform/core/Decimal.h"

#include <string>

namespace Engine::Iap
{

// What the store tells about a product in the player's locale.
struct ProductMetadata
{
    std::string LocalizedPriceString;
    Core::Decimal LocalizedPrice;
    std::string IsoCurrencyCode;
    std::string LocalizedTitle;
    std::string LocalizedDescription;
};

} // namespace Engine::Iap
