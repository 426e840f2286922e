#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground::UI::Store
{

// Names the store template of a scene for the store open buttons. The first one created is the Instance; a second
// one removes itself.
class StorePopupProvider : public Engine::World::Component
{
  public:
    ~StorePopupProvider() override;

    static StorePopupProvider* Instance();
    // Instance, else the first provider in the loaded scenes (inactive ones included).
    static bool TryGet(StorePopupProvider*& provider);

    Engine::World::Template* StorePopupPrefab() const { return storePopupPrefab.Get(); }
    bool RequireOnline() const { return requireOnline; }

    static const Engine::Core::FieldList& Fields();

    Engine::World::TemplateRef storePopupPrefab;
    bool requireOnline = true;

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace QLX::Playground::UI::Store
