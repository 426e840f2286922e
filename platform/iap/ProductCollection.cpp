/*
 * Looks a product up by linear scan, so the first of any duplicates wins.
 */
#include "platform/iap/ProductCollection.h"

namespace Engine::Iap
{

std::shared_ptr<Product> ProductCollection::WithId(const std::string& id) const
{
    for (const auto& p : _products)
        if (p->Definition().Id == id)
            return p;
    return nullptr;
}

} // namespace Engine::Iap
