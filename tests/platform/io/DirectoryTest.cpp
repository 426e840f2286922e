/*
 * Exercises creating, listing, matching and deleting folders against real files. Each test that
 * touches the disk works in its own temporary folder and builds the tree it needs there first.
 * Listings return full paths in a fixed order, so whole lists can be compared, and failures are
 * told apart by error type.
 */
#include "platform/io/Directory.h"

#include "platform/core/Errors.h"
#include "platform/io/File.h"
#include "tests/platform/io/TempFolder.h"

#include <gtest/gtest.h>

namespace Engine::IO
{
namespace
{

// An existing folder is accepted, but a file is not, neither as the target nor as a parent on the
// way. Exists answers for folders, so it is false for a file.
TEST(Directory, CreateMakesParentsAcceptsAnExistingFolderAndRefusesAFileInTheWay)
{
    Testing::TempFolder temp;
    Directory::Create(temp / "a/b/c");
    EXPECT_TRUE(Directory::Exists(temp / "a/b/c"));
    EXPECT_NO_THROW(Directory::Create(temp / "a/b"));
    File::WriteAllText(temp / "a/file", "x");
    EXPECT_THROW(Directory::Create(temp / "a/file"), Core::IOError);
    EXPECT_THROW(Directory::Create(temp / "a/file/sub"), Core::IOError);
    EXPECT_FALSE(Directory::Exists(temp / "a/file"));
}

// In byte order capitals come before small letters, so `Level_002.QLX` leads and `Sub.qlx` stands
// before `b.qlx`; `_` comes before `s`, so `level_010.qlx` precedes `levels_manifest.txt`. The
// folder `Sub.qlx` fits the pattern too but is not listed as a file. With AllDirectories the whole
// path is sorted, not folder by folder.
TEST(Directory, ListingsAreSortedByByteOrderAndPatternsIgnoreAsciiCase)
{
    Testing::TempFolder temp;
    for (const char* name : {"level_010.qlx", "Level_002.QLX", "level_001.qlx", "levels_manifest.txt", "b.qlx"})
    {
        File::WriteAllText(temp / name, "x");
    }
    Directory::Create(temp / "Sub.qlx");
    File::WriteAllText(temp / "Sub.qlx/level_003.qlx", "x");

    struct Case
    {
        const char* pattern;
        SearchOption option;
        std::vector<std::string> names;
    };
    const Case kCases[] = {
        {"*.qlx", SearchOption::TopDirectoryOnly, {"Level_002.QLX", "b.qlx", "level_001.qlx", "level_010.qlx"}},
        {"LEVEL_00?.qlx", SearchOption::TopDirectoryOnly, {"Level_002.QLX", "level_001.qlx"}},
        {"*",
         SearchOption::TopDirectoryOnly,
         {"Level_002.QLX", "b.qlx", "level_001.qlx", "level_010.qlx", "levels_manifest.txt"}},
        {"*.qlx",
         SearchOption::AllDirectories,
         {"Level_002.QLX", "Sub.qlx/level_003.qlx", "b.qlx", "level_001.qlx", "level_010.qlx"}},
        {"*.none", SearchOption::TopDirectoryOnly, {}},
    };
    for (const auto& c : kCases)
    {
        std::vector<std::string> expected;
        for (const auto& name : c.names)
        {
            expected.push_back(temp / name);
        }
        EXPECT_EQ(Directory::GetFiles(temp.Path(), c.pattern, c.option), expected) << c.pattern;
    }
    EXPECT_EQ(Directory::GetDirectories(temp.Path()), std::vector<std::string>{temp / "Sub.qlx"});
}

// The pattern must cover the whole name, so `a.json.bak` does not match `*.json`. A `*` may stand
// for nothing, even for an empty name, while `?` needs exactly one character.
TEST(Directory, PatternMatchingTable)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case kCases[] = {
        {"a.json", "*.json", true},
        {"a.json.bak", "*.json", false},
        {"A.JSON", "*.json", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "*", true},
        {"", "*", true},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"aXbY", "a*b*c", false},
        {"x.qlx", "*.QLX", true},
        {"x.qlxx", "*.qlx", false},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(Directory::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

// A package URI and a path to a plain file are reported in the same way as a folder that is not
// there.
TEST(Directory, ListingAMissingFolderOrAPackageUriFailsCleanly)
{
    Testing::TempFolder temp;
    EXPECT_THROW(Directory::GetFiles(temp / "missing"), Core::DirectoryNotFoundError);
    EXPECT_THROW(Directory::GetFiles("jar:file:///data/app/base.apk!/assets/Levels"), Core::DirectoryNotFoundError);
    EXPECT_THROW(Directory::GetDirectories(temp / "missing"), Core::DirectoryNotFoundError);
    File::WriteAllText(temp / "f", "x");
    EXPECT_THROW(Directory::GetFiles(temp / "f"), Core::DirectoryNotFoundError);
}

// Without the recursive flag the delete must fail and leave the content in place. Unlike deleting
// a file, deleting a folder that is already gone is an error.
TEST(Directory, DeleteNeedsRecursiveForAFolderWithContent)
{
    Testing::TempFolder temp;
    Directory::Create(temp / "Levels/sub");
    File::WriteAllText(temp / "Levels/sub/a.qlx", "x");
    EXPECT_THROW(Directory::Delete(temp / "Levels"), Core::IOError);
    EXPECT_TRUE(File::Exists(temp / "Levels/sub/a.qlx"));
    Directory::Delete(temp / "Levels", true);
    EXPECT_FALSE(Directory::Exists(temp / "Levels"));
    EXPECT_THROW(Directory::Delete(temp / "Levels"), Core::DirectoryNotFoundError);
}

} // namespace
} // namespace Engine::IO
