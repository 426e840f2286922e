/*
 * Describes the store catalog to the engine, so that its data can be handled by name. The two
 * field lists tie member names to members, for the catalog and for one entry, and RegisterType
 * adds the enum's value names and the asset type itself. StoreModule::Register calls RegisterType
 * before it registers the components.
 */
#include "game/store/StoreCatalog.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Playground::UI::Store
{
const Engine::Core::FieldList& StoreCatalog::Entry::Fields()
{
    using E = StoreCatalog::Entry;
    // Built on the first call and shared by later ones. A new Entry member needs its own Add to be
    // part of the list.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("PurchaseType", &E::PurchaseType)
                                                    .Add("PurchaseId", &E::PurchaseId)
                                                    .Add("Title", &E::Title)
                                                    .Add("DescriptionKey", &E::DescriptionKey)
                                                    .Add("Icon", &E::Icon)
                                                    .Add("PriceTextOverride", &E::PriceTextOverride);
    return list;
}

const Engine::Core::FieldList& StoreCatalog::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<StoreCatalog>().Add("entries", &StoreCatalog::entries);
    return list;
}

void StoreCatalog::RegisterType()
{
    // Each enumerator needs a pair here to have a name; extend the list together with the enum.
    Engine::Core::TypeRegistry::RegisterEnum<StorePurchaseType>(
        "QLX.Playground.UI.Store.StorePurchaseType", "QLX.Playground",
        {{"EconomyVirtualPurchase", StorePurchaseType::EconomyVirtualPurchase},
         {"IapProduct", StorePurchaseType::IapProduct}});
    Engine::Assets::RegisterAssetType<StoreCatalog>(TypeName, "QLX.Playground");
}

} // namespace QLX::Playground::UI::Store
