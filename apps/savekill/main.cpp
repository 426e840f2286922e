// qlx-savekill: kills a process that saves without pause, over and over, and checks after every kill that the save
// files, the slot system and the preferences read whole and never went back.
//
//   qlx-savekill [--rounds N] [--seed N] [--folder DIR]
//
// Prints the failed checks and one line of figures to stdout (the log goes to stderr); exits 1 when a check failed.

#include "framework/core/EventBus.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Task.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using DIVovoziDozo::SaveSystem::SaveSystemService;
using DIVovoziDozo::Services::Save::JsonLocalSaveProvider;
using DIVovoziDozo::Services::Save::SaveBlobFactory;
using DIVovoziDozo::Services::Save::SaveBlobPtr;
using DIVovoziDozo::Services::Save::SaveService;

// Saved one after the other, so a kill between them leaves the first key a version ahead; the
// checks therefore follow each key on its own.
const std::vector<std::string> kKeys = {"kill/a", "kill/b"};
// The counter and its echo are written as a pair. The echo repeats the number as text, which shows
// whether both values come from the same save.
constexpr const char* kCounterKey = "kill.counter";
constexpr const char* kEchoKey = "kill.echo";

// What the writer stores in the active slot. The counter only grows, so a smaller one after a
// restart means a lost save; the filler varies the size of the data written.
struct Progress
{
    std::int32_t counter = 0;
    std::string filler;

    static const Engine::Core::FieldList& Fields()
    {
        // Built once, on the first call. The names given here tie the stored fields to the
        // members, so writer and checker read the same layout.
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<Progress>().Add("counter", &Progress::counter).Add("filler", &Progress::filler);
        return list;
    }
};

// Drives a task to its end by running frames by hand, as this tool has no running app to do it.
// The limit of 1000 frames keeps a task that never completes from hanging the round; the result is
// asked for either way, which also brings out a task's error where Result throws it.
template <class T> T Run(const Engine::World::Task<T>& task)
{
    for (int i = 0; i < 1000 && !task.IsCompleted(); ++i)
        Engine::World::FrameLoop::RunFrame();
    if constexpr (std::is_void_v<T>)
        task.Result();
    else
        return task.Result();
}

// Shared by the writer and the checker, so that both open the same file.
std::string PrefsPath(const std::string& folder)
{
    return Engine::IO::Path::Combine(folder, "prefs.sqlite");
}

// The child: every pass saves both keys one version on, the active slot's progress, now and then a new slot, and
// the preferences. Never returns.
[[noreturn]] void WriteForever(const std::string& folder, std::uint32_t seed)
{
    // The child is a copy of the parent, including what the checks of earlier rounds left in
    // memory, so it starts by resetting the engine.
    Engine::World::ResetEngineForTests();
    auto files = std::make_shared<JsonLocalSaveProvider>();
    auto saves = std::make_shared<SaveService>(files, nullptr, false);
    auto slots = std::make_shared<SaveSystemService>(saves, files);
    Run(slots->InitializeAsync());
    Engine::Prefs::Preferences::Open(PrefsPath(folder));
    // Counter, progress and versions go on from what is on disk. Starting again at zero would make
    // the next check report that the data went back.
    std::int32_t counter = Engine::Prefs::Preferences::GetInt(kCounterKey, 0);
    Progress progress = Run(slots->LoadAsync<Progress>());
    std::map<std::string, std::int64_t> versions;
    for (const auto& key : kKeys)
    {
        const SaveBlobPtr stored = files->Load(key);
        // A key not stored yet counts as version 0, so its first save is version 1.
        versions[key] = stored ? stored->Version() : 0;
    }
    std::mt19937 rng(seed);
    const std::function<void()> writers[] = {
        [&]
        {
            for (const auto& key : kKeys)
            {
                const std::int64_t version = versions[key] + 1;
                // Length (0 to 19999) and letter change from save to save, so a mix of two saves
                // can be told apart; version 27 gives 27 % 26 = 1, the letter b.
                const std::string filler(rng() % 20000, static_cast<char>('a' + version % 26));
                // The version stands in the payload as well, while the factory is given the one
                // before it. CheckAfterKill compares the payload's number with the blob's, so the
                // two must stay in step.
                files->Save(key,
                            SaveBlobFactory::Create("{\"key\":\"" + key + "\",\"version\":" + std::to_string(version) +
                                                        ",\"filler\":\"" + filler + "\"}",
                                                    version - 1));
                versions[key] = version;
            }
        },
        [&]
        {
            // About one pass in sixteen adds a slot until there are six, which keeps the list
            // small over many rounds.
            if (rng() % 16 == 0 && slots->Slots().size() < 6)
                Run(slots->CreateSlotAsync("", false));
            ++progress.counter;
            progress.filler.assign(rng() % 8000, 'p');
            Run(slots->SaveAsync(progress));
        },
        [&]
        {
            ++counter;
            // Both values are set before the one Save call, and the checker expects them to arrive
            // together: counter 42 beside echo-41 is a failed check.
            Engine::Prefs::Preferences::SetInt(kCounterKey, counter);
            Engine::Prefs::Preferences::SetString(kEchoKey, "echo-" + std::to_string(counter));
            Engine::Prefs::Preferences::Save();
        },
    };
    // Each round starts with another of the three, so kills land inside every kind of write.
    for (std::uint32_t pass = seed % 3;; ++pass)
        writers[pass % 3]();
}

