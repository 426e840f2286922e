/*
 * Collects product definitions in the order first added; adding an id again only changes its type,
 * so ids stay unique.
 */
#include "platform/iap/ProductCatalogBuilder.h"

namespace Engine::Iap
{

ProductCatalogBuilder& ProductCatalogBuilder::AddProduct(std::string id, ProductType type)
{
    for (auto& p : _products)
        if (p.Id == id)
        {
            p.Type = type;
            return *this;
        }
    _products.push_back({std::move(id), type});
    return *this;
}

} // namespace Engine::Iap
