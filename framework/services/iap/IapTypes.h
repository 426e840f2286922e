#pragma once

#include "platform/core/Decimal.h"

#include <string>

namespace DIVovoziDozo::Services::Iap
{

enum class IapProductType
{
    Consumable = 0,
    NonConsumable = 1,
    Subscription = 2,
};

enum class IapPurchaseStatus
{
    Succeeded = 0,
    Failed = 1,
    Canceled = 2,
    Deferred = 3,
};

// "Consumable", "NonConsumable", "Subscription".
const char* IapProductTypeName(IapProductType type);

// A product the store is asked about. The id is trimmed; a blank id becomes empty.
class IapProductDefinition
{
  public:
    IapProductDefinition(std::string productId, IapProductType productType);
    const std::string& ProductId() const { return _productId; }
    IapProductType ProductType() const { return _productType; }
    bool IsValid() const { return !_productId.empty(); }

  private:
    std::string _productId;
    IapProductType _productType;
};

// What the store says about a product, in the player's locale. Empty by default.
class IapProductInfo
{
  public:
    IapProductInfo() = default;
    IapProductInfo(std::string productId, std::string localizedPriceString, Engine::Core::Decimal localizedPrice,
                   std::string isoCurrencyCode, std::string localizedTitle, std::string localizedDescription,
                   bool isAvailableToPurchase);

    const std::string& ProductId() const { return _productId; }
    const std::string& LocalizedPriceString() const { return _localizedPriceString; }
    const Engine::Core::Decimal& LocalizedPrice() const { return _localizedPrice; }
    const std::string& IsoCurrencyCode() const { return _isoCurrencyCode; }
    const std::string& LocalizedTitle() const { return _localizedTitle; }
    const std::string& LocalizedDescription() const { return _localizedDescription; }
    bool IsAvailableToPurchase() const { return _isAvailableToPurchase; }

  private:
    std::string _productId;
    std::string _localizedPriceString;
    Engine::Core::Decimal _localizedPrice;
    std::string _isoCurrencyCode;
    std::string _localizedTitle;
    std::string _localizedDescription;
    bool _isAvailableToPurchase = false;
};

// The outcome of a real-money purchase. A successful one stays pending at the store until it is confirmed (after
// the server credited it). The receipt is never written to a log.
class IapPurchaseResult
{
  public:
    IapPurchaseResult(IapPurchaseStatus status, std::string productId, std::string transactionId, std::string receipt,
                      std::string failureReason, bool requiresConfirmation);

    static IapPurchaseResult Failure(std::string productId, std::string reason);

    IapPurchaseStatus Status() const { return _status; }
    const std::string& ProductId() const { return _productId; }
    const std::string& TransactionId() const { return _transactionId; }
    const std::string& Receipt() const { return _receipt; }
    const std::string& FailureReason() const { return _failureReason; }
    bool RequiresConfirmation() const { return _requiresConfirmation; }
    bool IsSuccess() const { return _status == IapPurchaseStatus::Succeeded; }

  private:
    IapPurchaseStatus _status;
    std::string _productId;
    std::string _transactionId;
    std::string _receipt;
    std::string _failureReason;
    bool _requiresConfirmation;
};

} // namespace DIVovoziDozo::Services::Iap
