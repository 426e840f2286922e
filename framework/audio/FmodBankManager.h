#pragma once

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"

#include <map>
#include <string>
#include <vector>

namespace DIVovoziDozo::Audio
{

// An authored set of sound banks.
class AudioBankGroup : public Engine::Assets::Asset
{
  public:
    bool LoadMasterBanks() const { return loadMasterBanks; }
    bool PreloadSampleData() const { return preloadSampleData; }
    const std::vector<std::string>& Banks() const { return banks; }

    static const Engine::Core::FieldList& Fields();

    // Also hold "Master" and "Master.strings".
    bool loadMasterBanks = true;
    bool preloadSampleData = true;
    std::vector<std::string> banks;
};

// The banks loaded once before the first scene ("DIVovoziDozoFmodBankConfig" in the resources folder).
class FmodBankConfig : public AudioBankGroup
{
  public:
    static constexpr const char* ResourcesPath = "DIVovoziDozoFmodBankConfig";
    static const Engine::Core::FieldList& Fields();
};

// Reference-counted banks, so the start-up load, each scene and each music route can ask for the same bank without
// unloading it from under one another. Names compare ignoring case. Main thread only.
class FmodBankManager
{
  public:
    static constexpr const char* MasterBank = "Master";
    static constexpr const char* MasterStringsBank = "Master.strings";

    struct BankRef
    {
        int Count = 0;
        // The bank's sample data has been requested.
        bool Preloaded = false;
    };

    // False for a blank name or a bank the middleware cannot load (nothing recorded then).
    static bool LoadBank(const std::string& bankName, bool preloadSamples);
    // False for a blank name or a bank that is not held.
    static bool ReleaseBank(const std::string& bankName);
    static void LoadGroup(const AudioBankGroup* group);
    static void ReleaseGroup(const AudioBankGroup* group);

    // The table, keyed by the name first used (any case).
    static const std::map<std::string, BankRef>& Banks();
    // Count of a bank (any case); 0 when not held.
    static int CountOf(const std::string& bankName);
    static void ResetForTests();

  private:
    static std::map<std::string, BankRef>::iterator Find(const std::string& bankName);
};

class FmodBankLoader
{
  public:
    // Without a config: the master banks with sample data. With one: its master banks (when asked) and its listed
    // banks, with its sample setting. Never released.
    static void LoadBanks(const FmodBankConfig* config);
};

class FmodBankBootstrapper
{
  public:
    // Start-up hook, before the first scene loads.
    static void LoadOnStartup();
};

// Which bank group each scene needs ("AudioSceneBanks" in the resources folder).
class AudioSceneBanks : public Engine::Assets::Asset
{
  public:
    static constexpr const char* ResourcesPath = "AudioSceneBanks";

    struct SceneBankEntry
    {
        std::string SceneName;
        Engine::Assets::AssetRef<AudioBankGroup> Group;
        static const Engine::Core::FieldList& Fields();
    };

    // The group of the first entry whose scene name matches exactly; none for an empty name or no match.
    AudioBankGroup* FindGroup(const std::string& sceneName) const;
    static AudioSceneBanks* LoadFromResources();
    static const Engine::Core::FieldList& Fields();

    std::vector<SceneBankEntry> entries;
};

// Loads a scene's bank group when the scene loads and releases it one frame after the scene unloads, unless a scene
// loaded meanwhile takes the same group: banks shared by consecutive scenes are never unloaded and loaded again.
class FmodSceneBankLoader
{
  public:
    // Start-up hook, right after the first scene has loaded; once per run.
    static void Register();
    static const std::map<int, AudioBankGroup*>& ActiveSceneGroups();
    static const std::map<int, AudioBankGroup*>& PendingReleaseGroups();
    static void ResetForTests();
};

} // namespace DIVovoziDozo::Audio
