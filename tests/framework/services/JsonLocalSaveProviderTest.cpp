/*
 * Checks how saves become files on disk: a key is turned into a file name inside one save folder,
 * the blob is written as JSON text, and loading reads it back. The tests work on real files below
 * the test world's data folder, and damage them or block the write to see what a caller gets.
 * Loading answers null for a missing, altered or unparsable file, while a failed save is logged
 * and then thrown. Bad arguments are refused before a file is written.
 */
#include "SaveTestWorld.h"

#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Save
{
namespace
{

using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;
using Testing::SaveTestWorld;

class JsonLocalSaveProviderTest : public testing::Test
{
  protected:
    std::string FileIn(const std::string& name) const { return Path::Combine(provider.SaveFolder(), name); }

    // Declared before the provider, so it is built first and destroyed last: the provider's save
    // folder lies inside this world's data folder.
    SaveTestWorld world;
    JsonLocalSaveProvider provider;
};

TEST_F(JsonLocalSaveProviderTest, TheFolderLivesUnderThePersistentDataFolder)
{
    // Checked before the first Save, so building the fixture must already have made the folder.
    // Save itself does not bring a lost folder back, as the failed-write test shows.
    EXPECT_TRUE(Directory::Exists(Path::Combine(world.dataDir, "DIVovoziDozo/Saves")));
    provider.Save("k", SaveBlobFactory::Create("{}", 0));
    EXPECT_TRUE(File::Exists(Path::Combine(world.dataDir, "DIVovoziDozo/Saves/k.json")));
}

TEST_F(JsonLocalSaveProviderTest, EachKeyHasItsFile)
{
    struct Case
    {
        const char* key;
        const char* file;
    };
    // Slashes become underscores and the other characters here, dots and spaces included, stay.
    // "../../escape" therefore turns into the plain file name ".._.._escape.json", which has no
    // separator left to climb out of the folder with.
    const Case cases[] = {
        {"settings/audio/v1", "settings_audio_v1.json"},
        {"divovozidozo/save-system/meta", "divovozidozo_save-system_meta.json"},
        {"divovozidozo/save-system/slots/0123abcd", "divovozidozo_save-system_slots_0123abcd.json"},
        {"sandbox/core-demo/v1", "sandbox_core-demo_v1.json"},
        {"plain", "plain.json"},
        {"../../escape", ".._.._escape.json"},
        {"/", "_.json"},
        {"with space.and dots", "with space.and dots.json"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        const SaveBlobPtr blob = SaveBlobFactory::Create(std::string("{\"key\":\"") + c.key + "\"}", 0);
        provider.Save(c.key, blob);
        EXPECT_TRUE(File::Exists(FileIn(c.file)));
        const SaveBlobPtr back = provider.Load(c.key);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, *blob);
    }
    // Nothing was written outside the save folder.
    EXPECT_EQ(Directory::GetFiles(world.dataDir, "*.json").size(), 0u);
    // A count of zero relies on GetFiles looking at one level only, because the saved files do
    // exist one folder further down, in Saves.
    EXPECT_EQ(Directory::GetFiles(Path::Combine(world.dataDir, "DIVovoziDozo"), "*.json").size(), 0u);
}

// The mapping from key to file name is not reversible: "a/b" and "a_b" both give a_b.json, so the
// later save replaces the earlier one. Keys must differ in more than this to be kept apart.
TEST_F(JsonLocalSaveProviderTest, KeysDifferingOnlyBySlashOrUnderscoreShareAFile)
{
    provider.Save("a/b", SaveBlobFactory::Create("{\"n\":1}", 0));
    const SaveBlobPtr second = SaveBlobFactory::Create("{\"n\":2}", 0);
    provider.Save("a_b", second);
    EXPECT_EQ(*provider.Load("a/b"), *second);
}

TEST_F(JsonLocalSaveProviderTest, FilesAreUtf8WithAByteOrderMarkAndReadWithOrWithoutIt)
{
    // The name ends in one non-ASCII letter written as its two UTF-8 bytes, so a wrong encoding
    // would change the bytes compared below.
    const SaveBlobPtr blob = SaveBlobFactory::Create("{\"name\":\"Zo\xC3\xAB\"}", 0);
    provider.Save("k", blob);
    const auto bytes = File::ReadAllBytes(FileIn("k.json"));
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3),
              (std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF}));
    // After the three mark bytes, the file must be exactly the serializer's text, with nothing
    // added at the end.
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.end()), SaveBlobSerializer::ToJson(blob));

    File::WriteAllText(FileIn("nobom.json"), SaveBlobSerializer::ToJson(blob), false);
    EXPECT_EQ(*provider.Load("nobom"), *blob);
}

