/*
 * Keeps the definition, metadata and availability given at construction unchanged, while each
 * delivery replaces the transaction id and receipt together.
 */
#include "platform/iap/Product.h"

namespace Engine::Iap
{

Product::Product(ProductDefinition definition, std::optional<ProductMetadata> metadata, bool availableToPurchase)
    : _definition(std::move(definition)), _metadata(std::move(metadata)), _available(availableToPurchase)
{
}

void Product::SetDelivery(std::string transactionId, std::string receipt)
{
    _transactionId = std::move(transactionId);
    _receipt = std::move(receipt);
}

} // namespace Engine::Iap
