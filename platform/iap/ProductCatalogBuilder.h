#pragma once

#include "platform/iap/ProductDefinition.h"

#include <string>
#include <vector>

namespace Engine::Iap
{

// The products an app asks the store about at initialisation.
class ProductCatalogBuilder
{
  public:
    ProductCatalogBuilder& AddProduct(std::string id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return _products; }

  private:
    std::vector<ProductDefinition> _products;
};

} // namespace Engine::Iap
