/*
 * Loads event banks from JSON manifests, creates playable instances from their events and keeps
 * both in step with the frame loop. Banks, attachments and recorded calls sit in one
 * MiddlewareState reached through Middle(), while instances, bus and VCA settings belong to the
 * mixer and are touched under its mutex. A bank must be loaded before its events can be found;
 * CreateInstance then looks up the event, requests its samples urgently and adds an instance to
 * the mixer, returning a numeric handle. Once per frame UpdateMiddlewareFrame copies the poses of
 * attached transforms and sweeps the instances.
 */
#include "platform/audio/Middleware.h"

#include "platform/audio/AudioErrors.h"
#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"
#include "platform/audio/detail/SampleLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <algorithm>
#include <set>

namespace Engine::Audio
{

namespace
{

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return Core::Strings::Equals(a, b, Core::StringComparison::OrdinalIgnoreCase);
}

// The pointer refers into the bank list, so use it before a bank is added or removed. Null means
// not loaded.
detail::LoadedBank* FindLoaded(const std::string& name)
{
    for (auto& bank : detail::Middle().Banks)
        if (EqualsIgnoreCase(bank.Manifest->Name, name))
            return &bank;
    return nullptr;
}

// "<folder>/<name>.json", or the one whose name matches ignoring ASCII case; empty when none.
std::string ResolveBankFile(const std::string& folder, const std::string& name)
{
    const std::string exact = IO::Path::Combine(folder, name + ".json");
    if (IO::File::Exists(exact))
        return exact;
    if (!IO::Directory::Exists(folder))
        return {};
    // Reached when the exact spelling does not exist: asking for "master" finds "Master.json" even
    // where file names are case-sensitive.
    for (const std::string& file : IO::Directory::GetFiles(folder, "*.json"))
        if (EqualsIgnoreCase(IO::Path::GetFileName(file), name + ".json"))
            return file;
    return {};
}

void LogWarnings(const std::string& bank, const std::vector<std::string>& warnings)
{
    for (const std::string& w : warnings)
        Core::Log::Warning("[AUDIO] Bank '" + bank + "': " + w);
}

// Rendering happens on the sample loader's threads; an instance that starts before its sound is ready waits.
void RequestSamples(detail::BankManifest& manifest, detail::EventEntry& entry, detail::SampleLoader::Priority priority)
{
    if (entry.SamplesRequested)
    {
        // A repeated background request is dropped, but an urgent one is passed on again, so an
        // event first queued by LoadBank can be moved up when an instance needs it.
        if (priority == detail::SampleLoader::Priority::Urgent)
            detail::SampleLoader::Request(entry.Def, manifest.Folder, entry.Sources, manifest.SynthSamplesLeft,
                                          priority);
        return;
    }
    entry.SamplesRequested = true;
    detail::SampleLoader::Request(entry.Def, manifest.Folder, entry.Sources, manifest.SynthSamplesLeft, priority);
}

void DeclareBuses(const detail::BankManifest& manifest)
{
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // try_emplace leaves existing entries alone, so a bus or VCA volume set earlier survives
    // loading another bank that names it, or loading the same bank again. New VCAs start at 1.
    for (const std::string& bus : manifest.Buses)
        mixer.Buses.try_emplace(bus);
    for (const std::string& vca : manifest.Vcas)
        mixer.Vcas.try_emplace(vca, 1.0f);
}

bool IsKnownBus(const std::string& path)
{
    // The master bus is known even with no bank loaded.
    if (path == "bus:/")
        return true;
    for (const auto& bank : detail::Middle().Banks)
    {
        const auto& m = *bank.Manifest;
        if (std::find(m.Buses.begin(), m.Buses.end(), path) != m.Buses.end())
            return true;
        // A bus that an event is routed to counts even when the manifest's own bus list lacks it.
        for (const auto& e : m.Events)
            if (e.Def->Bus == path)
                return true;
    }
    return false;
}

bool IsKnownVca(const std::string& path)
{
    // As with buses, a VCA is known if a loaded bank lists it or one of its events uses it.
    for (const auto& bank : detail::Middle().Banks)
    {
        const auto& m = *bank.Manifest;
        if (std::find(m.Vcas.begin(), m.Vcas.end(), path) != m.Vcas.end())
            return true;
        for (const auto& e : m.Events)
            if (std::find(e.Def->Vcas.begin(), e.Def->Vcas.end(), path) != e.Def->Vcas.end())
                return true;
    }
    return false;
}

EventInstance MakeInstance(detail::BankManifest& bank, detail::EventEntry& entry)
{
    // Requested before the mixer lock is taken, so the loader is not called with the mixer held.
    RequestSamples(bank, entry, detail::SampleLoader::Priority::Urgent);
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    const uint64_t id = mixer.NextInstanceId++;
    detail::EventInstanceState state;
    // The instance shares the event definition with the bank; UnloadBank later compares this
    // pointer to find the bank's instances.
    state.Def = entry.Def;
    mixer.Instances.emplace(id, std::move(state));
    return EventInstance(id);
}

} // namespace

