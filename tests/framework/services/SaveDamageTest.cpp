/*
 * Starts the slot system on a save folder whose files were harmed or written by hand, and checks
 * what it recovers, refuses or removes. The slot tests build a stack of file provider, save
 * service and slot system; another stack on the same folder plays the next start of the game.
 * Files are changed before the stack under test is initialized, because that is when the slot list
 * is read. Where log lines are checked, the capture is opened before the step that writes them.
 */
#include "SaveTestWorld.h"

#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Damaged or crafted files in the save folder: the slot list, slot ids, versions, half-written temporaries.
namespace DIVovoziDozo::SaveSystem
{
namespace
{

using Engine::Core::Log;
using Engine::Core::LogType;
using Services::Save::JsonLocalSaveProvider;
using Services::Save::SaveBlobFactory;
using Services::Save::SaveBlobPtr;
using Services::Save::SaveService;
using Testing::SaveTestWorld;

// In the file name the slashes of this key become underscores; MetaPath spells out the result.
constexpr const char* kMetaKey = "divovozidozo/save-system/meta";

struct Progress
{
    std::int32_t level = 0;

    // Tells the JSON conversion which members to read and write under which names. The list is
    // built at the first call and shared by later ones.
    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<Progress>().Add("level", &Progress::level);
        return list;
    }
};

// One run of the game without a cloud. The service and the slot system share one file provider, so
// both see the same folder. Construction does not read the slot list: a test can still damage
// files until it awaits InitializeAsync.
struct Stack
{
    Stack()
    {
        files = std::make_shared<JsonLocalSaveProvider>();
        // The null pointer stands where a cloud provider could go, so these tests depend on the
        // device files alone.
        saves = std::make_shared<SaveService>(files, nullptr, false);
        system = std::make_shared<SaveSystemService>(saves, files);
    }
    std::string MetaPath() const
    {
        return Engine::IO::Path::Combine(files->SaveFolder(), "divovozidozo_save-system_meta.json");
    }

    std::shared_ptr<JsonLocalSaveProvider> files;
    std::shared_ptr<SaveService> saves;
    std::shared_ptr<SaveSystemService> system;
};

// Returns bare names without the folder, so a search for a marker cannot match a part of the
// folder's path.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& path : Engine::IO::Directory::GetFiles(folder))
        names.push_back(Engine::IO::Path::GetFileName(path));
    return names;
}

TEST(SaveDamage, ADamagedSlotListIsKeptAsideAndRebuiltFromTheSlotFiles)
{
    SaveTestWorld world;
    std::string firstId;
    std::string secondId;
    {
        // This run ends with the scope and leaves two slots on disk: the first at level 4 and the
        // second at level 8.
        Stack stack;
        world.Await(stack.system->InitializeAsync());
        firstId = stack.system->ActiveSlot()->SlotId();
        world.Await(stack.system->SaveAsync(Progress{4}));
        // The gap gives the second slot later times than the first, which settles which slot
        // counts as played last once the list is lost.
        world.AdvanceSeconds(10);
        secondId = world.Await(stack.system->CreateSlotAsync("Second", true))->SlotId();
        world.Await(stack.system->SaveAsync(Progress{8}));
    }

    struct Case
    {
        const char* name;
        // Changes the stored list's file.
        void (*damage)(const std::string& path);
    };
    // The cases share one folder and run in order, each one damaging the list that the run before
    // it left behind.
    const Case cases[] = {
        {"one flipped byte",
         [](const std::string& path)
         {
             auto bytes = Engine::IO::File::ReadAllBytes(path);
             // Flips the lowest bit of the middle byte. The length stays the same, so only a check
             // of the contents can notice it. The file must not be empty.
             bytes[bytes.size() / 2] ^= 0x01;
             Engine::IO::File::WriteAllBytes(path, bytes);
         }},
        {"cut short", [](const std::string& path)
         { Engine::IO::File::WriteAllText(path, Engine::IO::File::ReadAllText(path).substr(0, 40)); }},
        {"deleted", [](const std::string& path) { Engine::IO::File::Delete(path); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stack stack;
        const std::string path = stack.MetaPath();
        // Read before the damage, since one case deletes the file. It proves that the previous run
        // really left a list to damage.
        const bool wasThere = Engine::IO::File::Exists(path);
        c.damage(path);
        const bool damaged = Engine::IO::File::Exists(path);
        // Copied before InitializeAsync, which moves the damaged file away. After the "deleted"
        // case there is no file and nothing to compare.
        const auto damagedBytes = damaged ? Engine::IO::File::ReadAllBytes(path) : std::vector<std::uint8_t>{};

        Log::ScopedCapture capture;
        world.Await(stack.system->InitializeAsync());
        ASSERT_TRUE(wasThere);
        // Both slots are back, the one played last active, and their data reads.
        ASSERT_EQ(stack.system->Slots().size(), 2u);
        EXPECT_EQ(stack.system->Slots()[0]->SlotId(), firstId);
        EXPECT_EQ(stack.system->Slots()[1]->SlotId(), secondId);
        EXPECT_EQ(stack.system->ActiveSlot()->SlotId(), secondId);
        EXPECT_EQ(world.Await(stack.system->LoadAsync<Progress>()).level, 8);
        // This choice is stored only for the current case: the next one loses the list again and
        // expects the second slot to be active, as the slot files still show it as played last.
        world.Await(stack.system->SetActiveSlotAsync(firstId));
        EXPECT_EQ(world.Await(stack.system->LoadAsync<Progress>()).level, 4);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "[DIVovoziDozo] The save slot list was rebuilt from 2 slot"));

        // The damaged file is logged and kept aside, byte for byte; a new list took its place.
        if (damaged)
        {
            EXPECT_TRUE(capture.Contains(LogType::Error, "[DIVovoziDozo] The save '" + std::string(kMetaKey) +
                                                             "' is damaged; kept aside as '"));
            std::vector<std::string> aside;
            for (const auto& name : FilesIn(stack.files->SaveFolder()))
                if (name.find(".json.damaged-") != std::string::npos)
                    aside.push_back(name);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Engine::IO::File::ReadAllBytes(Engine::IO::Path::Combine(stack.files->SaveFolder(), aside[0])),
                      damagedBytes);
            // Cleared so that the next case finds only its own kept file; the count of one above
            // relies on this.
            Engine::IO::File::Delete(Engine::IO::Path::Combine(stack.files->SaveFolder(), aside[0]));
        }
        EXPECT_NE(stack.files->Load(kMetaKey), nullptr);
    }
}

