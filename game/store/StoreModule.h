#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground::UI::Store
{

// The store's and the daily reward's types and templates, and the piece a scene builder adds to put the store in
// a scene.
class StoreModule
{
  public:
    static constexpr const char* StorePopupTemplate = "Store/StorePopup";
    static constexpr const char* StoreItemTemplate = "Store/StoreItem";
    static constexpr const char* DailyPopupTemplate = "Daily/DailyPopup";
    static constexpr const char* StringTable = "QuillmereQuest_Store";

    // Asset types and templates; idempotent.
    static void Register();

    // For a scene being built: the scene's StorePopupProvider and, under `buttonParent` (a canvas or a panel of
    // one), a store open button at its top right. Returns the button's object.
    static Engine::World::SceneObject& AddStoreToScene(Engine::World::SceneObject& buttonParent);
};

} // namespace QLX::Playground::UI::Store
