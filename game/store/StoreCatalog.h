#pragma once

#include "platform/assets/Asset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground::UI::Store
{

enum class StorePurchaseType : std::int32_t
{
    // Paid in coins; the server runs the purchase.
    EconomyVirtualPurchase = 0,
    // A real-money product of the platform store.
    IapProduct = 1,
};

// The authored list of what the store sells, in the order its rows appear.
class StoreCatalog : public Engine::Assets::Asset
{
  public:
    static constexpr const char* TypeName = "QLX.Playground.UI.Store.StoreCatalog";
    static constexpr const char* ResourcePath = "Store/StoreCatalog";

    struct Entry
    {
        StorePurchaseType PurchaseType = StorePurchaseType::EconomyVirtualPurchase;
        // Virtual purchase id or store product id; trimmed before use.
        std::string PurchaseId;
        // Shown for real-money rows; economy rows show the economy's purchase name.
        std::string Title;
        std::string DescriptionKey;
        // Name of a generated store icon (StoreArt); empty for none.
        std::string Icon;
        // Price of a real-money row when the store gives no localized price.
        std::string PriceTextOverride;

        static const Engine::Core::FieldList& Fields();
    };

    std::vector<Entry> entries;

    const std::vector<Entry>& Entries() const { return entries; }

    static const Engine::Core::FieldList& Fields();
    // Idempotent.
    static void RegisterType();
};

} // namespace QLX::Playground::UI::Store