// Totals for the closing line and, in the same struct, the marks that the next round is compared
// with. The slot, progress and preferences marks take the newest value even after a failed check,
// so a single loss is not reported again each round.
struct Figures
{
    // The number of the current round, counted from 1, which Check prints with a failure.
    int rounds = 0;
    int failures = 0;
    int temporariesSwept = 0;
    // Sum of both keys' versions as last read, replaced each round: versions 40 and 39 give 79.
    std::int64_t savesSeen = 0;
    int slotsSeen = 0;
    std::int32_t progressSeen = 0;
    std::int32_t prefsSeen = 0;
};

// Counts and prints a failure but does not stop, so one bad file does not hide what the later
// checks find.
void Check(bool ok, Figures& figures, const std::string& what)
{
    if (ok)
        return;
    ++figures.failures;
    std::printf("qlx-savekill: round %d: %s\n", figures.rounds, what.c_str());
}

// After a kill: everything reads whole, and nothing went back behind what an earlier round saw.
void CheckAfterKill(const std::string& folder, Figures& figures, std::map<std::string, std::int64_t>& lastVersions)
{
    // What the killed writer left half-written; the next start sweeps it.
    int temporaries = 0;
    // Counted before a provider is built, because the provider's start is expected to clear these
    // files. The folder may be absent when the first kill came before any save.
    std::string saveFolder = Engine::IO::Path::Combine(folder, "DIVovoziDozo/Saves");
    if (Engine::IO::Directory::Exists(saveFolder))
        for (const auto& path : Engine::IO::Directory::GetFiles(saveFolder, ".*"))
            temporaries += Engine::IO::Path::GetFileName(path).find(".tmp-") != std::string::npos ? 1 : 0;

    // Drops what the last round left in this process, so the objects built below start from the
    // files as they would after a restart.
    Engine::World::ResetEngineForTests();
    DIVovoziDozo::EventBus::ResetForTests();
    auto files = std::make_shared<JsonLocalSaveProvider>();
    int left = 0;
    for (const auto& path : Engine::IO::Directory::GetFiles(files->SaveFolder(), ".*"))
        left += Engine::IO::Path::GetFileName(path).find(".tmp-") != std::string::npos ? 1 : 0;
    Check(left == 0, figures, "a stale temporary survived the start");
    // Only the files that really went are added: two before and none after adds 2.
    figures.temporariesSwept += temporaries - left;

    std::int64_t total = 0;
    for (const auto& key : kKeys)
    {
        const SaveBlobPtr blob = files->Load(key);
        if (!blob)
        {
            // A missing blob is fine only while the key has never been seen, when its last version
            // is still 0.
            Check(lastVersions[key] == 0, figures, key + " is gone or torn");
            continue;
        }
        // A payload that does not parse or lacks a field becomes a failed check instead of ending
        // the run, and the version is still compared afterwards.
        try
        {
            const auto payload = Engine::IO::JsonValue::Parse(blob->PayloadJson());
            Check(payload.Get("key").AsString() == key, figures, key + " holds another key's data");
            Check(payload.Get("version").AsInt64() == blob->Version(), figures, key + " mixes two saves");
        }
        catch (...)
        {
            Check(false, figures, key + " payload does not read");
        }
        // An equal version passes, since the kill may have come before this key was saved again in
        // the round.
        Check(blob->Version() >= lastVersions[key], figures, key + " went back");
        lastVersions[key] = blob->Version();
        total += blob->Version();
    }
    figures.savesSeen = total;

    auto saves = std::make_shared<SaveService>(files, nullptr, false);
    auto slots = std::make_shared<SaveSystemService>(saves, files);
    // An exception from the slot system counts as one failed check; the remaining slot checks are
    // skipped and the preferences are still looked at.
    try
    {
        Run(slots->InitializeAsync());
        const int count = static_cast<int>(slots->Slots().size());
        Check(count >= figures.slotsSeen, figures, "the slot list lost slots");
        figures.slotsSeen = count;
        Check(slots->ActiveSlot() != nullptr, figures, "no active slot");
        const Progress progress = Run(slots->LoadAsync<Progress>());
        Check(progress.counter >= figures.progressSeen, figures, "the slot's progress went back");
        figures.progressSeen = progress.counter;
    }
    catch (const std::exception& error)
    {
        Check(false, figures, std::string("the slot system failed: ") + error.what());
    }

    Engine::Prefs::Preferences::ResetForTests();
    Engine::Prefs::Preferences::Open(PrefsPath(folder));
    const std::int32_t counter = Engine::Prefs::Preferences::GetInt(kCounterKey, 0);
    const std::string echo = Engine::Prefs::Preferences::GetString(kEchoKey, "");
    Check(counter >= figures.prefsSeen, figures, "the preferences went back");
    // Counter 0 means nothing was saved yet, so there must be no echo either; otherwise the echo
    // has to carry the same number.
    Check(counter == 0 ? echo.empty() : echo == "echo-" + std::to_string(counter), figures,
          "the preferences mix two saves");
    figures.prefsSeen = counter;
    // Reset again before the next fork, as the child starts as a copy of this process and opens
    // the same file itself.
    Engine::Prefs::Preferences::ResetForTests();
    for (const auto& path : Engine::IO::Directory::GetFiles(folder, "prefs.sqlite.corrupt-*"))
        Check(false, figures, "the preferences were set aside as damaged: " + path);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 1000;
    std::uint32_t seed = 20240310;
    std::string folder;
    bool ownFolder = false;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        if (name == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (name == "--seed")
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (name == "--folder")
            folder = argv[i + 1];
        else
        {
            std::fprintf(stderr, "usage: qlx-savekill [--rounds N] [--seed N] [--folder DIR]\n");
            // Exit code 2 stands for bad usage or a failed setup, apart from the 1 that reports
            // failed checks.
            return 2;
        }
    }
    if (folder.empty())
    {
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string,
        // and the string holds the real path afterwards.
        std::string pattern = "/tmp/qlx-savekill-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return 2;
        folder = pattern;
        ownFolder = true;
    }
    Engine::IO::Directory::Create(folder);
    // Set before the first fork, so that every child inherits the same folder as the checker.
    Engine::IO::Paths::SetPersistentDataOverride(folder);

    Figures figures;
    std::map<std::string, std::int64_t> lastVersions;
    // Draws the time each writer gets, 2000 to 29999 microseconds. The same seed repeats these
    // delays, though where a kill lands still depends on the machine.
    std::mt19937 rng(seed);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
    {
        figures.rounds = round + 1;
        const pid_t child = ::fork();
        if (child < 0)
            return 2;
        // WriteForever never returns, so the child cannot fall through into the parent's loop. Its
        // seed grows by one a round, which also moves the first writer on: 9 % 3 = 0, then 10 % 3
        // = 1.
        if (child == 0)
            WriteForever(folder, seed + static_cast<std::uint32_t>(round));
        ::usleep(2000 + rng() % 28000);
        ::kill(child, SIGKILL);
        // waitpid returns once the writer has ended, so the checks never read files that are still
        // being written.
        int status = 0;
        ::waitpid(child, &status, 0);
        // An uncaught exception would end the child by another signal, and a plain exit by none;
        // either means that it was not the kill that stopped it.
        Check(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, figures, "the writer stopped on its own");
        CheckAfterKill(folder, figures, lastVersions);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("qlx-savekill: %d kills in %.1f s, %d failed checks; save versions reached %lld (sum of %zu keys), "
                "%d slots, slot progress %d, preferences counter %d; %d stale temporaries swept at restart\n",
                figures.rounds, seconds, figures.failures, static_cast<long long>(figures.savesSeen), kKeys.size(),
                figures.slotsSeen, figures.progressSeen, figures.prefsSeen, figures.temporariesSwept);
    // A folder of its own is removed when all went well; after a failure it stays for a look.
    if (ownFolder && figures.failures == 0)
        Engine::IO::Directory::Delete(folder, true);
    return figures.failures == 0 ? 0 : 1;
}
