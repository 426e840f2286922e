#include "game/levels/LevelExportUtility.h"

#include "platform/android/ActivityStandIn.h"
#include "platform/android/FakeJavaWorld.h"
#include "platform/android/ShareOutbox.h"
#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <string>

using Engine::Android::ActivityOptions;
using Engine::Android::ActivityStandIn;
using Engine::Android::ShareOutbox;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;
using QLX::Playground::LevelExportUtility;

namespace
{

class LevelShareTest : public testing::Test
{
  protected:
    std::string Levels() const { return Path::Combine(Engine::IO::Paths::PersistentData(), "EditorLevels"); }

    // Creates the folder first, so a test can write a level straight away. The default contents
    // serve where the bytes do not matter.
    std::string WriteLevel(const std::string& name, const std::string& bytes = "level")
    {
        Directory::Create(Levels());
        const std::string path = Path::Combine(Levels(), name);
        File::WriteAllText(path, bytes);
        return path;
    }

    Engine::App::TestHost host;
};

} // namespace

TEST_F(LevelShareTest, OneLevelGoesToTheShareSheetReadOnly)
{
    ActivityStandIn::Install();
    const std::string path = WriteLevel("SCENA_001_LEVEL_002.qlx", "bytes");
    // Filled beforehand to show that a successful share clears an old message.
    std::string error = "stale";
    ASSERT_TRUE(LevelExportUtility::TryShareFile(path, error)) << error;
    EXPECT_EQ(error, "");

    const auto shares = ActivityStandIn::StartedShares();
    ASSERT_EQ(shares.size(), 1u);
    const auto& share = shares[0];
    EXPECT_EQ(share.action, "android.intent.action.SEND");
    EXPECT_EQ(share.type, "application/octet-stream");
    EXPECT_EQ(share.streamPath, path);
    // The persistent folder's own path does not appear in the URI; only the part from EditorLevels
    // on does.
    EXPECT_EQ(share.streamUri,
              "content://com.TarnwickLabs.QuillmereQuest.fileprovider/EditorLevels/SCENA_001_LEVEL_002.qlx");
    // Android applies a read grant to the data URI and to those in the clip data, so both are
    // checked beside the stream.
    EXPECT_EQ(share.dataUri, share.streamUri);
    EXPECT_TRUE(share.hasClipData);
    EXPECT_EQ(share.chooserTitle, "Condividi livelli");
    // The receiving app may read the level and nothing more.
    EXPECT_EQ(share.flags, ActivityStandIn::FlagGrantReadUriPermission);
    EXPECT_EQ(share.flags & ActivityStandIn::FlagGrantWriteUriPermission, 0);
    // The outbox gets its copy even when the share goes through the activity.
    EXPECT_EQ(File::ReadAllText(Path::Combine(ShareOutbox::Folder(), "SCENA_001_LEVEL_002.qlx")), "bytes");
}

TEST_F(LevelShareTest, AllLevelsGoAsOneZipReadOnly)
{
    auto world = ActivityStandIn::Install();
    WriteLevel("a.qlx");
    WriteLevel("b.qlx");
    const std::string zip = LevelExportUtility::ComposeExportPath(Path::Combine(Levels(), "Exports"));
    std::string error;
    // Comes before the share, which accepts only a zip that already exists.
    ASSERT_TRUE(LevelExportUtility::TryCreateZip(Levels(), zip, error)) << error;
    ASSERT_TRUE(LevelExportUtility::TryShareZip(zip, error)) << error;

    const auto shares = ActivityStandIn::StartedShares();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].type, "application/zip");
    EXPECT_EQ(shares[0].streamPath, zip);
    EXPECT_EQ(shares[0].flags, ActivityStandIn::FlagGrantReadUriPermission);
    const auto calls = world->Calls();
    // Goes through the recorded Java calls too, since a flag added and later taken away would not
    // show in the final value.
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("addFlags(2)"), std::string::npos) << call;
}

TEST_F(LevelShareTest, MissingClipDataIsAWarningAndTheShareGoesOn)
{
    ActivityOptions options;
    options.HasClipData = false;
    ActivityStandIn::Install(options);
    const std::string path = WriteLevel("a.qlx");
    Engine::Core::Log::ScopedCapture capture;
    std::string error;
    ASSERT_TRUE(LevelExportUtility::TryShareFile(path, error)) << error;
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "[LevelExport] setClipData not available ("));
    const auto shares = ActivityStandIn::StartedShares();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_FALSE(shares[0].hasClipData);
}

