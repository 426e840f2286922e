#pragma once

#include "platform/math/Vector2.h"

#include <string>
#include <vector>

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground::UI::Store
{

class StorePopupProvider;

// The store's and the daily reward's types and templates, and the piece a scene builder adds to put the store in
// a scene.
class StoreModule
{
  public:
    static constexpr const char* StorePopupTemplate = "StorePopup";
    static constexpr const char* StoreItemTemplate = "StoreItem";
    static constexpr const char* DailyPopupTemplate = "DailyPopup";
    static constexpr const char* StringTable = "QuillmereQuest_Store";

    // The purchase ids of the shipped catalog's entries, in order (the cloud bootstrap preloads their definitions).
    static std::vector<std::string> CatalogPurchaseIds();

    // Asset types and templates; idempotent.
    static void Register();

    // For a scene being built: the StorePopupProvider that names the store template for the store open buttons.
    static StorePopupProvider& AddStoreToScene();
    // A round store open button under `parent` (inside a canvas), placed by anchor and pixel offset.
    static Engine::World::SceneObject& AddStoreOpenButton(Engine::World::SceneObject& parent,
                                                          Engine::Math::Vector2 anchor, Engine::Math::Vector2 offset);
};

} // namespace QLX::Playground::UI::Store