TEST(SaveDamage, MalformedAndRepeatedSlotIdsAreRefused)
{
    SaveTestWorld world;
    const std::string good = std::string(32, 'a');
    struct Case
    {
        const char* name;
        std::string id;
        bool accepted;
    };
    // The order matters: the valid id appears first and is accepted, and its repeat at the end is
    // refused although its form is fine.
    const Case cases[] = {
        {"the system's own form", good, true},
        {"short letters and digits", "slot-2_b", true},
        {"a path", "../../outside", false},
        {"a slash", "a/b", false},
        {"a line break", "a\nb", false},
        {"a dot", "a.b", false},
        {"too long", std::string(65, 'b'), false},
        {"blank", " ", false},
        {"a repeat of an earlier record", good, false},
    };
    std::string slots;
    for (const auto& c : cases)
    {
        // A raw line break is not allowed inside a JSON string, so it is written as an escape.
        // Parsing turns it back into the line break this case is about.
        std::string escaped;
        for (char ch : c.id)
            escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        slots += std::string(slots.empty() ? "" : ",") + "{\"id\":\"" + escaped + "\",\"displayName\":\"" + c.name +
                 "\",\"createdAtUnix\":5,\"updatedAtUnix\":5,\"lastUsedAtUnix\":5}";
    }
    Stack stack;
    // The factory gives the crafted list a matching hash, so it passes as an undamaged save and
    // only the records inside it are put to the test.
    stack.files->Save(kMetaKey,
                      SaveBlobFactory::Create("{\"version\":1,\"activeSlotId\":\"a/b\",\"slots\":[" + slots + "]}", 0));
    Log::ScopedCapture capture;
    world.Await(stack.system->InitializeAsync());

    // Each record carries its case name as display name, which tells the two records with the same
    // id apart.
    std::vector<std::string> names;
    for (const auto& slot : stack.system->Slots())
        names.push_back(slot->DisplayName());
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.accepted)
            expected.push_back(c.name);
    EXPECT_EQ(names, expected);
    // The active id named a refused record: the first slot is selected instead.
    EXPECT_EQ(stack.system->ActiveSlot()->SlotId(), good);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[DIVovoziDozo] A slot record with a malformed id was skipped"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[DIVovoziDozo] A second slot record with the id '" + good));
    // No log line carries the raw id (a line break in it would forge a line).
    EXPECT_FALSE(capture.Contains("a\nb"));
}

