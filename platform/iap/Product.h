#pragma once

#include "platform/iap/ProductDefinition.h"
#include "platform/iap/ProductMetadata.h"

#include <optional>
#include <string>

namespace Engine::Iap
{

// A product as the store knows it. The store fills the transaction id and receipt when it delivers a purchase.
class Product
{
  public:
    Product(ProductDefinition definition, std::optional<ProductMetadata> metadata, bool availableToPurchase);

    const ProductDefinition& Definition() const { return _definition; }
    // None when the store has no information about the product.
    const std::optional<ProductMetadata>& Metadata() const { return _metadata; }
    bool AvailableToPurchase() const { return _available; }
    // "T-<n>", unique per data folder; empty before a delivery.
    const std::string& TransactionId() const { return _transactionId; }
    // Signed JSON receipt of the last delivery; never write it to a log.
    const std::string& Receipt() const { return _receipt; }
    bool HasReceipt() const { return !_receipt.empty(); }

    void SetDelivery(std::string transactionId, std::string receipt);

  private:
    ProductDefinition _definition;
    std::optional<ProductMetadata> _metadata;
    bool _available = false;
    std::string _transactionId;
    std::string _receipt;
};

} // namespace Engine::Iap
