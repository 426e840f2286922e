/*
 * Controls what one overlay place on a book shows: its visibility, its projector and the material
 * that texture overlays write to. OnReset fills in references that are still empty from the
 * object's children. The material is resolved on first request and cached, so later requests
 * return the same one. The four derived markers differ in their slot and share the base field
 * list.
 */
#include "game/board/BookDecalMarker.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& BookDecalMarker::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BookDecalMarker>()
                                                    .Add("projector", &BookDecalMarker::projector)
                                                    .Add("text", &BookDecalMarker::text)
                                                    .Add("instantiateMaterial", &BookDecalMarker::instantiateMaterial);
    return list;
}

const Engine::Core::FieldList& PrimaryDecalMarker::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<PrimaryDecalMarker>().Include<BookDecalMarker>();
    return list;
}

const Engine::Core::FieldList& TopDecalMarker::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<TopDecalMarker>().Include<BookDecalMarker>();
    return list;
}

const Engine::Core::FieldList& BottomDecalMarker::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<BottomDecalMarker>().Include<BookDecalMarker>();
    return list;
}

const Engine::Core::FieldList& SideDecalMarker::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<SideDecalMarker>().Include<BookDecalMarker>();
    return list;
}

void BookDecalMarker::OnReset()
{
    if (!projector)
    {
        projector = Object().GetInChildren<Engine::Render::DecalProjector>(Engine::World::Inactive::Include);
    }
    if (!text)
    {
        text = Object().GetInChildren<Engine::UI::RichTextLabel>(Engine::World::Inactive::Include);
    }
}

void BookDecalMarker::SetVisible(bool visible)
{
    if (Object().ActiveSelf() != visible)
    {
        Object().SetActive(visible);
    }
    // The label may sit on another object with its own active flag. If it shares the marker's
    // object, the flag already matches here and nothing more happens.
    if (auto* label = text.Get(); label != nullptr && label->Object().ActiveSelf() != visible)
    {
        label->Object().SetActive(visible);
    }
}

Engine::Render::Material* BookDecalMarker::GetOrCreateMaterialInstance()
{
    auto* decal = projector.Get();
    if (decal == nullptr)
    {
        return nullptr;
    }
    if (!_materialInstance)
    {
        const auto& source = decal->Material();
        // A missing source is not cached, so a later call tries again once the projector has a
        // material.
        if (!source)
        {
            return nullptr;
        }
        if (instantiateMaterial)
        {
            _materialInstance = std::make_shared<Engine::Render::Material>(*source);
            // The projector must be given the copy, or changes to it would not be drawn.
            decal->SetMaterial(_materialInstance);
        }
        else
        {
            // Without a copy, texture and colour changes reach everything else that uses this
            // material.
            _materialInstance = source;
        }
    }
    return _materialInstance.get();
}

void BookDecalMarker::SetProjectorEnabled(bool enabled)
{
    if (auto* decal = projector.Get())
    {
        decal->SetEnabled(enabled);
    }
}

} // namespace QLX::Runtime