TEST(SaveDamage, ASaveAtTheLast32BitVersionIsFollowedByTheNextOne)
{
    SaveTestWorld world;
    Stack stack;
    world.Await(stack.system->InitializeAsync());
    const std::string key = SaveSystemConfiguration::Default().BuildSlotKey(stack.system->ActiveSlot()->SlotId());
    const SaveSystemService::SlotPayloadEnvelope envelope{stack.system->ActiveSlot()->SlotId(), "{\"level\":1}", ""};
    // The factory adds one to the previous version, so passing 2147483646 stores the slot at
    // 2147483647. The slot list below gets the same version.
    stack.files->Save(
        key, SaveBlobFactory::Create(Engine::IO::Json::ToJson(envelope), std::numeric_limits<std::int32_t>::max() - 1));
    stack.files->Save(
        kMetaKey,
        SaveBlobFactory::Create(
            Engine::IO::Json::ToJson(SaveSystemService::SaveSystemState{
                1, stack.system->ActiveSlot()->SlotId(), {{stack.system->ActiveSlot()->SlotId(), "P", 5, 5, 5, true}}}),
            std::numeric_limits<std::int32_t>::max() - 1));

    // A fresh run reads both at the last 32-bit version and keeps saving past it.
    Stack again;
    world.Await(again.system->InitializeAsync());
    for (int level = 2; level <= 4; ++level)
    {
        // Moves the clock so that each save carries a later time than the one before.
        world.AdvanceSeconds(1);
        EXPECT_EQ(world.ErrorOf(again.system->SaveAsync(Progress{level})), nullptr);
    }
    // Three saves after 2147483647 give 2147483650. The list must show the same number, so each
    // save writes it exactly once and starting up does not write it at all.
    EXPECT_EQ(again.files->Load(key)->Version(), std::int64_t{std::numeric_limits<std::int32_t>::max()} + 3);
    EXPECT_EQ(again.files->Load(kMetaKey)->Version(), std::int64_t{std::numeric_limits<std::int32_t>::max()} + 3);
    Stack third;
    world.Await(third.system->InitializeAsync());
    EXPECT_EQ(world.Await(third.system->LoadAsync<Progress>()).level, 4);
}

TEST(SaveDamage, OnlyTheTemporariesOfWritersThatAreGoneAreSwept)
{
    SaveTestWorld world;
    // A process id that surely runs no writer: a child that has exited and been reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves at once, without running the exit handlers or flushing the output buffers copied from
    // the test process.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // Until it is reaped, an exited child remains in the process table and its id still counts as
    // taken.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string gone = std::to_string(child);
    // This process and its parent are both alive, so temporaries carrying their ids may belong to
    // a writer still at work.
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());

    std::string folder;
    {
        // Made only to learn the folder. It is gone before the files below are written, so its own
        // sweep at construction cannot touch them.
        JsonLocalSaveProvider first;
        folder = first.SaveFolder();
    }
    struct Case
    {
        std::string name;
        bool swept;
    };
    // A file is swept only if its name starts with a dot and ends in .json.tmp-, the id of a
    // process that is gone, a dash and a number. Names lacking the last number, or with x in place
    // of the id, stay.
    const std::vector<Case> cases = {
        {".slot_a.json.tmp-" + gone + "-3", true},
        {".divovozidozo_save-system_meta.json.tmp-" + gone + "-17", true},
        {".slot_b.json.tmp-" + self + "-1", false},
        {".slot_c.json.tmp-" + parent + "-1", false},
        {"slot_d.json", false},
        {".hidden.json", false},
        {".slot_e.json.tmp-" + gone, false},
        {".slot_f.json.tmp-x-1", false},
        {"slot_g.json.damaged-1710072000", false},
    };
    // Every file gets the same invalid content, so the outcome can depend only on the name:
    // slot_d.json stays although it holds no readable save.
    for (const auto& c : cases)
        Engine::IO::File::WriteAllText(Engine::IO::Path::Combine(folder, c.name), "half");

    Log::ScopedCapture capture;
    // The constructor does the sweeping, so the capture has to be open already to catch its log
    // line.
    JsonLocalSaveProvider restarted;
    for (const auto& c : cases)
        EXPECT_EQ(Engine::IO::File::Exists(Engine::IO::Path::Combine(folder, c.name)), !c.swept) << c.name;
    EXPECT_TRUE(capture.Contains(LogType::Log, "[DIVovoziDozo] Removed 2 unfinished temporary save file(s)"));
    // A second sweep returns 0: the first took both stale files, and those left are not counted.
    EXPECT_EQ(restarted.SweepStaleTemporaries(), 0);
}

} // namespace
} // namespace DIVovoziDozo::SaveSystem
