/*
 * Supplies SceneMusicDriverBase with rows and interlude settings read from a SceneMusicMap asset,
 * and registers the fields of both classes. The base decides when to look up a scene; the code
 * here copies the matching entry into the row form the base understands.
 */
#include "framework/audio/SceneMusicDriver.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::FMOD
{

// Typed as the base class so that LiveDriver can hand this very slot to the base, which reads and
// writes it.
Engine::World::Ref<SceneMusicDriverBase> SceneMusicDriver::_instance;

const Engine::Core::FieldList& SceneMusicMap::Entry::Fields()
{
    static const Engine::Core::FieldList list = SceneMusicEntryFields<Entry>();
    return list;
}

const Engine::Core::FieldList& SceneMusicMap::Fields()
{
    using M = SceneMusicMap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("interludeFallbackScene", &M::interludeFallbackScene)
                                                    .Add("interludeCrossfadeSeconds", &M::interludeCrossfadeSeconds)
                                                    .Add("entries", &M::entries);
    return list;
}

bool SceneMusicMap::TryGetEntry(const std::string& sceneName, Entry& entry) const
{
    return FindSceneMusicEntry(entries, sceneName, entry);
}

const Engine::Core::FieldList& SceneMusicDriver::Fields()
{
    using D = SceneMusicDriver;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<D>().Add("map", &D::map).Add("applyOnStart", &D::applyOnStart);
    return list;
}

void SceneMusicDriver::ResetState()
{
    _instance = nullptr;
}

bool SceneMusicDriver::TryGetRow(const std::string& sceneName, SceneMusicRow& row) const
{
    SceneMusicMap::Entry entry;
    // The map is used without a null check: ApplyMap returns early when HasMap is false, so call
    // this only after that test.
    if (!map.Get()->TryGetEntry(sceneName, entry))
        return false;
    // Filled by position, so the order has to match the members of SceneMusicRow.
    row = {entry.Mode, entry.Catalog, entry.TrackId, entry.BankGroup};
    return true;
}

std::string SceneMusicDriver::InterludeFallbackScene() const
{
    return map.Get()->InterludeFallbackScene();
}

float SceneMusicDriver::InterludeCrossfadeSeconds() const
{
    return map.Get()->InterludeCrossfadeSeconds();
}

void SceneMusicDriver::OnDisable()
{
    // The deferred play is the driver's own routine: it ends with the driver.
    CancelPendingPlay();
    // The base removes the scene-load subscription, so this call must stay.
    SceneMusicDriverBase::OnDisable();
}

} // namespace DIVovoziDozo::FMOD
