#include "SaveTestWorld.h"

#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace DIVovoziDozo::Services::Save
{
namespace
{

using Testing::SaveTestWorld;

const std::vector<std::string> kKeys = {"crash/a", "crash/b", "divovozidozo/save-system/meta"};

std::string FileNameOf(std::string key)
{
    for (char& c : key)
        c = c == '/' ? '_' : c;
    return key + ".json";
}

// The child: saves every key over and over, each save one version after what is on disk, with payloads of
// changing size so that a kill can land in the middle of writing one. Never returns.
[[noreturn]] void SaveForever(std::uint32_t seed)
{
    JsonLocalSaveProvider provider;
    std::map<std::string, std::int32_t> versions;
    for (const auto& key : kKeys)
    {
        const SaveBlobPtr stored = provider.Load(key);
        versions[key] = stored ? stored->Version() : 0;
    }
    std::mt19937 rng(seed);
    for (;;)
    {
        for (const auto& key : kKeys)
        {
            const std::int32_t version = versions[key] + 1;
            const std::string filler(rng() % 20000, static_cast<char>('a' + version % 26));
            const std::string payload =
                "{\"key\":\"" + key + "\",\"version\":" + std::to_string(version) + ",\"filler\":\"" + filler + "\"}";
            provider.Save(key, SaveBlobFactory::Create(payload, version - 1));
            versions[key] = version;
        }
    }
}

TEST(SaveCrash, AWriterKilledAtAnyMomentLeavesEveryFileOldOrNewAndValid)
{
    SaveTestWorld world;
    JsonLocalSaveProvider provider;
    std::map<std::string, std::int32_t> lastSeen;
    std::mt19937 rng(20240310);
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(static_cast<std::uint32_t>(round));

        ::usleep(2000 + rng() % 28000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";

        for (const auto& key : kKeys)
        {
            SCOPED_TRACE(key);
            const std::string path = Engine::IO::Path::Combine(provider.SaveFolder(), FileNameOf(key));
            if (!Engine::IO::File::Exists(path))
            {
                // Only possible before the first save of the key ever finished.
                EXPECT_EQ(lastSeen[key], 0);
                continue;
            }
            const auto bytes = Engine::IO::File::ReadAllBytes(path);
            ASSERT_GE(bytes.size(), 3u);
            EXPECT_EQ(bytes[0], 0xEF);
            const SaveBlobPtr blob = provider.Load(key);
            ASSERT_NE(blob, nullptr) << "a torn or invalid file";
            // The payload is the one written for that version: the whole of one save, nothing of another.
            const auto payload = Engine::IO::JsonValue::Parse(blob->PayloadJson());
            EXPECT_EQ(payload.Get("key").AsString(), key);
            EXPECT_EQ(payload.Get("version").AsInt32(), blob->Version());
            // Old or new: never behind what an earlier round saw.
            EXPECT_GE(blob->Version(), lastSeen[key]);
            lastSeen[key] = blob->Version();
        }
        // Only the three save files carry the .json name (an interrupted write leaves at most a hidden temporary).
        EXPECT_LE(Engine::IO::Directory::GetFiles(provider.SaveFolder(), "*.json").size(), kKeys.size());
        for (const auto& file : Engine::IO::Directory::GetFiles(provider.SaveFolder(), "*.json"))
            EXPECT_NE(Engine::IO::Path::GetFileName(file)[0], '.');
        // The next start sweeps what the killed writer left half-written, and only that.
        const JsonLocalSaveProvider restarted;
        for (const auto& file : Engine::IO::Directory::GetFiles(provider.SaveFolder()))
            EXPECT_EQ(Engine::IO::Path::GetFileName(file).find(".tmp-"), std::string::npos) << file;
        EXPECT_EQ(Engine::IO::Directory::GetFiles(provider.SaveFolder()).size(),
                  Engine::IO::Directory::GetFiles(provider.SaveFolder(), "*.json").size());
    }
    // The writer made real progress across the rounds (each save syncs to disk, so a round finishes about one),
    // so the kills landed inside writes as well as between them.
    std::int32_t total = 0;
    for (const auto& [key, version] : lastSeen)
        total += version;
    EXPECT_GE(total, kRounds / 5);
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
