/*
 * Builds the value types that carry products and purchase outcomes between callers and the
 * purchase services. Product definitions and product infos trim their ids, so " gold " and "gold"
 * name the same product, while a purchase result keeps its id exactly as given. Nothing here
 * checks the values; a blank definition is still built and is told apart by IsValid.
 */
#include "framework/services/iap/IapTypes.h"

#include "platform/core/Strings.h"

#include <utility>

namespace DIVovoziDozo::Services::Iap
{

const char* IapProductTypeName(IapProductType type)
{
    switch (type)
    {
    case IapProductType::Consumable:
        return "Consumable";
    case IapProductType::NonConsumable:
        return "NonConsumable";
    case IapProductType::Subscription:
        return "Subscription";
    }
    // Reached only by a value outside the enum, such as a cast integer; PlatformType in
    // VantorIapService.cpp falls back to consumable too.
    return "Consumable";
}

IapProductDefinition::IapProductDefinition(std::string productId, IapProductType productType)
    : _productId(Engine::Core::Strings::Trim(productId)), _productType(productType)
{
}

IapProductInfo::IapProductInfo(std::string productId, std::string localizedPriceString,
                               Engine::Core::Decimal localizedPrice, std::string isoCurrencyCode,
                               std::string localizedTitle, std::string localizedDescription, bool isAvailableToPurchase)
    : _productId(Engine::Core::Strings::Trim(productId)), _localizedPriceString(std::move(localizedPriceString)),
      _localizedPrice(localizedPrice), _isoCurrencyCode(std::move(isoCurrencyCode)),
      _localizedTitle(std::move(localizedTitle)), _localizedDescription(std::move(localizedDescription)),
      _isAvailableToPurchase(isAvailableToPurchase)
{
}

IapPurchaseResult::IapPurchaseResult(IapPurchaseStatus status, std::string productId, std::string transactionId,
                                     std::string receipt, std::string failureReason, bool requiresConfirmation)
    : _status(status), _productId(std::move(productId)), _transactionId(std::move(transactionId)),
      _receipt(std::move(receipt)), _failureReason(std::move(failureReason)),
      _requiresConfirmation(requiresConfirmation)
{
}

// Transaction id and receipt stay empty and no confirmation is asked for, since a failed purchase
// leaves nothing to credit.
IapPurchaseResult IapPurchaseResult::Failure(std::string productId, std::string reason)
{
    return IapPurchaseResult(IapPurchaseStatus::Failed, std::move(productId), {}, {}, std::move(reason), false);
}

} // namespace DIVovoziDozo::Services::Iap
