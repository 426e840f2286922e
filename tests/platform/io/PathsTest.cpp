/*
 * Checks which folders Paths returns for given values of XDG_DATA_HOME, HOME and the explicit
 * overrides. The tests point these at a fresh temp folder and compare the result as a string. Both
 * the environment and the overrides are process-wide, so a scope guard restores the variables and
 * the fixture destructor resets the overrides before the next test runs.
 */
#include "platform/io/Paths.h"

#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "tests/platform/io/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace Engine::IO
{
namespace
{

// The old value is copied because setenv may invalidate the pointer getenv returned. The flag
// tells a variable that was unset from one that was set to an empty value, so the destructor knows
// whether to restore or remove it.
class EnvironmentVariable
{
  public:
    EnvironmentVariable(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name))
        {
            _old = old;
            _had = true;
        }
        ::setenv(name, value, 1);
    }
    ~EnvironmentVariable()
    {
        if (_had)
        {
            ::setenv(_name, _old.c_str(), 1);
        }
        else
        {
            ::unsetenv(_name);
        }
    }

  private:
    // Held as a bare pointer, so the name must outlive the guard; string literals do.
    const char* _name;
    std::string _old;
    bool _had = false;
};

struct PathsFixture : ::testing::Test
{
    ~PathsFixture() override { Paths::ResetOverrides(); }
    Testing::TempFolder temp;
};

TEST_F(PathsFixture, PersistentDataLivesInTheGameFolderUnderXdgDataHome)
{
    EnvironmentVariable xdg("XDG_DATA_HOME", temp.Path().c_str());
    EXPECT_EQ(Paths::PersistentData(), temp / "quillmere");
    EXPECT_TRUE(Directory::Exists(temp / "quillmere"));
    EXPECT_EQ(Paths::AppData(), temp / "quillmere/app-data");
}

TEST_F(PathsFixture, ARelativeXdgDataHomeIsIgnored)
{
    // HOME is redirected as well, because the expected fallback is .local/share below it.
    EnvironmentVariable home("HOME", temp.Path().c_str());
    EnvironmentVariable xdg("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(Paths::PersistentData(), temp / ".local/share/quillmere");
}

TEST_F(PathsFixture, AnOverrideMovesPersistentDataAppDataAndTheCache)
{
    Paths::SetPersistentDataOverride(temp / "run");
    EXPECT_EQ(Paths::PersistentData(), temp / "run");
    EXPECT_EQ(Paths::AppData(), temp / "run/app-data");
    EXPECT_EQ(Paths::TemporaryCache(), temp / "run/cache");
    EXPECT_TRUE(Directory::Exists(temp / "run/cache"));

    Paths::SetPersistentDataOverride("");
    EnvironmentVariable xdg("XDG_DATA_HOME", temp.Path().c_str());
    EXPECT_EQ(Paths::PersistentData(), temp / "quillmere");
}

TEST_F(PathsFixture, ShippedFilesIsTheBuildFolderUnlessOverridden)
{
    EXPECT_EQ(Paths::ShippedFiles(), Path::GetFullPath(QLX_STREAMING_ASSETS_DIR));
    EXPECT_TRUE(Path::IsPathRooted(Paths::ShippedFiles()));
    // The override comes back unchanged, with no conversion to a full path.
    Paths::SetShippedFilesOverride("jar:file:///data/app/base.apk!/assets");
    EXPECT_EQ(Paths::ShippedFiles(), "jar:file:///data/app/base.apk!/assets");
}

} // namespace
} // namespace Engine::IO
