/*
 * Looks up entries of the authored screen table by a linear scan, either by id or by scene-flow
 * state, and the first match in list order wins. Id lookups compare against UIScreenEntry::Id, so
 * an entry without an id of its own is found under its template's name. The two Fields lists bind
 * the authored field names to the members that these lookups read.
 */
#include "framework/ui/UICoreConfig.h"

#include "platform/core/Fields.h"
#include "platform/engine/Template.h"

namespace DIVovoziDozo::UI
{

std::string UIScreenEntry::Id() const
{
    // With neither an id nor a template the result is the empty string.
    if (!_id.empty() || !_prefab.IsSet())
        return _id;
    return _prefab.Name();
}

const Engine::Core::FieldList& UIScreenEntry::Fields()
{
    using E = UIScreenEntry;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("_id", &E::_id)
                                                    .Add("_prefab", &E::_prefab)
                                                    .Add("_mapToState", &E::_mapToState)
                                                    .Add("_state", &E::_state)
                                                    .Add("_openOnBootstrap", &E::_openOnBootstrap);
    return list;
}

const Engine::World::TemplateRef* UICoreConfig::FindPrefab(const std::string& screenId) const
{
    // An entry with no id and no template has an empty Id(), so an empty request would otherwise
    // match it.
    if (screenId.empty())
        return nullptr;
    for (const UIScreenEntry& entry : _screens)
        if (entry.Id() == screenId)
            return &entry._prefab;
    return nullptr;
}

bool UICoreConfig::TryGetScreenForState(SceneFlow::AppState state, UIScreenEntry& entry) const
{
    for (const UIScreenEntry& candidate : _screens)
    {
        // _state defaults to Bootstrap, so without the flag an unmapped entry would answer for
        // Bootstrap.
        if (candidate._mapToState && candidate._state == state)
        {
            entry = candidate;
            return true;
        }
    }
    // Clears what the caller's entry held before, so a miss leaves no old screen in it.
    entry = UIScreenEntry();
    return false;
}

const Engine::Core::FieldList& UICoreConfig::Fields()
{
    using C = UICoreConfig;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("_initialScreenId", &C::_initialScreenId)
                                                    .Add("_screens", &C::_screens)
                                                    .Add("_defaultScreenTransitions", &C::_defaultScreenTransitions);
    return list;
}

} // namespace DIVovoziDozo::UI