TEST_F(LevelShareTest, MissingFilesFailWithTheirKindsMessageWithoutTouchingAndroid)
{
    auto world = ActivityStandIn::Install();
    const std::string path = WriteLevel("gone.qlx");
    // Written and then deleted, so the folder exists and only the file itself is missing.
    File::Delete(path);
    struct Case
    {
        bool zip;
        std::string path;
        const char* message;
    };
    // An empty path counts as a missing file, and the wording depends on the method called, not on
    // the path.
    const Case cases[] = {
        {false, path, "File .qlx non trovato."},
        {false, "", "File .qlx non trovato."},
        {true, Path::Combine(Levels(), "Exports/none.zip"), "File zip non trovato."},
        {true, "", "File zip non trovato."},
    };
    for (const Case& c : cases)
    {
        // Fresh in each round, so a message from an earlier case cannot pass for this one.
        std::string error;
        const bool ok =
            c.zip ? LevelExportUtility::TryShareZip(c.path, error) : LevelExportUtility::TryShareFile(c.path, error);
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(error, c.message) << c.path;
    }
    // Not one Java call was made, so the file is looked for before Android is involved.
    EXPECT_TRUE(world->Calls().empty());
    EXPECT_TRUE(ActivityStandIn::StartedShares().empty());
}

TEST_F(LevelShareTest, AFileOutsideTheProvidersFoldersFailsWithTheJavaMessage)
{
    ActivityStandIn::Install();
    // A sibling whose name begins with the data folder's full name, so comparing path beginnings
    // without a separator would wrongly take it as inside.
    const std::string outside = Path::Combine(host.DataFolder() + "_outside", "x.qlx");
    Directory::Create(Path::GetDirectoryName(outside));
    File::WriteAllText(outside, "x");
    std::string error;
    EXPECT_FALSE(LevelExportUtility::TryShareFile(outside, error));
    // Only a part is looked for, as the text comes from the Java side and may hold more.
    EXPECT_NE(error.find("Failed to find configured root"), std::string::npos) << error;
    EXPECT_TRUE(ActivityStandIn::StartedShares().empty());
    // The folder lies outside the host's own, so the test removes it itself. The checks above do
    // not stop the test on failure, so this line is still reached.
    Directory::Delete(Path::GetDirectoryName(outside), true);
}

TEST_F(LevelShareTest, DesktopSharesThroughTheOutbox)
{
    const std::string path = WriteLevel("SCENA_002_LEVEL_001.qlx", "desk");
    // No activity is installed in this test, which is what selects the desktop way.
    Engine::Core::Log::ScopedCapture capture;
    std::string error;
    ASSERT_TRUE(LevelExportUtility::TryShareFile(path, error)) << error;
    EXPECT_EQ(File::ReadAllText(Path::Combine(ShareOutbox::Folder(), "SCENA_002_LEVEL_001.qlx")), "desk");
    EXPECT_TRUE(capture.Contains("application/octet-stream"));
    EXPECT_TRUE(capture.Contains("Condividi livelli"));
    // The missing file is reported here just as on Android.
    EXPECT_FALSE(LevelExportUtility::TryShareZip(Path::Combine(Levels(), "x.zip"), error));
    EXPECT_EQ(error, "File zip non trovato.");
}

TEST_F(LevelShareTest, AProviderGivingNoUriFailsWithItsMessageAndStartsNothing)
{
    auto world = ActivityStandIn::Install();
    // Replaces one method of the installed world, so it has to follow the install. The empty value
    // plays a provider that answers without a URI and without an exception.
    world->DefineStaticMethod("androidx.core.content.FileProvider", "getUriForFile",
                              [](Engine::Android::FakeJavaWorld::Args&) { return Engine::Android::JavaValue(); });
    const std::string path = WriteLevel("a.qlx");
    std::string error;
    EXPECT_FALSE(LevelExportUtility::TryShareFile(path, error));
    EXPECT_EQ(error, "URI export non disponibile.");
    EXPECT_TRUE(ActivityStandIn::StartedShares().empty());
}