TEST_F(JsonLocalSaveProviderTest, MissingAndTamperedFilesReadAsAbsentWithoutALogLine)
{
    // Opened before the first Load, so the final count of zero errors covers both the missing file
    // and the altered one.
    Log::ScopedCapture capture;
    EXPECT_EQ(provider.Load("never/saved"), nullptr);

    const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":5}", 0);
    provider.Save("k", blob);
    std::string text = File::ReadAllText(FileIn("k.json"));
    // One digit replaces another, so the text is still well-formed JSON but no longer what Save
    // wrote. Load has to notice this from the content, not from a parse error.
    text.replace(text.find("5"), 1, "9");
    File::WriteAllText(FileIn("k.json"), text, true);

    EXPECT_EQ(provider.Load("k"), nullptr);
    EXPECT_TRUE(File::Exists(FileIn("k.json")));
    // A rejected file is neither deleted nor rewritten by Load, so its content can still be
    // examined afterwards.
    EXPECT_EQ(File::ReadAllText(FileIn("k.json")), text);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST_F(JsonLocalSaveProviderTest, UnreadableFilesAreLoggedAndReadAsAbsent)
{
    struct Case
    {
        const char* key;
        const char* content;
    };
    // Three ways to be unreadable: text that is not JSON, an object cut off in the middle, and
    // valid JSON whose top level is an array instead of an object.
    const Case cases[] = {
        {"notjson", "this is no JSON"}, {"torn", "{\"version\":1,\"updatedAtUnix\":17"}, {"array", "[1]"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        File::WriteAllText(FileIn(std::string(c.key) + ".json"), c.content, true);
        // A new capture for each case, so a line logged for one key cannot satisfy the check for
        // the next.
        Log::ScopedCapture capture;
        EXPECT_EQ(provider.Load(c.key), nullptr);
        EXPECT_TRUE(
            capture.Contains(LogType::Error, std::string("[DIVovoziDozo] Failed to load save '") + c.key + "': "));
    }
}

TEST_F(JsonLocalSaveProviderTest, AFailedWriteIsLoggedThrownAndLeavesThePreviousFile)
{
    // Each set-up makes the write impossible (tests run as root, so permissions cannot be used); the undo puts the
    // folder back so what was there before can be read again.
    const std::string aside = provider.SaveFolder() + ".aside";
    struct Case
    {
        const char* name;
        std::function<void()> block;
        std::function<void()> undo;
        // True only where the undo restores the old file. In the other two cases the block or its
        // undo removes whatever stood at k.json, so there is nothing to read back.
        bool previousReadsBack;
    };
    const std::vector<Case> cases = {
        {"the folder has disappeared since start-up", [&] { Directory::Delete(provider.SaveFolder(), true); },
         [&] { Directory::Create(provider.SaveFolder()); }, false},
        {"a file stands where the folder should be",
         [&]
         {
             // An ASSERT inside a lambda leaves only the lambda. The test goes on after a failed
             // rename, although the failure is still reported.
             ASSERT_EQ(std::rename(provider.SaveFolder().c_str(), aside.c_str()), 0);
             File::WriteAllText(provider.SaveFolder(), "not a folder");
         },
         [&]
         {
             File::Delete(provider.SaveFolder());
             ASSERT_EQ(std::rename(aside.c_str(), provider.SaveFolder().c_str()), 0);
         },
         true},
        {"a folder stands where the file should be", [&] { Directory::Create(FileIn("k.json")); },
         [&] { Directory::Delete(FileIn("k.json"), true); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (Directory::Exists(FileIn("k.json")))
            Directory::Delete(FileIn("k.json"), true);
        const SaveBlobPtr previous = SaveBlobFactory::Create("{\"coins\":1}", 0);
        // Saved before the block, while the folder still works. This is the content that must
        // outlive the failed write.
        if (c.previousReadsBack)
            provider.Save("k", previous);
        c.block();
        {
            // The inner scope ends the capture before the undo and the Load, so only lines from
            // the failing Save are looked at.
            Log::ScopedCapture capture;
            EXPECT_THROW(provider.Save("k", SaveBlobFactory::Create("{\"coins\":2}", 1)), Engine::Core::IOError);
            // The log line stays as it was before the error was passed on.
            EXPECT_TRUE(capture.Contains(LogType::Error, "[DIVovoziDozo] Failed to save 'k': "));
        }
        c.undo();
        const SaveBlobPtr read = provider.Load("k");
        if (c.previousReadsBack)
        {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->PayloadJson(), previous->PayloadJson());
        }
        else
        {
            // Null also shows that the refused blob with 2 coins was not stored in part or under
            // the real name.
            EXPECT_EQ(read, nullptr);
        }
        // No temporary file is left behind.
        EXPECT_EQ(Directory::GetFiles(provider.SaveFolder(), "*tmp*").size(), 0u);
        // Removes the restored save, so the next case starts without a k.json.
        if (File::Exists(FileIn("k.json")))
            File::Delete(FileIn("k.json"));
    }
}

TEST_F(JsonLocalSaveProviderTest, BadArgumentsAreRefusedNamingThem)
{
    const SaveBlobPtr blob = SaveBlobFactory::Create("{}", 0);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* param;
    };
    // With both arguments bad the error names "key", which fixes the order of the checks. The NUL
    // key needs the explicit length 3: built from the literal alone, the string would stop at "a",
    // which is a valid key.
    const Case cases[] = {
        {"load empty key", [&] { provider.Load(""); }, "key"},
        {"save empty key", [&] { provider.Save("", blob); }, "key"},
        {"save null blob", [&] { provider.Save("k", nullptr); }, "blob"},
        {"save empty key and null blob", [&] { provider.Save("", nullptr); }, "key"},
        {"key with NUL", [&] { provider.Save(std::string("a\0b", 3), blob); }, "key"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.call();
            // Without this line a call that returns normally would pass unnoticed, since the only
            // other check sits in the catch block.
            ADD_FAILURE() << "no error";
        }
        catch (const Engine::Core::ArgumentError& e)
        {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    EXPECT_EQ(Directory::GetFiles(provider.SaveFolder()).size(), 0u);
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
