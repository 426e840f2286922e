/*
 * Combines the alpha and flags of nested groups for an object by walking from it towards the root.
 * The three Combined methods pass a small accumulator to VisitGroups, which decides which groups
 * count. A global count of live groups, raised in OnCreate and lowered in the destructor, lets the
 * walk be skipped when there are none.
 */
#include "platform/ui/UiGroup.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace Engine::UI
{

namespace
{
// Calls fn for each enabled group from the object upwards until one ignores its parents.
int g_liveGroups = 0;

template <class Fn> void VisitGroups(const World::SceneObject& object, Fn&& fn)
{
    if (g_liveGroups == 0)
        return;
    for (const World::Transform* t = &object.Transform(); t != nullptr; t = t->Parent())
    {
        bool stop = false;
        for (UiGroup* group : t->Object().GetComponents<UiGroup>())
        {
            if (!group->Enabled())
                continue;
            fn(*group);
            // The stop takes effect only after all groups on this object have been visited. With
            // alpha 0.5 here and 0.8 on the parent the result is 0.4, or 0.5 if the group here
            // ignores its parents.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop)
            return;
    }
}
} // namespace

int UiGroup::LiveCount()
{
    return g_liveGroups;
}

UiGroup::~UiGroup()
{
    // A group whose OnCreate never ran was not counted, so it must not lower the count.
    if (_counted)
        --g_liveGroups;
}

void UiGroup::OnCreate()
{
    if (!_counted)
    {
        _counted = true;
        ++g_liveGroups;
    }
}

float UiGroup::CombinedAlpha(const World::SceneObject& object)
{
    float alpha = 1.0f;
    VisitGroups(object, [&](const UiGroup& g) { alpha *= g._alpha; });
    return alpha;
}

bool UiGroup::CombinedInteractable(const World::SceneObject& object)
{
    bool interactable = true;
    VisitGroups(object, [&](const UiGroup& g) { interactable = interactable && g._interactable; });
    return interactable;
}

bool UiGroup::CombinedBlocksRaycasts(const World::SceneObject& object)
{
    bool blocks = true;
    VisitGroups(object, [&](const UiGroup& g) { blocks = blocks && g._blocksRaycasts; });
    return blocks;
}

const Core::FieldList& UiGroup::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<UiGroup>()
            .Add("_alpha", &UiGroup::_alpha, Core::FieldFlags::Authored)
            .Add("_interactable", &UiGroup::_interactable, Core::FieldFlags::Authored)
            .Add("_blocksRaycasts", &UiGroup::_blocksRaycasts, Core::FieldFlags::Authored)
            .Add("_ignoreParentGroups", &UiGroup::_ignoreParentGroups, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
