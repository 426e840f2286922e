/*
 * Feeds the shared scene music driver with this game's table and looks after the sound bank groups
 * its tracks need. The overrides answer the base class from the map, while MoveBanks loads a row's
 * group and hands the previous one to a delayed release. The pending group and its routine handle
 * describe one waiting release and must be set and cleared together.
 */
#include "game/music/GameSceneMusicDriver.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>

namespace QLX::Audio
{

using DIVovoziDozo::Audio::AudioBankGroup;
using DIVovoziDozo::Audio::FmodBankManager;
using DIVovoziDozo::Audio::FmodMusicCatalog;
using DIVovoziDozo::Audio::FmodMusicPlayer;
using DIVovoziDozo::FMOD::SceneMusicRow;

Engine::World::Ref<DIVovoziDozo::FMOD::SceneMusicDriverBase> SceneMusicDriver::_instance;

const Engine::Core::FieldList& SceneMusicMap::Entry::Fields()
{
    static const Engine::Core::FieldList list = DIVovoziDozo::FMOD::SceneMusicEntryFields<Entry>();
    return list;
}

const Engine::Core::FieldList& SceneMusicMap::Fields()
{
    using M = SceneMusicMap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("_interludeFallbackScene", &M::_interludeFallbackScene)
                                                    .Add("_interludeCrossfadeSeconds", &M::_interludeCrossfadeSeconds)
                                                    .Add("_entries", &M::_entries);
    return list;
}

bool SceneMusicMap::TryGetEntry(const std::string& sceneName, Entry& entry) const
{
    return DIVovoziDozo::FMOD::FindSceneMusicEntry(_entries, sceneName, entry);
}

SceneMusicDriver::SceneMusicDriver() = default;
SceneMusicDriver::~SceneMusicDriver() = default;

const Engine::Core::FieldList& SceneMusicDriver::Fields()
{
    using D = SceneMusicDriver;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("_map", &D::_map)
                                                    .Add("_applyOnStart", &D::_applyOnStart)
                                                    .Add("_bankReleaseSafetySeconds", &D::_bankReleaseSafetySeconds);
    return list;
}

void SceneMusicDriver::ResetState()
{
    // The static reference would otherwise carry over from an earlier start into the next one.
    _instance = nullptr;
}

bool SceneMusicDriver::TryGetRow(const std::string& sceneName, SceneMusicRow& row) const
{
    SceneMusicMap::Entry entry;
    // The map is used unchecked, so callers need HasMap to be true first; the two interlude
    // getters below rely on the same.
    if (!_map.Get()->TryGetEntry(sceneName, entry))
        return false;
    // The cast carries the mode over by number, KeepPrevious as 1 for instance, so this enum and
    // the framework's must keep equal values.
    row = {static_cast<DIVovoziDozo::FMOD::SceneMusicMode>(entry.Mode), entry.Catalog, entry.TrackId, entry.BankGroup};
    return true;
}

std::string SceneMusicDriver::InterludeFallbackScene() const
{
    return _map.Get()->InterludeFallbackScene();
}

float SceneMusicDriver::InterludeCrossfadeSeconds() const
{
    return _map.Get()->InterludeCrossfadeSeconds();
}

void SceneMusicDriver::OnCreate()
{
    SceneMusicDriverBase::OnCreate();
    // A duplicate takes no player. If none sits on this object the reference stays null, and
    // ResolvePlayer searches later.
    if (!IsDuplicate())
        _player = GetComponent<FmodMusicPlayer>();
}

void SceneMusicDriver::OnDestroy()
{
    // A duplicate skips the base clean-up as well, leaving the live driver's shared state
    // untouched.
    if (IsDuplicate())
        return;
    // The waiting release goes with the driver; its group stays loaded.
    CancelBankRelease();
    SceneMusicDriverBase::OnDestroy();
}

FmodMusicPlayer* SceneMusicDriver::ResolvePlayer()
{
    if (FmodMusicPlayer* player = _player.Get())
        return player;
    FmodMusicPlayer* found = Engine::World::FindFirst<FmodMusicPlayer>();
    // A failed search stores null, so the next call simply searches again.
    _player = found;
    return found;
}

void SceneMusicDriver::MoveBanks(const SceneMusicRow& row, float crossfade)
{
    // The new group loads at once, and the old one stays for the whole crossfade and the margin.
    AudioBankGroup* group = row.bankGroup.Get();
    // Going from group A to B leaves A waiting for release. Returning to A before the time is up
    // must stop that wait, or A would be released while its track plays.
    if (group != nullptr && group == _pendingReleaseBankGroup.Get())
        CancelBankRelease();
    // A row without a group, or with the same one, changes nothing here, so the last group stays
    // loaded.
    if (group != nullptr && group != _lastBankGroup.Get())
    {
        AudioBankGroup* previous = _lastBankGroup.Get();
        _lastBankGroup = group;
        FmodBankManager::LoadGroup(group);
        // A resolved crossfade of 1.0 second plus the default margin of 0.5 keeps the old group
        // for 1.5 seconds. The first group ever loaded has no predecessor to release.
        if (previous != nullptr)
            ScheduleBankRelease(previous,
                                ResolveCrossfadeSeconds(crossfade, row.catalog.Get()) + _bankReleaseSafetySeconds);
    }
}

void SceneMusicDriver::CancelBankRelease()
{
    if (_pendingBankRelease.IsValid())
        StopRoutine(_pendingBankRelease);
    _pendingBankRelease = {};
    _pendingReleaseBankGroup = nullptr;
}

void SceneMusicDriver::ScheduleBankRelease(AudioBankGroup* group, float delaySeconds)
{
    if (group == nullptr)
        return;
    // One slot: a newer release replaces the one waiting, whose group then stays loaded.
    CancelBankRelease();
    // Set before the routine starts, because the routine releases its group only if it matches
    // this field.
    _pendingReleaseBankGroup = group;
    // A negative sum is raised to 0, which makes the routine skip its wait.
    _pendingBankRelease = StartRoutine(DelayedBankRelease(group, std::max(0.0f, delaySeconds)));
}

Engine::World::Routine SceneMusicDriver::DelayedBankRelease(Engine::Assets::AssetRef<AudioBankGroup> group,
                                                            float delaySeconds)
{
    if (delaySeconds > 0.0f)
        co_await Engine::World::Wait::RealSeconds(delaySeconds);
    // The group is compared again after the wait, so only the group still marked as pending is
    // released.
    if (group.Get() != nullptr && group.Get() == _pendingReleaseBankGroup.Get())
        FmodBankManager::ReleaseGroup(group.Get());
    _pendingReleaseBankGroup = nullptr;
    _pendingBankRelease = {};
}

} // namespace QLX::Audio
