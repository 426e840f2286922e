/*
 * Counts who holds each sound bank and calls the middleware to load on the first request and
 * unload on the last release. Groups of banks are loaded and released as a unit, by the start-up
 * configuration or by scenes. For scenes, load and unload events move a group between an active
 * and a pending table, and a routine releases what is still pending a frame later. All of this
 * state lives in function-level statics, so each load through a group has to be matched by one
 * release of the same group.
 */
#include "framework/audio/FmodBankManager.h"

#include "framework/core/CoroutineRunner.h"
#include "platform/assets/Resources.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scenes.h"

#include <exception>

namespace DIVovoziDozo::Audio
{

namespace
{

// Names made only of whitespace count as blank too.
bool IsBlank(const std::string& s)
{
    return Engine::Core::Strings::Trim(s).empty();
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    return Engine::Core::Strings::Equals(a, b, Engine::Core::StringComparison::OrdinalIgnoreCase);
}

// Master banks are governed by the loadMasterBanks switch alone. Lists skip these names, so a
// group that also lists "master" does not count it twice.
bool IsMasterName(const std::string& name)
{
    return EqualsIgnoreCase(name, FmodBankManager::MasterBank) ||
           EqualsIgnoreCase(name, FmodBankManager::MasterStringsBank);
}

// Built on first use, so it does not depend on the order in which statics of other source files
// are initialised.
std::map<std::string, FmodBankManager::BankRef>& Table()
{
    static std::map<std::string, FmodBankManager::BankRef> banks;
    return banks;
}

// The filter has to stay the same as the one in ReleaseGroup, or counts would drift apart.
void LoadListed(const std::vector<std::string>& names, bool preload)
{
    for (const std::string& name : names)
        if (!IsBlank(name) && !IsMasterName(name))
            FmodBankManager::LoadBank(name, preload);
}

} // namespace

const Engine::Core::FieldList& AudioBankGroup::Fields()
{
    using G = AudioBankGroup;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<G>()
                                                    .Add("loadMasterBanks", &G::loadMasterBanks)
                                                    .Add("preloadSampleData", &G::preloadSampleData)
                                                    .Add("banks", &G::banks);
    return list;
}

const Engine::Core::FieldList& FmodBankConfig::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<FmodBankConfig>().Include<AudioBankGroup>();
    return list;
}

// Walks the whole table because the map orders its keys with case, so a plain find would miss
// "music" stored as "Music". Returns the table's end when nothing matches.
std::map<std::string, FmodBankManager::BankRef>::iterator FmodBankManager::Find(const std::string& bankName)
{
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (EqualsIgnoreCase(it->first, bankName))
            return it;
    return table.end();
}

bool FmodBankManager::LoadBank(const std::string& bankName, bool preloadSamples)
{
    if (IsBlank(bankName))
        return false;
    auto it = Find(bankName);
    // The middleware is asked before anything is recorded, so a load that throws leaves no entry
    // behind.
    if (it == Table().end())
    {
        try
        {
            Engine::Audio::Middleware::LoadBank(bankName, preloadSamples);
        }
        catch (const std::exception&)
        {
            return false;
        }
        // The spelling used first becomes the key, and later middleware calls for this bank use
        // that key, whatever case the caller writes.
        Table()[bankName] = BankRef{1, preloadSamples};
        return true;
    }
    ++it->second.Count;
    // A bank first loaded without sample data is upgraded when a later holder asks for it; the
    // flag keeps this to one attempt while the bank is held.
    if (preloadSamples && !it->second.Preloaded)
    {
        // The middleware counts this load too; the matching unload happens with the last release.
        try
        {
            Engine::Audio::Middleware::LoadBank(it->first, true);
            // Gives the extra load back at once, so the single unload in ReleaseBank still
            // balances the first load.
            Engine::Audio::Middleware::UnloadBank(it->first);
        }
        catch (const std::exception&)
        {
        }
        it->second.Preloaded = true;
    }
    return true;
}

