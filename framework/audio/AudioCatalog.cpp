/*
 * Finds sounds by key, keeps a bounded history of audio events and warnings, and turns such lists
 * into text lines. In the catalog the authored list is the source and the lookup map a copy of it,
 * filled on enable and refreshed by lookups and additions when the two differ in size. The history
 * drops its oldest item once it is full, and the overlay formats whatever items it is handed. The
 * field lists are built on first call and then shared.
 */
#include "framework/audio/AudioCatalog.h"

#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cstdio>

namespace DIVovoziDozo::Audio
{

// VantorClip is absent from the list because it is set at run time and is not part of the authored
// data.
const Engine::Core::FieldList& AudioEntry::Fields()
{
    using E = AudioEntry;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("Key", &E::Key)
                                                    .Add("Channel", &E::Channel)
                                                    .Add("FmodEventPath", &E::FmodEventPath)
                                                    .Add("options", &E::options);
    return list;
}

void AudioCatalog::OnEnable()
{
    Rebuild();
}

// Entries without a key are skipped, as no lookup could ask for them. Assigning through the index
// lets a later entry replace an earlier one with the same key.
void AudioCatalog::Rebuild()
{
    _lookup.clear();
    for (const AudioEntry& entry : entries)
        if (!entry.Key.empty())
            _lookup[entry.Key] = entry;
}

// Only the counts are compared. Adding to or removing from the public list leads to a rebuild,
// while editing an entry in place does not. With keys a, a and b the map holds two of three
// entries, so the counts differ and each call rebuilds.
void AudioCatalog::RebuildIfStale()
{
    if (_lookup.size() != entries.size())
        Rebuild();
}

// Writes the output on every path, so a caller that reuses one variable never sees the previous
// sound after a miss. A hit gives a copy, and later changes to it do not reach the catalog.
bool AudioCatalog::TryGetEntry(const std::string& key, AudioEntry& entry)
{
    if (key.empty())
    {
        entry = AudioEntry();
        return false;
    }
    RebuildIfStale();
    auto it = _lookup.find(key);
    if (it == _lookup.end())
    {
        entry = AudioEntry();
        return false;
    }
    entry = it->second;
    return true;
}

bool AudioCatalog::AddOrUpdateEntry(const AudioEntry& entry, bool overwrite)
{
    if (entry.Key.empty())
        return false;
    // The list is public and may have grown directly, so the map is refreshed before it decides
    // whether the key exists.
    RebuildIfStale();
    if (_lookup.count(entry.Key) != 0)
    {
        if (!overwrite)
            return false;
        auto first =
            std::find_if(entries.begin(), entries.end(), [&](const AudioEntry& e) { return e.Key == entry.Key; });
        if (first != entries.end())
            *first = entry;
    }
    else
    {
        entries.push_back(entry);
    }
    // Keeps the map in step with the list: appending to three distinct entries takes both from 3
    // to 4, so the next lookup needs no rebuild.
    _lookup[entry.Key] = entry;
    return true;
}

Engine::Assets::AssetRef<AudioCatalog> AudioCatalog::CreateRuntimeCatalog()
{
    auto catalog = Engine::Assets::Asset::Create<AudioCatalog>();
    catalog->SetName("RuntimeAudioCatalog");
    return catalog;
}

const Engine::Core::FieldList& AudioCatalog::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioCatalog>().Add("entries", &AudioCatalog::entries);
    return list;
}

// A capacity of zero or less becomes 1. The methods below rely on this: a list that counts as full
// then has at least one item to erase.
AudioEventHistory::AudioEventHistory(int eventCapacity, int warningCapacity)
    : _eventCapacity(std::max(1, eventCapacity)), _warningCapacity(std::max(1, warningCapacity))
{
}

void AudioEventHistory::AddEvent(const std::string& name, const std::string& context)
{
    // Makes room before adding, so the size never passes the capacity: with 40, the 41st event
    // pushes out the first.
    if (static_cast<int>(_events.size()) >= _eventCapacity)
        _events.erase(_events.begin());
    _events.push_back({name, context, Engine::World::Time::UnscaledGameTime()});
}

void AudioEventHistory::AddWarning(const std::string& message)
{
    if (message.empty())
        return;
    if (static_cast<int>(_warnings.size()) >= _warningCapacity)
        _warnings.erase(_warnings.begin());
    _warnings.push_back(message);
}

AudioRuntimeSettings* AudioRuntimeSettings::LoadFromResources()
{
    return Engine::Assets::Resources::Load<AudioRuntimeSettings>("AudioRuntimeSettings").Get();
}

const Engine::Core::FieldList& AudioRuntimeSettings::Fields()
{
    using S = AudioRuntimeSettings;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("enableDebugOverlay", &S::enableDebugOverlay)
                                                    .Add("showInEditor", &S::showInEditor)
                                                    .Add("showOnStart", &S::showOnStart)
                                                    .Add("toggleKey", &S::toggleKey)
                                                    .Add("maxRecentEvents", &S::maxRecentEvents)
                                                    .Add("maxRecentWarnings", &S::maxRecentWarnings);
    return list;
}

void AudioDebugOverlay::EnsureCreated(const AudioRuntimeSettings*)
{
    // Not shown in the delivered configuration: nothing to make.
}

std::vector<std::string> AudioDebugOverlay::DrawList(const std::string& title, const std::vector<std::string>& items)
{
    // The title is always the first line, so a list of two items gives three lines and an empty
    // one gives two.
    std::vector<std::string> lines{title};
    if (items.empty())
        lines.push_back("(none)");
    else
        lines.insert(lines.end(), items.begin(), items.end());
    return lines;
}

std::vector<std::string>
AudioDebugOverlay::DrawEvents(const std::string& title,
                              const std::vector<AudioEventHistory::AudioEventDebugEntry>& items)
{
    std::vector<std::string> lines{title};
    if (items.empty())
        lines.push_back("(none)");
    for (const auto& e : items)
    {
        char time[32];
        // Rounds to two decimals, so 12.504 becomes "12.50". The size argument keeps snprintf
        // inside the 32 characters, cutting off longer text.
        std::snprintf(time, sizeof time, "%.2f", static_cast<double>(e.Time));
        std::string line = std::string(time) + "s  " + e.Name;
        if (!e.Context.empty())
            line += " [" + e.Context + "]";
        lines.push_back(line);
    }
    return lines;
}

} // namespace DIVovoziDozo::Audio
