/*
 * Checks whole-file reading, writing, copying and deleting, with the weight on what is left on
 * disk when a write fails. Tests provoke real failures through a file size limit, a folder in the
 * way and a read-only folder, then check that the old content is intact and no extra file remains.
 * Others check text decoding, error types, time stamps and permissions. The size limit is set in a
 * child process, since it would otherwise hold for the rest of the test run.
 */
#include "platform/io/File.h"

#include "platform/core/Errors.h"
#include "platform/io/Directory.h"
#include "tests/platform/io/TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine::IO
{
namespace
{

// Takes the text byte for byte; a literal passed here ends at its first zero byte.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Names in the folder other than the expected ones: leftovers of a failed write.
std::vector<std::string> Leftovers(const std::string& folder, const std::vector<std::string>& expected)
{
    // Paths are compared in full, so `expected` must hold full paths and not bare names. Files in
    // subfolders are not listed, which the test with a folder in the way relies on.
    std::vector<std::string> extra;
    for (const auto& path : Directory::GetFiles(folder))
    {
        if (std::find(expected.begin(), expected.end(), path) == expected.end())
        {
            extra.push_back(path);
        }
    }
    return extra;
}

TEST(File, TextRoundTripsAndReadingDropsTheBomAndRepairsInvalidUtf8)
{
    Testing::TempFolder temp;
    const std::string path = temp / "save.json";
    File::WriteAllText(path, "{\"k\":\"caf\xC3\xA9\"}", true);
    // The flag on the write puts the three bytes EF BB BF in front; reading as text drops them
    // again, reading as bytes keeps them.
    EXPECT_EQ(File::ReadAllBytes(path), Bytes("\xEF\xBB\xBF{\"k\":\"caf\xC3\xA9\"}"));
    EXPECT_EQ(File::ReadAllText(path), "{\"k\":\"caf\xC3\xA9\"}");

    // The literal is split because `b` is a hex digit and would otherwise become part of the
    // escape before it. The content has a stray FF and, at the end, a three-byte character cut off
    // after two bytes; each is read as one replacement character, EF BF BD.
    File::WriteAllBytes(path, Bytes("a\xFF"
                                    "b\xE2\x82"));
    EXPECT_EQ(File::ReadAllText(path), "a\xEF\xBF\xBD"
                                       "b\xEF\xBF\xBD");

    File::WriteAllTextAtomic(path, "short");
    EXPECT_EQ(File::ReadAllText(path), "short");
    EXPECT_EQ(File::Length(path), 5);
}

TEST(File, AppendCreatesTheFileAndThenAddsToIt)
{
    Testing::TempFolder temp;
    const std::string path = temp / "report.md";
    File::AppendAllText(path, "# Run\n");
    File::AppendAllText(path, "line\n");
    EXPECT_EQ(File::ReadAllText(path), "# Run\nline\n");
}

TEST(File, CopyRefusesToOverwriteUnlessAskedAndDeleteOfAMissingFileIsFine)
{
    Testing::TempFolder temp;
    File::WriteAllText(temp / "a", "first");
    File::WriteAllText(temp / "b", "second");
    EXPECT_THROW(File::Copy(temp / "a", temp / "b"), Core::IOError);
    EXPECT_EQ(File::ReadAllText(temp / "b"), "second");
    File::Copy(temp / "a", temp / "b", true);
    EXPECT_EQ(File::ReadAllText(temp / "b"), "first");
    File::Copy(temp / "a", temp / "c");
    EXPECT_EQ(File::ReadAllText(temp / "c"), "first");

    File::Delete(temp / "c");
    EXPECT_FALSE(File::Exists(temp / "c"));
    EXPECT_NO_THROW(File::Delete(temp / "c"));
    EXPECT_NO_THROW(File::Delete(temp / "no-folder/c"));
}

// A file missing from an existing folder and a missing folder give different errors, for reading
// as well as writing. A folder read as a file and an empty path are two further cases.
TEST(File, MissingPathsThrowTheMatchingIoErrorKind)
{
    Testing::TempFolder temp;
    Directory::Create(temp / "dir");
    const std::string missingFile = temp / "missing.txt";
    const std::string missingFolder = temp / "nope/missing.txt";
    struct Case
    {
        const char* name;
        std::function<void()> action;
        bool folderMissing;
    };
    const Case kCases[] = {
        {"read bytes", [&] { File::ReadAllBytes(missingFile); }, false},
        {"read text", [&] { File::ReadAllText(missingFile); }, false},
        {"length", [&] { File::Length(missingFile); }, false},
        {"last write", [&] { File::LastWriteTimeUtc(missingFile); }, false},
        {"copy source", [&] { File::Copy(missingFile, temp / "x"); }, false},
        {"read in missing folder", [&] { File::ReadAllBytes(missingFolder); }, true},
        {"write in missing folder", [&] { File::WriteAllText(missingFolder, "x"); }, true},
        {"atomic write in missing folder", [&] { File::WriteAllTextAtomic(missingFolder, "x"); }, true},
        {"append in missing folder", [&] { File::AppendAllText(missingFolder, "x"); }, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.folderMissing)
        {
            EXPECT_THROW(c.action(), Core::DirectoryNotFoundError);
        }
        else
        {
            EXPECT_THROW(c.action(), Core::FileNotFoundError);
        }
    }
    EXPECT_THROW(File::ReadAllBytes(temp / "dir"), Core::IOError);
    EXPECT_THROW(File::ReadAllBytes(""), Core::ArgumentError);
}

TEST(File, LastWriteTimeIsInTicksSinceYearOne)
{
    Testing::TempFolder temp;
    const std::string path = temp / "t";
    File::WriteAllText(path, "x");
    // The first entry is the access time, the second the modification time that is read back. A
    // tick is 100 ns, so 1700000000 s become that many times 10000000 ticks and 123456700 ns
    // become 1234567. The large constant in the check is the distance from year one to 1970 in
    // ticks.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(File::LastWriteTimeUtc(path), 621355968000000000LL + 1700000000LL * 10000000LL + 1234567);
}

// Runs `write` in a child process with the file size limit at `limit` bytes; the child exits 0 when the write
// threw an IOError, 1 when it returned, 2 on any other error.
int WriteUnderFileSizeLimit(rlim_t limit, const std::function<void()>& write)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Exceeding the limit raises this signal, which ends the process by default. Ignored, it
        // lets the write call fail with an error that the code under test can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sets the hard limit too, which an ordinary process cannot raise again; the parent keeps
        // its own limits.
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        int code = 1;
        try
        {
            write();
        }
        catch (const Core::IOError&)
        {
            code = 0;
        }
        catch (...)
        {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which differs from all three
    // outcomes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The old file of 100 bytes fits under the limit of 1024 and the new content of 4096 does not, so
// the write breaks off partway. The plain write has to keep the old file just as the atomic one
// does, so neither may truncate the target first.
TEST(File, AFailedWriteLeavesThePreviousFileAndNoTemporaryFile)
{
    const std::string good(100, 'g');
    const std::string big(4096, 'n');
    struct Case
    {
        const char* name;
        bool atomic;
    };
    const Case kCases[] = {{"plain write", false}, {"atomic write", true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Testing::TempFolder temp;
        const std::string path = temp / "level_001.qlx";
        File::WriteAllText(path, good);
        const int outcome = WriteUnderFileSizeLimit(1024,
                                                    [&]
                                                    {
                                                        if (c.atomic)
                                                        {
                                                            File::WriteAllTextAtomic(path, big);
                                                        }
                                                        else
                                                        {
                                                            File::WriteAllText(path, big);
                                                        }
                                                    });
        EXPECT_EQ(outcome, 0) << "the torn write must report an IOError";
        EXPECT_EQ(File::ReadAllText(path), good);
        EXPECT_TRUE(Leftovers(temp.Path(), {path}).empty());
    }
}

// A file cannot be renamed over a folder, so the new text is written but cannot be put in place.
// The folder must survive with its content, and the temporary file must be gone.
TEST(File, AFailedRenameLeavesTheTargetAndNoTemporaryFile)
{
    Testing::TempFolder temp;
    // A folder (with content) where the file should go: the final rename fails.
    const std::string target = temp / "slot";
    Directory::Create(target);
    File::WriteAllText(target + "/keep", "kept");
    EXPECT_THROW(File::WriteAllTextAtomic(target, "new"), Core::IOError);
    EXPECT_TRUE(Directory::Exists(target));
    EXPECT_EQ(File::ReadAllText(target + "/keep"), "kept");
    EXPECT_TRUE(Leftovers(temp.Path(), {}).empty());
}

TEST(File, AWriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    if (::geteuid() == 0)
    {
        GTEST_SKIP() << "folder permissions do not bind the super-user";
    }
    Testing::TempFolder temp;
    const std::string path = temp / "meta.json";
    File::WriteAllText(path, "old");
    // Without write permission on the folder no new file can be created in it, although
    // `meta.json` itself could still be written. The permission is given back after the check,
    // which does not end the test when it fails.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0555), 0);
    EXPECT_THROW(File::WriteAllTextAtomic(path, "new"), Core::IOError);
    ::chmod(temp.Path().c_str(), 0755);
    EXPECT_EQ(File::ReadAllText(path), "old");
    EXPECT_TRUE(Leftovers(temp.Path(), {path}).empty());
}

// An atomic write puts a new file in the old one's place, and that file would have its own default
// mode. The 0600 set here must be carried over.
TEST(File, ReplacingAFileKeepsItsPermissions)
{
    Testing::TempFolder temp;
    const std::string path = temp / "secret.key";
    File::WriteAllText(path, "a");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    File::WriteAllTextAtomic(path, "b");
    // The word struct is needed because the function `stat` hides the type of the same name.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace Engine::IO
