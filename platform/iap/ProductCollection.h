/*
 * Holds the shared products a store controller offers, in the order they were given. Copies of the
 * collection point to the same Product objects, so a delivery set through one is seen through the
 * other.
 */
#pragma once

#include "platform/iap/Product.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Iap
{

class ProductCollection
{
  public:
    ProductCollection() = default;
    explicit ProductCollection(std::vector<std::shared_ptr<Product>> products) : _products(std::move(products)) {}

    int Count() const { return static_cast<int>(_products.size()); }
    // Exact id; null when unknown.
    std::shared_ptr<Product> WithId(const std::string& id) const;
    const std::vector<std::shared_ptr<Product>>& All() const { return _products; }

  private:
    std::vector<std::shared_ptr<Product>> _products;
};

} // namespace Engine::Iap