namespace detail
{

MiddlewareState& Middle()
{
    static MiddlewareState state;
    return state;
}

std::string EffectiveBankFolder()
{
    const std::string& folder = Middle().BankFolder;
    // The folder is resolved on each call, so a change through SetBankFolder affects the next
    // load, and setting an empty string brings back the default.
    return folder.empty() ? IO::Path::Combine(QLX_ASSETS_DIR, "Audio/Banks") : folder;
}

void Record(const std::string& line)
{
    // Nothing is kept while recording is off, though callers have already built the line.
    if (Middle().Recording)
        Middle().Calls.push_back(line);
}

EventEntry* FindEventByPath(const std::string& path, BankManifest** bank)
{
    for (auto& loaded : Middle().Banks)
        for (auto& e : loaded.Manifest->Events)
            if (e.Def->Path == path)
            {
                if (bank)
                    *bank = loaded.Manifest.get();
                return &e;
            }
    return nullptr;
}

EventEntry* FindEventByGuid(const std::string& guid, BankManifest** bank)
{
    // GUIDs are compared ignoring case, unlike paths, since their hex digits may be written either
    // way.
    for (auto& loaded : Middle().Banks)
        for (auto& e : loaded.Manifest->Events)
            if (EqualsIgnoreCase(e.Def->Guid, guid))
            {
                if (bank)
                    *bank = loaded.Manifest.get();
                return &e;
            }
    return nullptr;
}

void UpdateMiddlewareFrame()
{
    // Poses of attached instances first, outside the mixer lock (transforms are main-thread objects).
    std::vector<std::pair<uint64_t, Listener>> poses;
    auto& attachments = Middle().Attachments;
    for (auto it = attachments.begin(); it != attachments.end();)
    {
        // Null once the transform is gone. The attachment is then dropped, and the instance plays
        // on at its last pose.
        World::Transform* t = it->second.Get();
        if (!t)
        {
            it = attachments.erase(it);
            continue;
        }
        const Math::Vector3 p = t->Position();
        const Math::Vector3 f = t->Forward();
        const Math::Vector3 u = t->Up();
        // Listener is used here just as a holder for position, forward and up.
        poses.push_back({it->first, Listener{{p.x, p.y, p.z}, {f.x, f.y, f.z}, {u.x, u.y, u.z}}});
        ++it;
    }
    MixerState& mixer = Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    for (const auto& [id, pose] : poses)
    {
        auto inst = mixer.Instances.find(id);
        if (inst == mixer.Instances.end())
        {
            // The instance was freed in the meantime, so its attachment goes too. The loop walks
            // poses, so erasing from attachments does not disturb it.
            attachments.erase(id);
            continue;
        }
        inst->second.Position = pose.Position;
        inst->second.Forward = pose.Forward;
        inst->second.Up = pose.Up;
    }
    // Runs after the poses are written and needs the lock that is still held here.
    mixer.SweepLocked();
}

void ResetMiddleware()
{
    // Also clears the bank folder, the recording switch and the recorded calls.
    Middle() = MiddlewareState{};
}

} // namespace detail

void Middleware::SetBankFolder(std::string folder)
{
    detail::Middle().BankFolder = std::move(folder);
}

std::string Middleware::BankFolder()
{
    return detail::EffectiveBankFolder();
}

