/*
 * Pairs a product id with its type, consumable unless set otherwise.
 */
#pragma once

#include "platform/iap/PurchasingEnums.h"

#include <string>

namespace Engine::Iap
{

struct ProductDefinition
{
    std::string Id;
    ProductType Type = ProductType::Consumable;
};

} // namespace Engine::Iap