// Three loads need three releases: the count goes 3, 2, 1, and the third call unloads the bank and
// removes its entry.
bool FmodBankManager::ReleaseBank(const std::string& bankName)
{
    if (IsBlank(bankName))
        return false;
    auto it = Find(bankName);
    if (it == Table().end())
        return false;
    if (it->second.Count <= 1)
    {
        try
        {
            Engine::Audio::Middleware::UnloadBank(it->first);
        }
        catch (const std::exception&)
        {
        }
        // The entry goes even if the unload threw, so the next LoadBank starts afresh with a count
        // of 1.
        Table().erase(it);
    }
    else
    {
        --it->second.Count;
    }
    return true;
}

// Adds one reference per bank. A bank that fails to load does not stop the ones after it.
void FmodBankManager::LoadGroup(const AudioBankGroup* group)
{
    if (group == nullptr)
        return;
    const bool preload = group->preloadSampleData;
    if (group->loadMasterBanks)
    {
        LoadBank(MasterBank, preload);
        LoadBank(MasterStringsBank, preload);
    }
    LoadListed(group->banks, preload);
}

// Takes back what LoadGroup added, masters last. The group's list and master switch must not
// change between the two calls, or counts would no longer match.
void FmodBankManager::ReleaseGroup(const AudioBankGroup* group)
{
    if (group == nullptr)
        return;
    for (const std::string& name : group->banks)
        if (!IsBlank(name) && !IsMasterName(name))
            ReleaseBank(name);
    if (group->loadMasterBanks)
    {
        ReleaseBank(MasterBank);
        ReleaseBank(MasterStringsBank);
    }
}

const std::map<std::string, FmodBankManager::BankRef>& FmodBankManager::Banks()
{
    return Table();
}

int FmodBankManager::CountOf(const std::string& bankName)
{
    auto it = Find(bankName);
    return it == Table().end() ? 0 : it->second.Count;
}

// Forgets the counts only; the middleware is not told to unload anything.
void FmodBankManager::ResetForTests()
{
    Table().clear();
}

// These references are not given back, so they keep scene groups from unloading the same banks:
// "Master" held here and by one scene goes from 2 to 1 when that scene releases it.
void FmodBankLoader::LoadBanks(const FmodBankConfig* config)
{
    if (config == nullptr)
    {
        FmodBankManager::LoadBank(FmodBankManager::MasterBank, true);
        FmodBankManager::LoadBank(FmodBankManager::MasterStringsBank, true);
        return;
    }
    const bool preload = config->preloadSampleData;
    if (config->loadMasterBanks)
    {
        FmodBankManager::LoadBank(FmodBankManager::MasterBank, preload);
        FmodBankManager::LoadBank(FmodBankManager::MasterStringsBank, preload);
    }
    LoadListed(config->banks, preload);
}

void FmodBankBootstrapper::LoadOnStartup()
{
    // A null result selects the default branch of LoadBanks, which loads the master banks.
    FmodBankLoader::LoadBanks(Engine::Assets::Resources::Load<FmodBankConfig>(FmodBankConfig::ResourcesPath).Get());
}

const Engine::Core::FieldList& AudioSceneBanks::SceneBankEntry::Fields()
{
    using E = SceneBankEntry;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<E>().Add("SceneName", &E::SceneName).Add("Group", &E::Group);
    return list;
}

const Engine::Core::FieldList& AudioSceneBanks::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioSceneBanks>().Add("entries", &AudioSceneBanks::entries);
    return list;
}

AudioBankGroup* AudioSceneBanks::FindGroup(const std::string& sceneName) const
{
    if (sceneName.empty())
        return nullptr;
    // Entries without a group are passed over, so a later entry with the same name can still
    // supply one.
    for (const SceneBankEntry& entry : entries)
        if (entry.Group && entry.SceneName == sceneName)
            return entry.Group.Get();
    return nullptr;
}

AudioSceneBanks* AudioSceneBanks::LoadFromResources()
{
    return Engine::Assets::Resources::Load<AudioSceneBanks>(ResourcesPath).Get();
}

// ---- scene bank loader ----