void Middleware::LoadBank(const std::string& name, bool loadSamples)
{
    // Recorded before any check, so a load that throws shows up as well.
    detail::Record("LoadBank " + name + " loadSamples=" + (loadSamples ? "True" : "False"));
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw BankLoadError(name, Result::ErrFileNotFound, "invalid bank name");
    if (detail::LoadedBank* loaded = FindLoaded(name))
    {
        // A second load just counts up; the manifest is not read again. Samples skipped by the
        // first load can still be requested this way.
        ++loaded->RefCount;
        if (loadSamples)
            for (auto& e : loaded->Manifest->Events)
                RequestSamples(*loaded->Manifest, e, detail::SampleLoader::Priority::Background);
        return;
    }
    const std::string folder = detail::EffectiveBankFolder();
    const std::string file = ResolveBankFile(folder, name);
    if (file.empty())
        throw BankLoadError(name, Result::ErrFileNotFound);
    std::string text;
    try
    {
        text = IO::File::ReadAllText(file);
    }
    catch (const std::exception& e)
    {
        // Read errors are rethrown as BankLoadError, so callers have one exception type to handle
        // for a missing, unreadable or malformed bank.
        throw BankLoadError(name, Result::ErrFileBad, e.what());
    }
    // Held through a pointer because the event lookups hand out raw pointers into the manifest;
    // these stay good when the bank list grows.
    auto manifest = std::make_shared<detail::BankManifest>();
    std::string error;
    if (!detail::ParseBankManifest(text, name, folder, *manifest, error))
        throw BankLoadError(name, Result::ErrFileBad, error);
    LogWarnings(name, manifest->Warnings);
    if (loadSamples)
        for (auto& e : manifest->Events)
            RequestSamples(*manifest, e, detail::SampleLoader::Priority::Background);
    DeclareBuses(*manifest);
    // The bank is listed last, so a failure to read or parse it leaves the list unchanged. The
    // count starts at 1 for this load.
    detail::Middle().Banks.push_back({manifest, 1});
}

void Middleware::UnloadBank(const std::string& name)
{
    detail::Record("UnloadBank " + name);
    auto& banks = detail::Middle().Banks;
    auto it = std::find_if(banks.begin(), banks.end(),
                           [&](const detail::LoadedBank& b) { return EqualsIgnoreCase(b.Manifest->Name, name); });
    // An unknown name is ignored. After two loads the count is 2: the first unload lowers it to 1
    // and returns here, the second reaches 0 and goes on.
    if (it == banks.end() || --it->RefCount > 0)
        return;
    // Collected before the bank is erased, because the manifest may go with it. The addresses are
    // compared below and not dereferenced.
    std::set<const detail::EventDef*> defs;
    for (const auto& e : it->Manifest->Events)
        defs.insert(e.Def.get());
    banks.erase(it);
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // Instances of this bank are removed even while playing, and their handles then answer
    // ErrInvalidHandle. Bus and VCA settings stay in the mixer.
    for (auto i = mixer.Instances.begin(); i != mixer.Instances.end();)
        i = defs.count(i->second.Def.get()) ? mixer.Instances.erase(i) : std::next(i);
}

bool Middleware::HasBankLoaded(const std::string& name)
{
    return FindLoaded(name) != nullptr;
}

std::vector<std::string> Middleware::LoadedBanks()
{
    std::vector<std::string> names;
    for (const auto& bank : detail::Middle().Banks)
        names.push_back(bank.Manifest->Name);
    return names;
}

EventInstance Middleware::CreateInstance(const std::string& path)
{
    detail::BankManifest* bank = nullptr;
    detail::EventEntry* entry = detail::FindEventByPath(path, &bank);
    // An unknown path throws here, unlike calls on an existing instance, which return a code.
    if (!entry)
    {
        detail::Record("CreateInstance " + path + " -> ErrEventNotFound");
        throw EventNotFoundError(path);
    }
    EventInstance instance = MakeInstance(*bank, *entry);
    detail::Record("CreateInstance " + path + " -> " + std::to_string(instance.Handle()));
    return instance;
}

EventInstance Middleware::CreateInstance(const EventReference& reference)
{
    // The GUID goes first, so a reference still finds its event after the path has changed. If no
    // loaded bank has that GUID, the path is tried.
    if (!reference.Guid.empty())
    {
        detail::BankManifest* bank = nullptr;
        if (detail::EventEntry* entry = detail::FindEventByGuid(reference.Guid, &bank))
        {
            EventInstance instance = MakeInstance(*bank, *entry);
            detail::Record("CreateInstance " + entry->Def->Path + " -> " + std::to_string(instance.Handle()));
            return instance;
        }
    }
    if (reference.Path.empty())
    {
        detail::Record("CreateInstance " + reference.ToString() + " -> ErrEventNotFound");
        throw EventNotFoundError(reference.ToString());
    }
    // The path overload does its own recording and throws if this lookup fails as well.
    return CreateInstance(reference.Path);
}

