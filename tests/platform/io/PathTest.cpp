/*
 * Checks joining, splitting and normalising of paths separated by '/'. The joining and splitting
 * tests are tables of plain strings whose paths need not exist; the full-path test also depends on
 * the working folder of the process.
 */
#include "platform/io/Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace Engine::IO
{
namespace
{

TEST(Path, CombineJoinsWithOneSeparatorAndAnAbsoluteSecondPartWins)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    // An empty part adds no separator, so "/data" with "" stays "/data" and "" with "Levels" stays
    // relative.
    const Case kCases[] = {
        {"/data", "Levels", "/data/Levels"},
        {"/data/", "Levels", "/data/Levels"},
        {"/data", "/abs/x", "/abs/x"},
        {"", "Levels", "Levels"},
        {"/data", "", "/data"},
        {"rel", "a b/c.txt", "rel/a b/c.txt"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(Path::Combine(c.a, c.b), c.expected) << c.a << " + " << c.b;
    }
    EXPECT_EQ(Path::Combine("/root", "Saves", "slot_1.json"), "/root/Saves/slot_1.json");
}

TEST(Path, NamePartsFollowTheLastSeparatorAndTheLastDot)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* withoutExtension;
        const char* extension;
        const char* directory;
    };
    // A dot counts only in the last part, so "/a.dir/file" has no extension. A trailing dot gives
    // an empty extension yet is dropped from the bare name. After a trailing slash the file name
    // is empty and the directory is "/a/b", not "/a".
    const Case kCases[] = {
        {"/a/b/level_001.qlx", "level_001.qlx", "level_001", ".qlx", "/a/b"},
        {"/a/b/archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz", "/a/b"},
        {"/a/b/noext", "noext", "noext", "", "/a/b"},
        {"/a/b/trailingdot.", "trailingdot.", "trailingdot", "", "/a/b"},
        {"/a.dir/file", "file", "file", "", "/a.dir"},
        {"/file.txt", "file.txt", "file", ".txt", "/"},
        {"file.txt", "file.txt", "file", ".txt", ""},
        {"/a/b/", "", "", "", "/a/b"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(Path::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(Path::GetExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(Path::GetDirectoryName(c.path), c.directory) << c.path;
    }
}

TEST(Path, FullPathFoldsDotsAndResolvesRelativePathsFromTheWorkingFolder)
{
    // The "." and the doubled slash vanish, ".." removes b, and the final slash is dropped, which
    // leaves a, c and d.
    EXPECT_EQ(Path::GetFullPath("/a/./b/../c//d/"), "/a/c/d");
    EXPECT_EQ(Path::GetFullPath("/"), "/");
    char cwd[4096];
    // Stops the test on failure, since the buffer would hold no usable path for the comparison
    // below.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(Path::GetFullPath("x/y"), Path::Combine(Path::GetFullPath(cwd), "x/y"));
}

TEST(Path, SeparatorsAndInvalidNameCharactersAreThoseOfLinux)
{
    EXPECT_EQ(Path::DirectorySeparator, '/');
    EXPECT_EQ(Path::AltDirectorySeparator, '/');
    EXPECT_EQ(Path::InvalidFileNameChars(), (std::vector<char>{'\0', '/'}));
}

} // namespace
} // namespace Engine::IO
