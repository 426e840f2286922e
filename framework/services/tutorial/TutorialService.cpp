/*
 * Matches raised triggers against definitions grouped by trigger id and reports those the current
 * player may still see. RaiseTrigger consults two sets: the stored seen set of the player's scope,
 * and the in-memory pending set, which holds a show-once tutorial from its report until
 * TryMarkSeen or DismissPending removes it. Ids are trimmed before they are stored or looked up,
 * so both sides of a comparison have the same form.
 */
#include "framework/services/tutorial/TutorialService.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <utility>

namespace DIVovoziDozo::Services::Tutorial
{

namespace
{

// Trimmed; blank becomes empty, and an empty id never matches.
std::string NormalizeId(std::string_view id)
{
    return Engine::Core::Strings::Trim(id);
}

} // namespace

const Engine::Core::FieldList& TutorialService::TutorialSeenPayload::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<TutorialSeenPayload>().Add("TutorialIds", &TutorialSeenPayload::TutorialIds);
    return list;
}

TutorialService::TutorialService(PlayerIdSource playerIdSource) : _playerIdSource(std::move(playerIdSource)) {}

std::string TutorialService::CurrentScope() const
{
    // The source is asked on each call and its answer is not cached, so a sign-in between two
    // calls switches to the other player's seen set. An id of blanks counts as signed out.
    std::string userId = _playerIdSource ? Engine::Core::Strings::Trim(_playerIdSource()) : std::string();
    return userId.empty() ? std::string(GuestScope) : userId;
}

// The scope comes first so that ClearSeenForCurrentPlayer can find one player's entries by prefix:
// scope "guest" and tutorial "intro" give "guest|intro".
std::string TutorialService::PendingText(const std::string& scope, const std::string& tutorialId)
{
    return scope + "|" + tutorialId;
}

void TutorialService::SetDefinitions(const std::vector<TutorialTriggerDefinition>& definitions)
{
    // Seen and pending entries survive the replacement, so a show-once tutorial that is still
    // waiting stays held back under the new definitions.
    _definitionsByTrigger.clear();
    std::size_t order = 0;
    for (const TutorialTriggerDefinition& definition : definitions)
    {
        if (!definition.IsValid())
            continue;
        std::string tutorialId = NormalizeId(definition.TutorialId());
        std::string triggerId = NormalizeId(definition.TriggerId());
        if (tutorialId.empty() || triggerId.empty())
            continue;
        auto& list = _definitionsByTrigger[triggerId];
        list.push_back(Entry{std::move(tutorialId), triggerId, definition.ShowOnce(), definition.Priority(), order++});
    }
    for (auto& [trigger, list] : _definitionsByTrigger)
    {
        // std::sort may reorder equal elements, so the order number breaks ties: priorities 5, 9,
        // 5 come out as 9, the first 5, the second 5.
        std::sort(list.begin(), list.end(),
                  [](const Entry& a, const Entry& b)
                  { return a.priority != b.priority ? a.priority > b.priority : a.order < b.order; });
    }
}

bool TutorialService::RaiseTrigger(std::string_view triggerId)
{
    const std::string trigger = NormalizeId(triggerId);
    if (trigger.empty())
        return false;
    auto found = _definitionsByTrigger.find(trigger);
    // Without handlers the call ends before anything becomes pending; otherwise show-once
    // tutorials would be held back although nobody was told of them.
    if (found == _definitionsByTrigger.end() || found->second.empty() || _tutorialMatched.IsEmpty())
        return false;

    const std::string scope = CurrentScope();
    // This is a reference, not a copy, so a TryMarkSeen made by a handler for the same player
    // already counts for the later entries of the loop. Adding other scopes to the std::map does
    // not invalidate it.
    const std::set<std::string>& seen = SeenSetOf(scope);
    // A handler may replace the definitions; walk a copy.
    const std::vector<Entry> entries = found->second;
    int reported = 0;
    for (const Entry& entry : entries)
    {
        std::string pending;
        if (entry.showOnce)
        {
            if (seen.count(entry.tutorialId) != 0)
                continue;
            pending = PendingText(scope, entry.tutorialId);
            // Inserted before the handlers run, so a handler that raises the same trigger again
            // does not receive this tutorial a second time unless it was dismissed in between.
            if (!_pending.insert(pending).second)
                continue;
        }
        try
        {
            _tutorialMatched.Raise(
                TutorialMatchedEvent(entry.tutorialId, entry.triggerId, entry.showOnce, entry.priority));
            ++reported;
        }
        catch (...)
        {
            // A failing handler does not stop the other definitions; this one was not shown.
            if (!pending.empty())
                _pending.erase(pending);
        }
    }
    return reported > 0;
}

bool TutorialService::TryMarkSeen(std::string_view tutorialId)
{
    const std::string id = NormalizeId(tutorialId);
    if (id.empty())
        return false;
    const std::string scope = CurrentScope();
    std::set<std::string>& seen = SeenSetOf(scope);
    // The pending entry goes even when the id was seen before, so a result of false still ends the
    // wait.
    _pending.erase(PendingText(scope, id));
    if (!seen.insert(id).second)
        return false;
    // StoreSeen swallows its failures, so the true returned below speaks for the set in memory.
    StoreSeen(scope, seen);
    return true;
}

void TutorialService::DismissPending(std::string_view tutorialId)
{
    const std::string id = NormalizeId(tutorialId);
    if (!id.empty())
        _pending.erase(PendingText(CurrentScope(), id));
}

void TutorialService::ClearSeenForCurrentPlayer()
{
    const std::string scope = CurrentScope();
    std::set<std::string>& seen = SeenSetOf(scope);
    if (!seen.empty())
    {
        seen.clear();
        StoreSeen(scope, seen);
    }
    // The separator belongs to the prefix: clearing scope "p1" leaves "p12|intro" in place.
    const std::string prefix = scope + "|";
    for (auto it = _pending.begin(); it != _pending.end();)
        it = it->compare(0, prefix.size(), prefix) == 0 ? _pending.erase(it) : std::next(it);
}

std::set<std::string>& TutorialService::SeenSetOf(const std::string& scope)
{
    auto found = _seenByScope.find(scope);
    if (found != _seenByScope.end())
        return found->second;

    std::set<std::string> seen;
    try
    {
        const std::string stored = Engine::Prefs::Preferences::GetString(SeenKeyPrefix + scope);
        if (!Engine::Core::Strings::IsNullOrWhiteSpace(stored))
        {
            for (const std::string& id : Engine::IO::Json::FromJson<TutorialSeenPayload>(stored).TutorialIds)
            {
                std::string normalized = NormalizeId(id);
                if (!normalized.empty())
                    seen.insert(std::move(normalized));
            }
        }
    }
    catch (...)
    {
        // An unreadable stored list counts as nothing seen.
        seen.clear();
    }
    // An empty result is cached as well, so a player without a stored list costs one read.
    return _seenByScope.emplace(scope, std::move(seen)).first->second;
}

void TutorialService::StoreSeen(const std::string& scope, const std::set<std::string>& seen)
{
    try
    {
        // The set iterates in ordinal order already.
        TutorialSeenPayload payload{std::vector<std::string>(seen.begin(), seen.end())};
        // The whole list is rewritten each time; after a clear, an empty list is stored under the
        // key.
        Engine::Prefs::Preferences::SetString(SeenKeyPrefix + scope, Engine::IO::Json::ToJson(payload));
        Engine::Prefs::Preferences::Save();
    }
    catch (...)
    {
        // The seen set stays in memory; the next change tries to store it again.
    }
}

} // namespace DIVovoziDozo::Services::Tutorial