void Middleware::PlayOneShot(const std::string& path)
{
    EventInstance instance = CreateInstance(path);
    // start must come before release, because release frees a stopped instance at once. Released
    // while running, it is freed when it ends, with no handle left to look after.
    instance.start();
    instance.release();
}

void Middleware::PlayOneShot(const EventReference& reference)
{
    EventInstance instance = CreateInstance(reference);
    instance.start();
    instance.release();
}

void Middleware::PlayOneShot(const std::string& path, const Math::Vector3& position)
{
    EventInstance instance = CreateInstance(path);
    // Placed before the start, so the sound does not begin at the default position.
    instance.set3DAttributes(position);
    instance.start();
    instance.release();
}

void Middleware::PlayOneShot(const EventReference& reference, const Math::Vector3& position)
{
    EventInstance instance = CreateInstance(reference);
    instance.set3DAttributes(position);
    instance.start();
    instance.release();
}

void Middleware::AttachInstance(const EventInstance& instance, World::Transform& transform)
{
    detail::Record("AttachInstance " + std::to_string(instance.Handle()));
    if (!instance.isValid())
        return;
    // One transform per instance: attaching again replaces the earlier one. The Ref lets the
    // per-frame update notice when the transform is gone.
    detail::Middle().Attachments[instance.Handle()] = World::Ref<World::Transform>(&transform);
    EventInstance handle = instance;
    // Applies the pose right away instead of waiting for the next frame update; the velocity is
    // zero.
    handle.set3DAttributes(transform.Position(), {}, transform.Forward(), transform.Up());
}

void Middleware::DetachInstance(const EventInstance& instance)
{
    detail::Record("DetachInstance " + std::to_string(instance.Handle()));
    // The instance keeps playing at the last pose it was given. Detaching one that is not attached
    // does nothing.
    detail::Middle().Attachments.erase(instance.Handle());
}

void Middleware::SetListenerAttributes(const Math::Vector3& position, const Math::Vector3& forward,
                                       const Math::Vector3& up)
{
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // Replaces the listener used for events as a whole; a later call overwrites all three vectors.
    mixer.EventListener = {{position.x, position.y, position.z}, {forward.x, forward.y, forward.z}, {up.x, up.y, up.z}};
}

Bus Middleware::GetBus(const std::string& path)
{
    // Checked here because the Bus object itself accepts any non-empty path and the mixer would
    // create an entry for it.
    if (!IsKnownBus(path))
    {
        detail::Record("GetBus " + path + " -> ErrNotFound");
        throw BusNotFoundError(path);
    }
    detail::Record("GetBus " + path);
    return Bus(path);
}

Vca Middleware::GetVca(const std::string& path)
{
    if (!IsKnownVca(path))
    {
        detail::Record("GetVca " + path + " -> ErrNotFound");
        throw VcaNotFoundError(path);
    }
    detail::Record("GetVca " + path);
    return Vca(path);
}

int Middleware::InstanceCount()
{
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    return static_cast<int>(mixer.Instances.size());
}

void Middleware::SetRecordCalls(bool record)
{
    detail::Middle().Recording = record;
}

std::vector<std::string> Middleware::RecordedCalls()
{
    // Returns a copy, so the caller's list does not change with later calls or a clear.
    return detail::Middle().Calls;
}

void Middleware::ClearRecordedCalls()
{
    detail::Middle().Calls.clear();
}

void Middleware::FlushSampleLoading()
{
    detail::SampleLoader::Flush();
}

int Middleware::PendingSampleLoads()
{
    return detail::SampleLoader::Pending();
}

void Middleware::ResetForTests()
{
    // Loading is cancelled first, before the banks that requested it are dropped.
    detail::SampleLoader::CancelAll();
    detail::ResetMiddleware();
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // Handles still held by callers become invalid here. The id counter is not reset, so an old
    // handle does not match a new instance.
    mixer.Instances.clear();
    mixer.Buses.clear();
    mixer.Vcas.clear();
    mixer.EventListener = {};
}

} // namespace Engine::Audio
