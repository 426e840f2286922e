/*
 * Keeps one function-local static reference to the current provider and hands it to callers.
 * OnCreate claims that slot and OnDestroy gives it up, while TryGet falls back to a scene search
 * when the slot is empty.
 */
#include "game/store/StorePopupProvider.h"

#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"

namespace QLX::Playground::UI::Store
{
namespace
{

Engine::World::Ref<StorePopupProvider>& InstanceRef()
{
    static Engine::World::Ref<StorePopupProvider> instance;
    return instance;
}

} // namespace

StorePopupProvider::~StorePopupProvider() = default;

StorePopupProvider* StorePopupProvider::Instance()
{
    return InstanceRef().Get();
}

bool StorePopupProvider::TryGet(StorePopupProvider*& provider)
{
    provider = Instance();
    // The search result is not stored in the slot, so later calls search again until a provider's
    // OnCreate claims it.
    if (provider == nullptr)
        provider = Engine::World::FindFirst<StorePopupProvider>(Engine::World::Inactive::Include);
    return provider != nullptr;
}

void StorePopupProvider::OnCreate()
{
    if (Instance() != nullptr && Instance() != this)
    {
        Engine::World::Destroy(static_cast<Engine::World::Component&>(*this));
        return;
    }
    InstanceRef() = this;
}

void StorePopupProvider::OnDestroy()
{
    // Only the holder may empty the slot; without this check, a duplicate being destroyed would
    // clear the reference to the provider still in use.
    if (Instance() == this)
        InstanceRef() = nullptr;
}

const Engine::Core::FieldList& StorePopupProvider::Fields()
{
    using P = StorePopupProvider;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<P>()
                                                    .Add("storePopupPrefab", &P::storePopupPrefab)
                                                    .Add("requireOnline", &P::requireOnline);
    return list;
}

} // namespace QLX::Playground::UI::Store