namespace
{

// An entry in Active or Pending stands for one LoadGroup that has not been released yet. Both maps
// are keyed by scene handle, so two loaded scenes with the same group each hold their own
// references.
struct SceneLoaderState
{
    bool Registered = false;
    Engine::Assets::AssetRef<AudioSceneBanks> SceneBanks;
    std::map<int, AudioBankGroup*> Active;
    std::map<int, AudioBankGroup*> Pending;
    Engine::Core::Subscription Loaded;
    Engine::Core::Subscription Unloaded;
};

SceneLoaderState& Loader()
{
    static SceneLoaderState state;
    return state;
}

void OnSceneLoaded(const Engine::World::Scene& scene)
{
    SceneLoaderState& s = Loader();
    AudioSceneBanks* banks = s.SceneBanks.Get();
    if (banks == nullptr)
        return;
    AudioBankGroup* group = banks->FindGroup(scene.Name());
    if (group == nullptr)
        return;
    // The loop walks a copy, so the key passed to erase does not belong to the entry being
    // removed.
    const std::map<int, AudioBankGroup*> pending = s.Pending;
    for (const auto& [handle, pendingGroup] : pending)
    {
        // Example: scene 1 unloads and scene 2 loads with the same group. The entry moves from
        // Pending[1] to Active[2], bank counts stay as they are, and the routine for scene 1 finds
        // nothing to release.
        if (pendingGroup == group)
        {
            // The unloaded scene's references pass to the new one: nothing is loaded or released.
            s.Pending.erase(handle);
            s.Active[scene.Handle()] = group;
            return;
        }
    }
    s.Active[scene.Handle()] = group;
    // A different group is loaded while the old one may still be pending, so a bank in both goes
    // from 1 to 2 and back to 1 without being unloaded.
    FmodBankManager::LoadGroup(group);
}

// Takes the handle by value, because the scene is already gone when the routine resumes.
Engine::World::Routine ReleaseNextFrame(int handle)
{
    co_await Engine::World::Wait::NextFrame();
    SceneLoaderState& s = Loader();
    auto it = s.Pending.find(handle);
    // No entry means another scene took the group over in the meantime.
    if (it == s.Pending.end())
        co_return;
    AudioBankGroup* group = it->second;
    s.Pending.erase(it);
    FmodBankManager::ReleaseGroup(group);
}

void OnSceneUnloaded(const Engine::World::Scene& scene)
{
    SceneLoaderState& s = Loader();
    auto it = s.Active.find(scene.Handle());
    if (it == s.Active.end())
        return;
    AudioBankGroup* group = it->second;
    s.Active.erase(it);
    // Recorded before the routine is started, since the routine and OnSceneLoaded both look the
    // group up here.
    s.Pending[scene.Handle()] = group;
    try
    {
        CoroutineRunner::Run(ReleaseNextFrame(scene.Handle()));
    }
    catch (const std::exception&)
    {
        // Quitting: the banks go with the process.
    }
}

} // namespace

// The flag is raised before the asset is checked, so without scene banks later calls return at
// once and no events are followed.
void FmodSceneBankLoader::Register()
{
    SceneLoaderState& s = Loader();
    if (s.Registered)
        return;
    s.Registered = true;
    s.SceneBanks = AudioSceneBanks::LoadFromResources();
    if (!s.SceneBanks)
        return;
    s.Loaded = Engine::World::Scenes::SceneLoaded.Add([](Engine::World::Scene scene, Engine::World::LoadSceneMode)
                                                      { OnSceneLoaded(scene); });
    s.Unloaded = Engine::World::Scenes::SceneUnloaded.Add([](Engine::World::Scene scene) { OnSceneUnloaded(scene); });
    const Engine::World::Scene active = Engine::World::Scenes::Active();
    // The first scene loaded before the subscription above, so its event was missed and it is
    // handled by hand.
    if (active.IsValid())
        OnSceneLoaded(active);
}

const std::map<int, AudioBankGroup*>& FmodSceneBankLoader::ActiveSceneGroups()
{
    return Loader().Active;
}

const std::map<int, AudioBankGroup*>& FmodSceneBankLoader::PendingReleaseGroups()
{
    return Loader().Pending;
}

// The subscriptions must be removed before the state is replaced, because it holds the only tokens
// for them. Banks still counted for scenes are not released here.
void FmodSceneBankLoader::ResetForTests()
{
    SceneLoaderState& s = Loader();
    if (s.Loaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(s.Loaded);
    if (s.Unloaded.IsValid())
        Engine::World::Scenes::SceneUnloaded.Remove(s.Unloaded);
    s = SceneLoaderState{};
}

} // namespace DIVovoziDozo::Audio
